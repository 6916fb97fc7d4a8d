// Whole requests from the built-in template, checked by the openssl tool, and the
// generation's failures with their log lines.
#include "core/AcsCertificate.h"
#include "core/CertReqGenerator.h"
#include "core/FileStore.h"
#include "core/RequestData.h"
#include "RequestTestSupport.h"
#include "resources/StringTable.h"
#include "support/DamagedKey.h"
#include "support/ProcessSupport.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using request_test::FromHex;
using request_test::LogLines;
using request_test::RunCommand;
using request_test::ToHex;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The OID key of the IMEI list under [extensions_text]. In the template tests its extension must
// equal byte for byte what MakeUtf8ListExtension builds from the same list.
constexpr const char* kImeiOid = "1.2.826.0.1.1796587.1.1.1.1";
// The OID key of the capability bits. Its value is a string of '0' and '1' characters, one
// character per bit, as kCapabilities shows.
constexpr const char* kCapabilityOid = "1.2.826.0.1.1796587.1.1.1.6";
// Capabilities 2, 4, 5, 7, 8 and 12 to 19.
constexpr const char* kCapabilities =
    "0010110110001111111100000000000000000000000000000000000000000000";

// Builds count consecutive 15-digit numbers, joined by commas with no blanks. For example,
// Imeis(3) gives "490154203237518,490154203237519,490154203237520". The long long literal keeps
// the sum out of int range, and count 0 gives an empty string.
std::string Imeis(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? "" : ",") + std::to_string(490154203237518LL + i);
    return text;
}

// The primitive items of `openssl asn1parse` as "TYPE:value", blanks runs folded to one.
std::vector<std::string> Asn1Items(const std::string& output)
{
    // Keeps only the lines that asn1parse marks "prim:", so SEQUENCE and SET lines ("cons:") never
    // become items. Item order follows the order of the encoding.
    std::vector<std::string> items;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // For example, "   15:d=4  hl=2 l=   3 prim: OBJECT            :countryName" becomes
        // "OBJECT:countryName". The type starts six characters after "prim".
        const std::size_t prim = line.find("prim: ");
        if (prim == std::string::npos)
            continue;
        std::string item;
        // Drops every blank that follows another blank. This folds both the padding after the type
        // and any run of blanks inside a value, so "OCTET STRING      [HEX DUMP]" compares as
        // "OCTET STRING [HEX DUMP]".
        for (char ch : line.substr(prim + 6)) {
            if (!(ch == ' ' && !item.empty() && item.back() == ' '))
                item += ch;
        }
        // Only the first colon is looked at, and only one blank before it is removed. After
        // folding, at most one blank can stand there, which joins the type and the value as
        // "TYPE:value".
        const std::size_t colon = item.find(':');
        if (colon != std::string::npos && colon > 0 && item[colon - 1] == ' ')
            item.erase(colon - 1, 1);
        // Items without a value, such as a NULL, end in the folded padding. Trimming it lets them
        // compare as the bare type name.
        while (!item.empty() && item.back() == ' ')
            item.pop_back();
        items.push_back(item);
    }
    return items;
}

// Returns the values of the items whose type is exactly type. The colon is part of the prefix, so
// "OBJECT" never matches an "OCTET STRING" item. rfind at position 0 is a prefix test.
std::vector<std::string> ItemsOfType(const std::vector<std::string>& items, const std::string& type)
{
    std::vector<std::string> values;
    for (const std::string& item : items) {
        if (item.rfind(type + ":", 0) == 0)
            values.push_back(item.substr(type.size() + 1));
    }
    return values;
}

// The items from the extensionRequest attribute to the signature algorithm.
std::vector<std::string> ExtensionItems(const std::vector<std::string>& items)
{
    // The extensionRequest attribute's OID marks the start. Everything after it, up to the first
    // item containing "With", is taken, and that item is the signature algorithm's OID that
    // follows the attributes. An empty result means the request has no such attribute.
    std::vector<std::string> result;
    bool inside = false;
    for (const std::string& item : items) {
        if (item == "OBJECT:Extension Request") {
            inside = true;
            continue;
        }
        if (inside && item.find("With") != std::string::npos) // md5WithRSAEncryption, ...
            break;
        if (inside)
            result.push_back(item);
    }
    return result;
}

X509ReqPtr ReadRequest(const char* path)
{
    // Returns null when the file cannot be opened or holds no PEM request. The file is closed
    // before the smart pointer is handed back, so no descriptor stays open between rounds.
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return nullptr;
    // An empty string is passed as the pass phrase argument, so reading never stops to prompt on a
    // terminal.
    X509ReqPtr request(PEM_read_X509_REQ(file, nullptr, nullptr, const_cast<char*>("")));
    std::fclose(file);
    return request;
}

// What the signing portal's tools say about a request file.
struct PeerCheck {
    // Set only when the tool's output says "verify OK" and contains no "fail" anywhere.
    bool verified = false;
    // The primitive items of the whole file, in encoding order, as Asn1Items gives them.
    std::vector<std::string> items;
};

