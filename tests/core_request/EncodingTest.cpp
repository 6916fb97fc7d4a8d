// The DER of the subject and of the three extension value types, byte for byte.
#include "core/CertReqGenerator.h"
#include "RequestTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using request_test::Bytes;
using request_test::ExtensionDer;
using request_test::ExtensionValue;
using request_test::FromHex;
using request_test::ToHex;

constexpr const char* kImeiOid = "1.2.826.0.1.1796587.1.1.1.1";
constexpr const char* kNumberOid = "1.2.826.0.1.1796587.1.1.1.4";
constexpr const char* kCapabilityOid = "1.2.826.0.1.1796587.1.1.1.6";

enum class Encoder { TextList, NumberList, BitString };

struct EncodingCase {
    const char* name;
    Encoder encoder;
    std::string value;
    std::string expectedHex; // the extension value (the OCTET STRING's content)
};

std::string Repeated(const std::string& part, int count, const std::string& separator = "")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? "" : separator) + part;
    return text;
}

// Capability string with a "1" at each of the given positions.
std::string CapabilityText(std::initializer_list<int> positions, std::size_t length = 64)
{
    std::string text(length, '0');
    for (int position : positions)
        text[static_cast<std::size_t>(position)] = '1';
    return text;
}

std::string TwentyImeis()
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += (i == 0 ? "" : ",") + std::to_string(350000000000000LL + i);
    return text;
}

std::string TwentyImeisHex()
{
    std::string hex = "30 82 01 54";
    for (int i = 0; i < 20; ++i) {
        hex += " 0C 0F";
        for (char digit : std::to_string(350000000000000LL + i))
            hex += " 3" + std::string(1, digit);
    }
    return hex;
}

const std::vector<EncodingCase>& Cases()
{
    static const std::vector<EncodingCase> cases = {
        // Text lists: SEQUENCE OF UTF8String, ending at the first empty token.
        {"one IMEI", Encoder::TextList, "123456789012345",
         "30 11 0C 0F 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35"},
        {"two tokens", Encoder::TextList, "111,22", "30 09 0C 03 31 31 31 0C 02 32 32"},
        {"double comma ends the list", Encoder::TextList, "111,,22", "30 05 0C 03 31 31 31"},
        {"a,,b gives only a", Encoder::TextList, "a,,b", "30 03 0C 01 61"},
        {"blank after comma is kept", Encoder::TextList, "a, b", "30 07 0C 01 61 0C 02 20 62"},
        {"leading comma gives nothing", Encoder::TextList, ",a", "30 00"},
        {"empty text list", Encoder::TextList, "", "30 00"},
        {"bytes pass unchanged", Encoder::TextList, "\xE9", "30 03 0C 01 E9"},
        {"twenty IMEIs take the long length form", Encoder::TextList, TwentyImeis(),
         TwentyImeisHex()},
        // Number lists: SEQUENCE OF INTEGER, read as atoi reads.
        {"5,300", Encoder::NumberList, "5,300", "30 07 02 01 05 02 02 01 2C"},
        {"empty part is 0", Encoder::NumberList, "5,,7", "30 09 02 01 05 02 01 00 02 01 07"},
        {"empty number list", Encoder::NumberList, "", "30 00"},
        {"digits up to the first other character", Encoder::NumberList, "12abc,-3",
         "30 06 02 01 0C 02 01 FD"},
        {"shortest two's complement", Encoder::NumberList, "0, -1, 128",
         "30 0A 02 01 00 02 01 FF 02 02 00 80"},
        {"sign and white space", Encoder::NumberList, " +7,\t-128,-129",
         "30 0A 02 01 07 02 01 80 02 02 FF 7F"},
        {"no digits is 0", Encoder::NumberList, "abc,-", "30 06 02 01 00 02 01 00"},
        {"a final comma adds nothing", Encoder::NumberList, "5,", "30 03 02 01 05"},
        {"held to the 32-bit range", Encoder::NumberList,
         "2147483647,2147483648,99999999999999999999,-2147483648,-2147483649",
         "30 1E 02 04 7F FF FF FF 02 04 7F FF FF FF 02 04 7F FF FF FF"
         " 02 04 80 00 00 00 02 04 80 00 00 00"},
        {"at most 125 values", Encoder::NumberList, Repeated("1", 130, ","),
         "30 82 01 77" + Repeated(" 02 01 01", 125)},
        // Bit strings: always 11 bytes.
        {"thirteen capabilities", Encoder::BitString,
         CapabilityText({2, 4, 5, 7, 8, 12, 13, 14, 15, 16, 17, 18, 19}),
         "03 09 00 2D 8F F0 00 00 00 00 00"},
        {"64 zeros", Encoder::BitString, std::string(64, '0'), "03 09 00 00 00 00 00 00 00 00 00"},
        {"64 ones", Encoder::BitString, std::string(64, '1'), "03 09 00 FF FF FF FF FF FF FF FF"},
        {"eight characters", Encoder::BitString, "10000001", "03 02 00 81 00 00 00 00 00 00 00"},
        {"one character pads to a byte", Encoder::BitString, "1",
         "03 02 00 80 00 00 00 00 00 00 00"},
        {"nine characters take two bytes", Encoder::BitString, "000000001",
         "03 03 00 00 80 00 00 00 00 00 00"},
        {"only 1 sets a bit", Encoder::BitString, "x1 1", "03 02 00 50 00 00 00 00 00 00 00"},
        {"empty bit text", Encoder::BitString, "", "03 01 00 00 00 00 00 00 00 00 00"},
        {"beyond 64 characters is cut", Encoder::BitString, std::string(64, '0') + "1111",
         "03 09 00 00 00 00 00 00 00 00 00"},
    };
    return cases;
}

