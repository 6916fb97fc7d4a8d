// Reading the ACS Publisher ID certificate in its many shapes, and its PEM text.
#include "core/AcsCertificate.h"
#include "ChildProcess.h"
#include "RequestTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using request_test::CertificateDer;
using request_test::CertificatePem;
using request_test::ChildOutcome;
using request_test::Input;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class AcsCertificateTest : public vantrel_test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_certificate = request_test::MakeCertificate("ACS Publisher");
        ASSERT_NE(m_certificate, nullptr);
        m_pem = CertificatePem(m_certificate.get());
    }

    // The code, and whether the certificate read is the fixture's.
    std::pair<int, bool> Load(const char* path)
    {
        X509* read = nullptr;
        const int code = LoadAcsCertificate(path, &read);
        const bool same = read != nullptr && X509_cmp(read, m_certificate.get()) == 0;
        FreeAcsCertificate(read);
        return {code, same};
    }

    X509Ptr m_certificate;
    std::string m_pem;
};

TEST_F(AcsCertificateTest, ReadsDerAndEveryPemLayout)
{
    const std::string body = m_pem.substr(m_pem.find('\n') + 1); // without the begin line
    const std::pair<const char*, std::string> files[] = {
        {"der.cer", CertificateDer(m_certificate.get())},
        {"lf.pem", m_pem},
        {"crlf.pem", ReplaceAll(m_pem, "\n", "\r\n")},
        {"cr.pem", ReplaceAll(m_pem, "\n", "\r")},
        {"indented.pem", "   " + ReplaceAll(m_pem, "\n", "  \n\t ")},
        {"blank-lines.pem", ReplaceAll(m_pem, "\n", "\n\n   \n")},
        {"leading-text.pem", "Publisher ID issued to Acme\r\n\r\n" + m_pem},
        {"no-final-line-end.pem", m_pem.substr(0, m_pem.size() - 1)},
    };
    for (const auto& [name, bytes] : files) {
        WriteBytes(name, bytes);
        EXPECT_EQ(Load(name), std::make_pair(0, true)) << name;
    }
}

TEST_F(AcsCertificateTest, CodesForWhatIsNotACertificate)
{
    std::string damaged = m_pem;
    const std::size_t secondLine = damaged.find('\n') + 1;
    damaged.replace(secondLine + 10, 8, "!!**!!**");
    std::string truncated = m_pem;
    const std::size_t third = truncated.find('\n', truncated.find('\n', secondLine) + 1) + 1;
    truncated.erase(third, truncated.find('\n', third) + 1 - third); // drops one base64 line
    WriteBytes("damaged.pem", damaged);
    WriteBytes("truncated.pem", truncated);
    WriteBytes("text.txt", "just some text\r\nwith two lines\r\n");
    WriteBytes("empty.cer", "");
    std::filesystem::create_directory("folder.cer");
    ASSERT_EQ(::mkfifo("fifo.cer", 0600), 0);

    const std::pair<const char*, int> files[] = {
        {"damaged.pem", 3}, {"truncated.pem", 3}, {"text.txt", 3}, {"empty.cer", 2},
        {"missing.cer", 1}, {"folder.cer", 1},    {"fifo.cer", 1},
    };
    for (const auto& [name, expected] : files) {
        X509* read = reinterpret_cast<X509*>(&m_certificate); // a marker, never freed
        const int code = LoadAcsCertificate(name, &read);
        EXPECT_EQ(code, expected) << name;
        if (expected == 3)
            EXPECT_EQ(read, nullptr) << name;
        else
            EXPECT_EQ(read, reinterpret_cast<X509*>(&m_certificate)) << "left as it was: " << name;
    }
}

TEST_F(AcsCertificateTest, EncryptedPemBlockIsRefusedWithoutAPrompt)
{
    // Encryption headers make the library ask for a password; without the reader's own
    // answer it would prompt on the terminal and wait there. The reader drops blank lines,
    // but the library also takes a line of a control character for the blank line that
    // ends the headers.
    std::string encrypted = m_pem;
    encrypted.insert(encrypted.find('\n') + 1,
                     "Proc-Type: 4,ENCRYPTED\nDEK-Info: DES-EDE3-CBC,0123456789ABCDEF\n\x01\n");
    WriteBytes("encrypted.pem", encrypted);
    const ChildOutcome outcome = request_test::RunInChild(Input::Terminal, [] {
        X509* read = nullptr;
        const int code = LoadAcsCertificate("encrypted.pem", &read);
        FreeAcsCertificate(read);
        return code;
    });
    EXPECT_TRUE(outcome.finished) << "waited for a password";
    EXPECT_EQ(outcome.exitCode, ACS_CERT_UNREADABLE);
    EXPECT_EQ(outcome.terminal, "");
}

TEST_F(AcsCertificateTest, PemTextHasLfLineEndsAndItsExactLength)
{
    WriteBytes("acs.der", CertificateDer(m_certificate.get()));
    WriteBytes("acs.pem", ReplaceAll(m_pem, "\n", "\r\n"));
    for (const char* name : {"acs.der", "acs.pem"}) {
        std::vector<char> text;
        const int length = GetAcsCertificateText(name, text, "PEM");
        EXPECT_EQ(length, static_cast<int>(m_pem.size())) << name;
        EXPECT_EQ(std::string(text.begin(), text.end()), m_pem) << name;
        EXPECT_EQ(text.size(), m_pem.size()) << "no terminating zero";
    }
    EXPECT_EQ(m_pem.rfind("-----BEGIN CERTIFICATE-----\n", 0), 0U);
    EXPECT_EQ(m_pem.find('\r'), std::string::npos);
}

TEST_F(AcsCertificateTest, PemTextRefusesOtherFormatsAndUnreadableFiles)
{
    WriteBytes("acs.der", CertificateDer(m_certificate.get()));
    WriteBytes("empty.cer", "");
    std::vector<char> text = {'x'};
    for (const char* format : {"DER", "pem", "PEM ", ""})
        EXPECT_EQ(GetAcsCertificateText("acs.der", text, format), -1) << format;
    EXPECT_EQ(GetAcsCertificateText("acs.der", text, nullptr), -1);
    EXPECT_EQ(GetAcsCertificateText("missing.cer", text, "PEM"), -1);
    EXPECT_EQ(GetAcsCertificateText("empty.cer", text, "PEM"), -1);
    EXPECT_EQ(text, std::vector<char>{'x'}) << "left untouched on failure";
}

TEST(JoinTrimmedLinesTest, Examples)
{
    const std::pair<std::string, std::string> rows[] = {
        {"A\n   \nB", "A\r\nB"},
        {"A\nB\n   ", "A\r\nB\r\n"},
        {"  lonely text\t ", "lonely text"},
        {"\r\n\r\n  A  \r\r\n\n\tB\t\r\n", "A\r\nB"},
        {"A\rB\rC", "A\r\nB\r\nC"},
        {"", ""},
        {"\r\n\r\n", ""},
    };
    for (const auto& [input, expected] : rows)
        EXPECT_EQ(JoinTrimmedLines(input, "\r\n"), expected) << input;
}

} // namespace