PeerCheck CheckWithOpenssl(const std::string& path)
{
    PeerCheck check;
    // The path is placed into the command line as it stands. The callers pass plain relative names
    // without blanks.
    const auto verify = RunCommand("openssl req -in " + path + " -noout -verify");
    check.verified = verify.output.find("verify OK") != std::string::npos &&
                     verify.output.find("fail") == std::string::npos;
    check.items = Asn1Items(RunCommand("openssl asn1parse -in " + path).output);
    return check;
}

class RequestTest : public vantrel_test::TempDirTest {
protected:
    // Each test starts from the same record: the request goes to dev.csr and the key to dev.key
    // under "pass phrase". Unless a test calls SetKeyExists(true), Generate makes a new key there,
    // which NoUsableSubjectEntry relies on.
    void SetUp() override
    {
        TempDirTest::SetUp();
        request_test::PrepareLog();
        m_record.SetCsrPath("dev.csr");
        m_record.SetKeyFile("dev.key");
        m_record.SetKeyPassword("pass phrase");
    }

    // The built-in template as the Finish driver reads it, with the answers of Steps 3
    // and 4 filled in.
    static std::unique_ptr<CConfigObject> FilledTemplate(const std::string& imeis = Imeis(20))
    {
        // Resource 220 is parsed under the name the Finish driver uses. A parse failure returns
        // null, which each caller asserts against before using the tree.
        std::unique_ptr<CConfigObject> tree =
            request_test::ParseSettings(resources::LoadString(220), "SSLStoreDefault.txt");
        if (!tree)
            return nullptr;
        // The FindSection and FindEntry results below are dereferenced without a check. The six
        // subject keys and both extension OIDs must therefore be present once this call returns.
        CFileStore::EnsureDefaultKeys(tree.get());
        CConfigObject* subject = tree->FindSection("[req_distinguished_name]");
        const std::pair<const char*, const char*> answers[] = {
            {"C", "GB"},       {"ST", "Surrey"},      {"L", "Guildford"},
            {"O", "Acme Ltd"}, {"OU", "Mobile Apps"}, {"CN", "Jane Developer"},
        };
        // The answers are written in this order, but the expected IA5STRING values follow the
        // order of the entries in the template.
        for (const auto& [key, value] : answers)
            subject->FindEntry(key)->SetValue(value);
        CConfigObject* extensions = tree->FindSection("[extensions_text]");
        // Only the IMEI list varies between tests. The default of 20 numbers gives the 340-byte
        // list checked in ExpectFullTemplateRequest.
        extensions->FindEntry(kImeiOid)->SetValue(imeis);
        extensions->FindEntry(kCapabilityOid)->SetValue(kCapabilities);
        return tree;
    }

    static std::unique_ptr<CConfigObject> Settings(const std::string& text)
    {
        return request_test::ParseSettings(text);
    }

    // Only the generation's own lines stay in the log.
    static void ClearLog() { WriteBytes("AppLog.txt", ""); }

    // Generates with a fresh generator and returns the result.
    int Generate(CConfigObject* tree)
    {
        // The log is emptied first, so LogLines sees only the lines of this one Generate call.
        ClearLog();
        // A fresh generator per call keeps a request made by an earlier Generate out of this
        // result.
        CCertReqGenerator generator;
        return generator.Generate(tree, &m_record);
    }

    // Checks a request made from FilledTemplate. signature is the name asn1parse prints for the
    // expected signature algorithm's OID.
    static void ExpectFullTemplateRequest(const PeerCheck& check, const char* signature)
    {
        EXPECT_TRUE(check.verified);
        // The assert guards front() on the next line against an empty list.
        ASSERT_FALSE(ItemsOfType(check.items, "INTEGER").empty());
        // The first INTEGER is the request's version field. The generator writes 3 there, which
        // the openssl tool prints as "Unknown (3)".
        EXPECT_EQ(ItemsOfType(check.items, "INTEGER").front(), "03");
        // All six subject values are encoded as IA5String, and no other IA5String appears in the
        // request.
        EXPECT_THAT(ItemsOfType(check.items, "IA5STRING"),
                    ElementsAreArray({"GB", "Surrey", "Guildford", "Acme Ltd", "Mobile Apps",
                                      "Jane Developer"}));
        EXPECT_THAT(ItemsOfType(check.items, "OBJECT"),
                    ::testing::IsSupersetOf({std::string("countryName"), std::string(signature)}));
        // The expected IMEI extension value is built by encoding the same list with
        // MakeUtf8ListExtension and writing its bytes as uppercase hex, as asn1parse dumps them.
        std::string imeiHex;
        {
            const X509ExtensionPtr imeis =
                CCertReqGenerator::MakeUtf8ListExtension(kImeiOid, Imeis(20));
            for (unsigned char byte : request_test::ExtensionValue(imeis.get())) {
                static const char* const digits = "0123456789ABCDEF";
                imeiHex += digits[byte >> 4];
                imeiHex += digits[byte & 0x0F];
            }
        }
        // 30 82 01 54 is a SEQUENCE with a two-byte length of 0x154 = 340. That is 20 numbers
        // times 17 bytes each: a two-byte UTF8String header plus 15 digits.
        EXPECT_EQ(imeiHex.rfind("30820154", 0), 0U);
        // Each extension appears as its OID, BOOLEAN:255 (asn1parse's rendering of critical TRUE)
        // and the value. The IMEI extension comes before the capability extension.
        EXPECT_THAT(
            ExtensionItems(check.items),
            ElementsAreArray({std::string("OBJECT:") + kImeiOid, std::string("BOOLEAN:255"),
                              "OCTET STRING [HEX DUMP]:" + imeiHex,
                              std::string("OBJECT:") + kCapabilityOid, std::string("BOOLEAN:255"),
                              std::string("OCTET STRING [HEX DUMP]:03090"
                                          "02D8FF00000000000")}));
    }