X509ExtensionPtr Make(Encoder encoder, const std::string& value)
{
    switch (encoder) {
    case Encoder::TextList:
        return CCertReqGenerator::MakeUtf8ListExtension(kImeiOid, value);
    case Encoder::NumberList:
        return CCertReqGenerator::MakeIntegerListExtension(kNumberOid, value);
    case Encoder::BitString:
        return CCertReqGenerator::MakeBitStringExtension(kCapabilityOid, value);
    }
    return nullptr;
}

TEST(ExtensionEncodingTest, EncodesEveryValueExactly)
{
    for (const EncodingCase& row : Cases()) {
        SCOPED_TRACE(row.name);
        const X509ExtensionPtr extension = Make(row.encoder, row.value);
        ASSERT_NE(extension, nullptr);
        const Bytes expected = FromHex(row.expectedHex);
        EXPECT_EQ(ToHex(ExtensionValue(extension.get())), ToHex(expected));
        EXPECT_EQ(X509_EXTENSION_get_critical(extension.get()), 0) << "not critical yet";
        // The whole DER ends with the value, as the OCTET STRING's content.
        const Bytes der = ExtensionDer(extension.get());
        ASSERT_GE(der.size(), expected.size());
        EXPECT_EQ(ToHex(Bytes(der.end() - static_cast<long>(expected.size()), der.end())),
                  ToHex(expected));
    }
}

TEST(ExtensionEncodingTest, WholeCriticalExtensionsMatchTheirDer)
{
    struct Whole {
        X509ExtensionPtr extension;
        const char* hex;
    } rows[] = {
        {CCertReqGenerator::MakeUtf8ListExtension(kImeiOid, "123456789012345"),
         "30 26 06 0C 2A 86 3A 00 01 ED D3 6B 01 01 01 01 01 01 FF 04 13 30 11 0C 0F"
         " 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35"},
        {CCertReqGenerator::MakeBitStringExtension(
             kCapabilityOid, CapabilityText({2, 4, 5, 7, 8, 12, 13, 14, 15, 16, 17, 18, 19})),
         "30 1E 06 0C 2A 86 3A 00 01 ED D3 6B 01 01 01 06 01 01 FF 04 0B"
         " 03 09 00 2D 8F F0 00 00 00 00 00"},
    };
    for (Whole& row : rows) {
        ASSERT_NE(row.extension, nullptr);
        ASSERT_EQ(X509_EXTENSION_set_critical(row.extension.get(), 1), 1);
        EXPECT_EQ(ToHex(ExtensionDer(row.extension.get())), ToHex(FromHex(row.hex)));
    }
}