    // Shared by SetUp, Generate and the tests. Tests change its paths and flags before calling
    // Generate.
    CRequestData m_record;
};

TEST_F(RequestTest, FreshTemplateWithNewKeyIsAcceptedByOpenssl)
{
    const std::unique_ptr<CConfigObject> tree = FilledTemplate();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(Generate(tree.get()), 0);

    const std::string pem = ReadBytes("dev.csr");
    // The request is PEM with LF line ends only. AcsCertificateFollowsTheRequestOfItsOwnKey checks
    // the same LF-only rule before the appended certificate.
    EXPECT_EQ(pem.rfind("-----BEGIN CERTIFICATE REQUEST-----\n", 0), 0U);
    EXPECT_EQ(pem.find('\r'), std::string::npos);
    ExpectFullTemplateRequest(CheckWithOpenssl("dev.csr"), "md5WithRSAEncryption");

    // The request carries the public half of the key that was written.
    const X509ReqPtr request = ReadRequest("dev.csr");
    ASSERT_NE(request, nullptr);
    CCertReqGenerator loader;
    const EvpPkeyPtr key = loader.LoadPrivateKey("dev.key", "pass phrase");
    ASSERT_NE(key, nullptr);
    // EVP_PKEY_eq returns 1 only when both public halves match.
    EXPECT_EQ(EVP_PKEY_eq(X509_REQ_get0_pubkey(request.get()), key.get()), 1);
    // The single attribute is the extensionRequest carrying the IMEI and capability extensions.
    EXPECT_EQ(X509_REQ_get_attr_count(request.get()), 1);
    EXPECT_EQ(X509_REQ_get_signature_nid(request.get()), NID_md5WithRSAEncryption);

    const std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    // The success line carries the "[Error]" tag, and the comparison is exact.
    EXPECT_EQ(lines.back(), "[Error] successfully CSR created!");
}

TEST_F(RequestTest, ExistingUnencryptedRsaKeyIsOnlyRead)
{
    // The key is written unencrypted, yet the record still holds "pass phrase". Reading such a key
    // must succeed with a pass phrase it does not need.
    ASSERT_EQ(RunCommand("openssl genrsa -out dev.key 1024").exitCode, 0);
    const std::string keyBefore = ReadBytes("dev.key");
    m_record.SetKeyExists(true);
    const std::unique_ptr<CConfigObject> tree = FilledTemplate();
    ASSERT_EQ(Generate(tree.get()), 0);
    // Unchanged bytes show that an existing key is read and never written back.
    EXPECT_EQ(ReadBytes("dev.key"), keyBefore);
    ExpectFullTemplateRequest(CheckWithOpenssl("dev.csr"), "md5WithRSAEncryption");
}

TEST_F(RequestTest, DsaKeySignsWithDsaWithSha1)
{
    // dsaparam -genkey writes a DSA key without a pass phrase. The signature then names
    // dsaWithSHA1 instead of MD5 with RSA.
    ASSERT_EQ(RunCommand("openssl dsaparam -genkey -out dev.key 1024").exitCode, 0);
    m_record.SetKeyExists(true);
    const std::unique_ptr<CConfigObject> tree = FilledTemplate();
    ASSERT_EQ(Generate(tree.get()), 0);
    ExpectFullTemplateRequest(CheckWithOpenssl("dev.csr"), "dsaWithSHA1");
    const X509ReqPtr request = ReadRequest("dev.csr");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(X509_REQ_get_signature_nid(request.get()), NID_dsaWithSHA1);
}

TEST_F(RequestTest, AcsKeySignsAndNoKeyIsMade)
{
    // The ACS key is encrypted, so it loads only with "acs-pw" from the record.
    ASSERT_EQ(RunCommand("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 "
                         "-aes-128-cbc -pass pass:acs-pw -out acs.pem")
                  .exitCode,
              0);
    m_record.SetAcsPubId(true);
    m_record.SetAcsKeyFile("acs.pem");
    m_record.SetAcsKeyPassword("acs-pw");
    // With the ACS choice set, this flag must have no effect: no own key is made or read.
    m_record.SetKeyExists(false); // would make a new own key without the ACS choice
    const std::unique_ptr<CConfigObject> tree = FilledTemplate();
    ASSERT_EQ(Generate(tree.get()), 0);
    EXPECT_FALSE(std::filesystem::exists("dev.key"));
    ExpectFullTemplateRequest(CheckWithOpenssl("dev.csr"), "md5WithRSAEncryption");

    const X509ReqPtr request = ReadRequest("dev.csr");
    CCertReqGenerator loader;
    const EvpPkeyPtr acsKey = loader.LoadPrivateKey("acs.pem", "acs-pw");
    ASSERT_NE(request, nullptr);
    ASSERT_NE(acsKey, nullptr);
    // The request's public key is the ACS key's, so the ACS key both signs the request and
    // supplies its public half.
    EXPECT_EQ(EVP_PKEY_eq(X509_REQ_get0_pubkey(request.get()), acsKey.get()), 1);
    const std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    // The ACS notice is the first line this Generate writes.
    EXPECT_EQ(lines.front(), "[Info] Using ACS Pub ID to sign .csr");
}

TEST_F(RequestTest, GeneratorTrimsTheTreeEntries)
{
    // The entry " CN = [Acme, Inc.]," loses its leading blank, the blanks round '=', the brackets
    // and the trailing comma. The extension key loses its stray ']'. Generate changes the tree in
    // place, which the reads below see.
    const std::unique_ptr<CConfigObject> tree =
        Settings("[req_distinguished_name]\n"
                 " CN = [Acme, Inc.],\n"
                 "[extensions_text]\n"
                 " 1.2.826.0.1.1796587.1.1.1.4] = [5,300],\n");
    ASSERT_EQ(Generate(tree.get()), 0);
    CConfigEntry* subject = tree->FindSection("[req_distinguished_name]")->GetFirstEntry();
    EXPECT_EQ(subject->GetKey(), "CN");
    EXPECT_EQ(subject->GetValue(), "Acme, Inc.");
    CConfigEntry* extension = tree->FindSection("[extensions_text]")->GetFirstEntry();
    EXPECT_EQ(extension->GetKey(), "1.2.826.0.1.1796587.1.1.1.4");
    EXPECT_EQ(extension->GetValue(), "5,300");
    const PeerCheck check = CheckWithOpenssl("dev.csr");
    EXPECT_TRUE(check.verified);
    EXPECT_THAT(ItemsOfType(check.items, "IA5STRING"), ElementsAreArray({"Acme, Inc."}));
    // "5,300" becomes a SEQUENCE of two INTEGERs: 02 01 05, and 02 02 01 2C, because 300 is 0x012C
    // and needs two bytes. That gives the content length 07.
    EXPECT_THAT(ExtensionItems(check.items),
                ElementsAreArray({"OBJECT:1.2.826.0.1.1796587.1.1.1.4", "BOOLEAN:255",
                                  "OCTET STRING [HEX DUMP]:30070201050202012C"}));
}

TEST_F(RequestTest, TextRenderingIsOpensslsWithVersionThree)
{
    // Three numbers keep the text short. The rendering is compared line for line with the openssl
    // tool's output below.
    const std::unique_ptr<CConfigObject> tree = FilledTemplate(Imeis(3));
    CCertReqGenerator generator;
    ASSERT_EQ(generator.Generate(tree.get(), &m_record), 0);
    // GetCertReqContent renders the request kept by this generator's last successful Generate, so
    // the same generator object must be used.
    ASSERT_EQ(generator.GetCertReqContent("CsrContents.txt"), 0);
    const std::string text = ReadBytes("CsrContents.txt");
    EXPECT_EQ(text.rfind("Certificate Request:\n    Data:\n        Version: 3 (0x3)\n"
                         "        Subject: C=GB, ST=Surrey, L=Guildford, O=Acme Ltd, "
                         "OU=Mobile Apps, CN=Jane Developer\n",
                         0),
              0U)
        << text;
    EXPECT_THAT(text, HasSubstr("1.2.826.0.1.1796587.1.1.1.1: critical"));
    EXPECT_THAT(text, HasSubstr("1.2.826.0.1.1796587.1.1.1.6: critical"));
    EXPECT_THAT(text, HasSubstr("Signature Algorithm: md5WithRSAEncryption"));

    // Apart from the version line, the same as the openssl tool's own rendering.
    std::string peer = RunCommand("openssl req -in dev.csr -noout -text -nameopt compat").output;
    const std::string peerVersion = "        Version: Unknown (3)\n";
    ASSERT_NE(peer.find(peerVersion), std::string::npos) << peer;
    // Only the version line differs: the tool prints Unknown (3) where the generator prints 3
    // (0x3). After this swap the two texts must be equal.
    peer.replace(peer.find(peerVersion), peerVersion.size(), "        Version: 3 (0x3)\n");
    EXPECT_EQ(text, peer);
    // The message holds a run of 56 blanks and the spelling "succesfully", and both must match
    // exactly.
    EXPECT_EQ(LogLines().back(),
              "[Info] Certificate request content" + std::string(56, ' ') + "written succesfully.");
}

TEST_F(RequestTest, TextRenderingFailures)
{
    const std::unique_ptr<CConfigObject> tree = FilledTemplate(Imeis(1));
    CCertReqGenerator generator;
    ASSERT_EQ(generator.Generate(tree.get(), &m_record), 0);
    // Only the two failures below may write to the log.
    ClearLog();
    // A null path fails before any file is touched. A path in a directory that does not exist
    // fails on opening, and the two log lines follow that order.
    EXPECT_EQ(generator.GetCertReqContent(nullptr), -1);
    EXPECT_EQ(generator.GetCertReqContent("missing/CsrContents.txt"), -1);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "[Error] GetCertReqContent::invalid parameter passed!",
                              "[Error] Error opening a file to write" + std::string(36, ' ') +
                                  "the content of certificate request!"}));
    CCertReqGenerator unused;
    // A generator that never ran Generate has no request to render. It returns -1 and creates no
    // file.
    EXPECT_EQ(unused.GetCertReqContent("CsrContents.txt"), -1) << "no request was made";
    EXPECT_FALSE(std::filesystem::exists("CsrContents.txt"));
}