TEST(ExtensionEncodingTest, OidTypesMatchTheWholeKeyExactly)
{
    const std::pair<const char*, int> rows[] = {
        {"1.2.826.0.1.1796587.1.1.1.1", 2},   {"1.2.826.0.1.1796587.1.1.1.2", 2},
        {"1.2.826.0.1.1796587.1.1.1.3", 2},   {"1.2.826.0.1.1796587.1.1.1.4", 3},
        {"1.2.826.0.1.1796587.1.1.1.5", 3},   {"1.2.826.0.1.1796587.1.1.1.6", 4},
        {"1.2.826.0.1.1796587.1.1.1.7", -1},  {"1.2.826.0.1.1796587.1.1.1.01", -1},
        {"1.2.826.0.1.1796587.1.1.1. 1", -1}, {" 1.2.826.0.1.1796587.1.1.1.1", -1},
        {"1.2.826.0.1.1796587.1.1.1", -1},    {"", -1},
    };
    for (const auto& [oid, type] : rows)
        EXPECT_EQ(CCertReqGenerator::GetOidType(oid), type) << oid;
}

class SubjectEncodingTest : public vantrel_test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        request_test::PrepareLog();
    }

    CCertReqGenerator m_generator;
    X509NamePtr m_name{X509_NAME_new()};
};

TEST_F(SubjectEncodingTest, EntriesAreIa5StringsInOrder)
{
    std::string keys[] = {"C", "CN"};
    std::string values[] = {"GB", "Test"};
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(m_generator.AddSubjectEntry(m_name.get(), keys[i], values[i]), 0);
    EXPECT_EQ(ToHex(request_test::NameDer(m_name.get())),
              ToHex(FromHex("30 1C 31 0B 30 09 06 03 55 04 06 16 02 47 42 31 0D 30 0B 06 03 55 04 "
                            "03 16 04 54 65 73 74")));
    EXPECT_EQ(request_test::LogLines(),
              (std::vector<std::string>{"[Info] OID Name Added to X509 Name :C",
                                        "[Info] OID Name Added to X509 Name :CN"}));
}

TEST_F(SubjectEncodingTest, TrimsKeyAndValueInPlace)
{
    std::string key = " [O], ";
    std::string value = "\t[Acme, Inc.],";
    ASSERT_EQ(m_generator.AddSubjectEntry(m_name.get(), key, value), 0);
    EXPECT_EQ(key, "O");
    EXPECT_EQ(value, "Acme, Inc.");
    std::string emptyKey = "OU";
    std::string emptyValue = " , ";
    ASSERT_EQ(m_generator.AddSubjectEntry(m_name.get(), emptyKey, emptyValue), 0);
    // O = "Acme, Inc.", then OU as an empty IA5String.
    EXPECT_EQ(ToHex(request_test::NameDer(m_name.get())),
              ToHex(FromHex("30 20 31 13 30 11 06 03 55 04 0A 16 0A 41 63 6D 65 2C 20 49 6E 63 2E "
                            "31 09 30 07 06 03 55 04 0B 16 00")));
}

TEST_F(SubjectEncodingTest, RefusesUnknownKeysAndValuesThatAreNoIa5String)
{
    std::string unknown = "S";
    std::string value = "x";
    EXPECT_EQ(m_generator.AddSubjectEntry(m_name.get(), unknown, value), -1);
    std::string key = "CN";
    std::string accented = "Jos\xC3\xA9";
    EXPECT_EQ(m_generator.AddSubjectEntry(m_name.get(), key, accented),
              CCertReqGenerator::kValueNotEncodable);
    std::string cut = "L";
    std::string afterZero = std::string("Espoo") + '\0' + "hidden";
    EXPECT_EQ(m_generator.AddSubjectEntry(m_name.get(), cut, afterZero),
              CCertReqGenerator::kValueNotEncodable);
    std::string byOid = "2.5.4.3";
    std::string plain = "Jose";
    EXPECT_EQ(m_generator.AddSubjectEntry(m_name.get(), byOid, plain), 0);
    EXPECT_EQ(X509_NAME_entry_count(m_name.get()), 1);
    EXPECT_EQ(request_test::LogLines(),
              (std::vector<std::string>{"[Error] OBJ not recognised ignore it",
                                        "[Error] OID Name could NOT be Added to X509 Name:CN",
                                        "[Error] OID Name could NOT be Added to X509 Name:L",
                                        "[Info] OID Name Added to X509 Name :2.5.4.3"}));
}

} // namespace