TEST_F(RequestTest, GeneratorsOneAfterAnotherWithCertificateReadsBetween)
{
    // The certificate is written as DER, while the text is asked for as "PEM". The reads run
    // between generations to show that neither use disturbs the other.
    const X509Ptr certificate = request_test::MakeCertificate("ACS Publisher");
    WriteBytes("acs.cer", request_test::CertificateDer(certificate.get()));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::string csr = "dev" + std::to_string(round) + ".csr";
        const std::string key = "dev" + std::to_string(round) + ".key";
        m_record.SetCsrPath(csr.c_str());
        m_record.SetKeyFile(key.c_str());
        const std::unique_ptr<CConfigObject> tree = FilledTemplate();
        ClearLog();
        CCertReqGenerator generator;
        ASSERT_EQ(generator.Generate(tree.get(), &m_record), 0);
        std::vector<char> text;
        // A result above zero is taken as success.
        EXPECT_GT(GetAcsCertificateText("acs.cer", text, "PEM"), 0);
        X509* read = nullptr;
        EXPECT_EQ(LoadAcsCertificate("acs.cer", &read), 0);
        FreeAcsCertificate(read);
        EXPECT_EQ(generator.GetCertReqContent("CsrContents.txt"), 0);
        EXPECT_TRUE(CheckWithOpenssl(csr).verified);
        CCertReqGenerator loader;
        EXPECT_NE(loader.LoadPrivateKey(key.c_str(), "pass phrase"), nullptr);
    }
    // After the rounds the library still finds the des3 cipher and the md5 digest by name. The key
    // writing and MD5 signing lean on these lookups.
    EXPECT_NE(EVP_get_cipherbyname("des3"), nullptr);
    EXPECT_NE(EVP_get_digestbyname("md5"), nullptr);
}

// --- failures and their log lines -------------------------------------------------

TEST_F(RequestTest, MissingKeyFile)
{
    // The record claims a key that was never written.
    m_record.SetKeyExists(true);
    const std::unique_ptr<CConfigObject> tree = FilledTemplate();
    EXPECT_EQ(Generate(tree.get()), -1);
    // The three lines must match exactly, including the spellings "is not exists" and "falied",
    // and no other line may appear.
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"[Error] Private key is not exists!",
                                        "[Error] Loading a private key falied",
                                        "[Error] loading private key not successful done!"}));
    EXPECT_FALSE(std::filesystem::exists("dev.csr"));
}

TEST_F(RequestTest, AcsWithMissingAcsKeyFileMakesNoKey)
{
    m_record.SetAcsPubId(true);
    // acs.key does not exist. The run must fail without creating it and without making dev.key in
    // its place.
    m_record.SetAcsKeyFile("acs.key");
    m_record.SetAcsKeyPassword("acs-pw");
    const std::unique_ptr<CConfigObject> tree = FilledTemplate();
    EXPECT_EQ(Generate(tree.get()), -1);
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"[Info] Using ACS Pub ID to sign .csr",
                                        "[Error] Private key is not exists!",
                                        "[Error] Loading a private key falied",
                                        "[Error] loading private key not successful done!"}));
    EXPECT_FALSE(std::filesystem::exists("acs.key"));
    EXPECT_FALSE(std::filesystem::exists("dev.key"));
    EXPECT_FALSE(std::filesystem::exists("dev.csr"));
}

TEST_F(RequestTest, EmptyPassPhraseForANewKey)
{
    // An empty pass phrase is refused before any key is written.
    m_record.SetKeyPassword("");
    const std::unique_ptr<CConfigObject> tree = FilledTemplate();
    EXPECT_EQ(Generate(tree.get()), -1);
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"[Error] creating new private key not successful done!"}));
    // The key file is either absent or empty, so IsFileNonEmpty reports it as missing, which leads
    // the next run to make a key again.
    EXPECT_FALSE(IsFileNonEmpty("dev.key")) << "the next Finish makes a new key";
}

TEST_F(RequestTest, KeyThatCannotSignLeavesTheRequestFileAlone)
{
    // An X25519 key loads and its public half goes into the request, but it cannot sign.
    ASSERT_EQ(RunCommand("openssl genpkey -algorithm X25519 -out dev.key").exitCode, 0);
    // An earlier request stands at the target path and must survive the failed run unchanged.
    WriteBytes("dev.csr", "older request\n");
    m_record.SetKeyExists(true);
    const std::unique_ptr<CConfigObject> tree = FilledTemplate();
    ClearLog();
    CCertReqGenerator generator;
    EXPECT_EQ(generator.Generate(tree.get(), &m_record), -1);
    EXPECT_EQ(ReadBytes("dev.csr"), "older request\n");
    // After a failed signature the generator keeps no request to render.
    EXPECT_EQ(generator.GetCertReqContent("CsrContents.txt"), -1) << "no unsigned request kept";
    EXPECT_THAT(LogLines(),
                ::testing::Not(::testing::Contains("[Error] successfully CSR created!")));
}

// Only RSA and DSA keys sign: any other kind fails with its type named, and nothing is
// written.
TEST_F(RequestTest, KeyThatIsNeitherRsaNorDsaIsRefusedByItsType)
{
    // Each row pairs a command that overwrites dev.key with the log line Generate must write for
    // that key. The same tree is used in every round.
    const struct {
        const char* command;
        const char* line;
    } keys[] = {
        {"openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out dev.key",
         "[Error] Private key of type EC cannot sign the request"},
        {"openssl genpkey -algorithm ED25519 -out dev.key",
         "[Error] Private key of type ED25519 cannot sign the request"},
    };
    m_record.SetKeyExists(true);
    const std::unique_ptr<CConfigObject> tree = FilledTemplate();
    for (const auto& key : keys) {
        SCOPED_TRACE(key.command);
        ASSERT_EQ(RunCommand(key.command).exitCode, 0);
        const std::string keyBefore = ReadBytes("dev.key");
        // Generate empties the log first, so only this round's lines are searched.
        EXPECT_EQ(Generate(tree.get()), -1);
        EXPECT_THAT(LogLines(), ::testing::Contains(key.line));
        EXPECT_FALSE(std::filesystem::exists("dev.csr"));
        // A refused key is never rewritten.
        EXPECT_EQ(ReadBytes("dev.key"), keyBefore);
    }
}

// A key whose numbers do not belong together signs a request that does not verify: it is
// found before the request is written, and the key file stays as it was.
TEST_F(RequestTest, DamagedRsaKeyWritesNoRequest)
{
    // ASSERT_NO_FATAL_FAILURE stops the test here if the helper's own assertions failed.
    ASSERT_NO_FATAL_FAILURE(vantrel_test::WriteDamagedRsaKey("dev.key", "pass phrase"));
    const std::string keyBefore = ReadBytes("dev.key");
    WriteBytes("dev.csr", "older request\n");
    m_record.SetKeyExists(true);
    const std::unique_ptr<CConfigObject> tree = FilledTemplate();
    CCertReqGenerator generator;
    ClearLog();
    EXPECT_EQ(generator.Generate(tree.get(), &m_record), -1);
    EXPECT_EQ(ReadBytes("dev.csr"), "older request\n");
    // Neither the earlier request nor the damaged key may change when verification fails.
    EXPECT_EQ(ReadBytes("dev.key"), keyBefore);
    const std::vector<std::string> lines = LogLines();
    EXPECT_THAT(lines,
                ::testing::Contains("[Error] The signed request does not verify with its own "
                                    "public key"));
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains("[Error] successfully CSR created!")));
    // A request that fails verification is not kept for rendering.
    EXPECT_EQ(generator.GetCertReqContent("CsrContents.txt"), -1) << "no bad request kept";
}

TEST_F(RequestTest, UnknownSubjectKeyIsSkipped)
{
    // "S" is no subject key the generator knows, so it is logged and skipped while C and CN are
    // still added. The tree has no [extensions_text] section, so the extension step fails, yet the
    // request is still written.
    const std::unique_ptr<CConfigObject> tree = Settings("[req_distinguished_name]\n"
                                                         "C=GB\n"
                                                         "S=Surrey\n"
                                                         "CN=Test\n");
    EXPECT_EQ(Generate(tree.get()), 0);
    const std::vector<std::string> lines = LogLines();
    const std::vector<std::string> expected = {
        "[Info] OID Name Added to X509 Name :C", "[Error] OBJ not recognised ignore it",
        "[Info] OID Name Added to X509 Name :CN",
        "[Error] adding extension into certificate" + std::string(49, ' ') + "request is falied!",
        "[Error] successfully CSR created!"};
    ASSERT_GE(lines.size(), expected.size());
    // Only the last five lines are compared, because the key made at the start writes lines before
    // them.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()), expected);
    const X509ReqPtr request = ReadRequest("dev.csr");
    ASSERT_NE(request, nullptr);
    // The expected DER name holds two sets, 55 04 06 for countryName with IA5String (tag 16) "GB",
    // and 55 04 03 for commonName with "Test". Nothing stands for S.
    EXPECT_EQ(ToHex(request_test::NameDer(X509_REQ_get_subject_name(request.get()))),
              ToHex(FromHex("30 1C 31 0B 30 09 06 03 55 04 06 16 02 47 42 31 0D 30 0B 06 03 55 04 "
                            "03 16 04 54 65 73 74")));
}

TEST_F(RequestTest, NoUsableSubjectEntry)
{
    // The three cases are: only unknown keys, an empty subject section, and no subject section at
    // all.
    const char* texts[] = {
        "[req_distinguished_name]\nS=Surrey\nXX=1\n[extensions_text]\n",
        "[req_distinguished_name]\n[extensions_text]\n",
        "[req]\nprompt=no\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const std::unique_ptr<CConfigObject> tree = Settings(text);
        EXPECT_EQ(Generate(tree.get()), -1);
        // The missing subject is reported as the last line, after the key step.
        EXPECT_EQ(LogLines().back(), "[Error] No X509 NAME entry added in request");
        EXPECT_FALSE(std::filesystem::exists("dev.csr"));
        // The key made before the subject stays for the next attempt.
        EXPECT_TRUE(IsFileNonEmpty("dev.key"));
        // From the second round on, the key made by the first round is read again instead of a new
        // one being made.
        m_record.SetKeyExists(true);
    }
    // A null tree fails the same way and needs no separate line.
    EXPECT_EQ(Generate(nullptr), -1);
    EXPECT_EQ(LogLines().back(), "[Error] No X509 NAME entry added in request");
}

TEST_F(RequestTest, NoUsableExtensionGivesARequestWithoutAttribute)
{
    // Each of the three extension keys is refused on its own line: the leading zero in "01", the
    // blank inside the OID, and the OID outside the .1.1.1 keys. With no extension left the
    // request still succeeds.
    const std::unique_ptr<CConfigObject> tree = Settings("[req_distinguished_name]\n"
                                                         "CN=Test\n"
                                                         "[extensions_text]\n"
                                                         "1.2.826.0.1.1796587.1.1.1.01=1\n"
                                                         "1.2.826.0.1.1796587.1.1.1. 1=1\n"
                                                         "2.5.29.17=x\n");
    EXPECT_EQ(Generate(tree.get()), 0);
    const std::vector<std::string> lines = LogLines();
    const std::vector<std::string> expected = {
        "[Error] Error: Invalid OID Type Specified", "[Error] Error: Invalid OID Type Specified",
        "[Error] Error: Invalid OID Type Specified",
        "[Error] adding extension into certificate" + std::string(49, ' ') + "request is falied!",
        "[Error] successfully CSR created!"};
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()), expected);
    const X509ReqPtr request = ReadRequest("dev.csr");
    ASSERT_NE(request, nullptr);
    // Without a usable extension the request carries no attributes at all, not even an empty
    // extensionRequest.
    EXPECT_EQ(X509_REQ_get_attr_count(request.get()), 0);
    EXPECT_TRUE(CheckWithOpenssl("dev.csr").verified);
}

TEST_F(RequestTest, InvalidExtensionKeyIsSkippedOthersKept)
{
    // Only the .9 key is refused. The .6 and .2 extensions are kept in the order of the tree.
    const std::unique_ptr<CConfigObject> tree = Settings("[req_distinguished_name]\n"
                                                         "CN=Test\n"
                                                         "[extensions_text]\n"
                                                         "1.2.826.0.1.1796587.1.1.1.6=1\n"
                                                         "1.2.826.0.1.1796587.1.1.1.9=1\n"
                                                         "1.2.826.0.1.1796587.1.1.1.2=a,b\n");
    EXPECT_EQ(Generate(tree.get()), 0);
    EXPECT_THAT(LogLines(), ::testing::Contains("[Error] Error: Invalid OID Type Specified"));
    const PeerCheck check = CheckWithOpenssl("dev.csr");
    EXPECT_TRUE(check.verified);
    EXPECT_THAT(ExtensionItems(check.items),
                ElementsAreArray({"OBJECT:1.2.826.0.1.1796587.1.1.1.6", "BOOLEAN:255",
                                  "OCTET STRING [HEX DUMP]:0302008000000000000000",
                                  "OBJECT:1.2.826.0.1.1796587.1.1.1.2", "BOOLEAN:255",
                                  "OCTET STRING [HEX DUMP]:30060C01610C0162"}));
}

TEST_F(RequestTest, UnwritableRequestPath)
{
    m_record.SetCsrPath("missing/dev.csr");
    const std::unique_ptr<CConfigObject> tree = FilledTemplate();
    EXPECT_EQ(Generate(tree.get()), -1);
    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 2U);
    // The message holds a run of 45 blanks and must match exactly. It comes just before the final
    // failure line.
    EXPECT_EQ(lines[lines.size() - 2], "[Error] unable to write X509 request or bad output" +
                                           std::string(45, ' ') + "format specified for outfile");
    EXPECT_EQ(lines.back(), "[Error] failed to create CSR");
    // The key is written before the request, and a failed write of the request does not remove it.
    EXPECT_TRUE(IsFileNonEmpty("dev.key")) << "the new key stays";
}

// A value that cannot be an IA5String would be left out of a request that the summary showed
// with it: the generation fails instead, naming the key, and nothing is written.
TEST_F(RequestTest, SubjectValueThatCannotBeEncodedFailsTheRequest)
{
    WriteBytes("dev.csr", "earlier request");
    // The two values are: "José" in UTF-8, whose bytes above 0x7F are no IA5 characters, and a
    // value with a NUL inside. The NUL value is built by concatenation, because a string literal
    // would end at the NUL.
    const std::pair<const char*, std::string> values[] = {
        {"CN", "Jos\xC3\xA9"},
        {"L", std::string("Espoo") + '\0' + "hidden"},
    };
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        const std::unique_ptr<CConfigObject> tree = FilledTemplate();
        // The entry is set after FilledTemplate, so each round changes only one key.
        tree->FindSection("[req_distinguished_name]")->FindEntry(key)->SetValue(value);
        EXPECT_EQ(Generate(tree.get()), -1);
        EXPECT_THAT(LogLines(), ::testing::Contains(std::string("[Error] OID Name could NOT be "
                                                                "Added to X509 Name:") +
                                                    key));
        EXPECT_THAT(LogLines(),
                    ::testing::Not(::testing::Contains("[Error] successfully CSR created!")));
        EXPECT_EQ(ReadBytes("dev.csr"), "earlier request");
        // The first round's failure comes after it made dev.key, so the following round must read
        // that key instead of making another.
        m_record.SetKeyExists(true); // the key made by the first round
    }
}

// A disk that fills while the request or its rendering is written: the earlier file stays
// byte for byte, and a new name gets no file at all.
TEST_F(RequestTest, WriteCutShortKeepsTheEarlierFiles)
{
    ASSERT_EQ(RunCommand("openssl genrsa -out dev.key 1024").exitCode, 0);
    m_record.SetKeyExists(true);
    const std::unique_ptr<CConfigObject> tree = FilledTemplate();
    ASSERT_EQ(Generate(tree.get()), 0);
    // A first successful run measures the request size, which sets the two limits below.
    const auto csrSize = static_cast<rlim_t>(std::filesystem::file_size("dev.csr"));
    WriteBytes("dev.csr", "earlier request");
    WriteBytes("CsrContents.txt", "earlier contents");
    WriteBytes("AppLog.txt", "");

    // The lambda reports which stage failed: 1 for Generate and 2 for the rendering. 0 means both
    // succeeded.
    const auto generate = [this, &tree] {
        CCertReqGenerator generator;
        if (generator.Generate(tree.get(), &m_record) != 0)
            return 1;
        return generator.GetCertReqContent("CsrContents.txt") == 0 ? 0 : 2;
    };
    // With half the request's size as the byte limit, writing the request fails. The earlier
    // dev.csr must stay byte for byte.
    EXPECT_EQ(vantrel_test::RunWithFileSizeLimit(csrSize / 2, generate), 1);
    EXPECT_EQ(ReadBytes("dev.csr"), "earlier request");
    // Room for the request, not for its rendering.
    EXPECT_EQ(vantrel_test::RunWithFileSizeLimit(csrSize + 100, generate), 2);
    EXPECT_TRUE(CheckWithOpenssl("dev.csr").verified);
    EXPECT_EQ(ReadBytes("CsrContents.txt"), "earlier contents");
    // A cut-short rendering must not log the success line.
    EXPECT_THAT(LogLines(), ::testing::Not(::testing::Contains(HasSubstr("written succesfully"))));

    m_record.SetCsrPath("new.csr");
    // A request that fails under a new name leaves no file with that name.
    EXPECT_EQ(vantrel_test::RunWithFileSizeLimit(csrSize / 2, generate), 1);
    EXPECT_FALSE(std::filesystem::exists("new.csr"));
    // No entry whose name starts with '.' may remain in the directory after the failed write.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry;
}

// With an ACS Publisher ID the certificate follows the request in the same file, and a key
// that is not the certificate's writes nothing.
TEST_F(RequestTest, AcsCertificateFollowsTheRequestOfItsOwnKey)
{
    // -nodes leaves the ACS key unencrypted, which is why the record's ACS pass phrase is empty.
    // other.key is an RSA key that does not belong to the certificate.
    ASSERT_EQ(RunCommand("openssl req -x509 -newkey rsa:1024 -nodes -keyout acs.key -out acs.pem "
                         "-subj /CN=ACS -days 30")
                  .exitCode,
              0);
    ASSERT_EQ(RunCommand("openssl genrsa -out other.key 1024").exitCode, 0);
    const std::string certificate = ReadBytes("acs.pem");
    m_record.SetAcsPubId(true);
    m_record.SetAcsKeyPassword("");
    WriteBytes("dev.csr", "earlier request");

    m_record.SetAcsKeyFile("other.key");
    const std::unique_ptr<CConfigObject> tree = FilledTemplate();
    {
        CCertReqGenerator generator;
        generator.SetAcsCertificate(certificate);
        // A key that does not match the certificate is refused with its own result code, and
        // dev.csr keeps its earlier contents.
        EXPECT_EQ(generator.Generate(tree.get(), &m_record),
                  CCertReqGenerator::kKeyNotAcsCertificates);
    }
    EXPECT_EQ(ReadBytes("dev.csr"), "earlier request");

    m_record.SetAcsKeyFile("acs.key");
    CCertReqGenerator generator;
    generator.SetAcsCertificate(certificate);
    ASSERT_EQ(generator.Generate(tree.get(), &m_record), 0);
    const std::string csr = ReadBytes("dev.csr");
    const std::string end = "-----END CERTIFICATE REQUEST-----\n";
    // The certificate text begins right after the request's END line and its LF.
    const std::size_t split = csr.find(end) + end.size();
    ASSERT_NE(csr.find(end), std::string::npos);
    EXPECT_EQ(csr.substr(0, split).find('\r'), std::string::npos);
    std::string withCrLf;
    // The expected tail is the certificate file with each LF turned into CR LF. The request part
    // above it stays LF-only.
    for (const char c : certificate)
        withCrLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(csr.substr(split), withCrLf);
    EXPECT_TRUE(CheckWithOpenssl("dev.csr").verified);
}

} // namespace
