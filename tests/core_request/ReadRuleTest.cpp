// Every reader of the request core takes a regular file only: what else stands at a path
// counts as missing, and nothing blocks on a FIFO or reads an endless device.
#include "core/AcsCertificate.h"
#include "core/CertReqGenerator.h"
#include "core/ConfigReader.h"
#include "core/RequestData.h"
#include "RequestTestSupport.h"
#include "support/ProcessSupport.h"
#include "support/Unprivileged.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class ReadRuleTest : public vantrel_test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        request_test::PrepareLog();
        const X509Ptr certificate = request_test::MakeCertificate("ACS Publisher");
        ASSERT_NE(certificate, nullptr);
        WriteBytes("good.cer", request_test::CertificatePem(certificate.get()));
        ASSERT_EQ(m_generator.GenerateKey("good.key", "pass phrase", 1024), 0);
        WriteBytes("good.txt", "[req]\r\nprompt=no\r\n");
    }

    // Whether each reader takes the path: the settings reader, the key test, the
    // certificate reader and the key reader.
    void ExpectEveryReaderRefuses(const std::string& path)
    {
        SCOPED_TRACE(path);
        CConfigReader reader;
        EXPECT_EQ(reader.ParseFile(path), nullptr);
        EXPECT_FALSE(IsFileNonEmpty(path.c_str()));
        X509* certificate = nullptr;
        EXPECT_EQ(LoadAcsCertificate(path.c_str(), &certificate), ACS_CERT_CANNOT_OPEN);
        EXPECT_EQ(certificate, nullptr);
        EXPECT_EQ(m_generator.LoadPrivateKey(path.c_str(), "pass phrase"), nullptr);
    }

    CCertReqGenerator m_generator;
};

TEST_F(ReadRuleTest, WhatIsNoRegularFileCountsAsMissing)
{
    fs::create_directory("folder");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    fs::create_symlink("/dev/zero", "zero");
    fs::create_symlink("fifo", "link-to-fifo");
    const vantrel_test::Deadline deadline;
    for (const char* path : {"folder", "fifo", "zero", "link-to-fifo", "/dev/null", "missing"})
        ExpectEveryReaderRefuses(path);

    // The same readers take the real files, also through a link.
    fs::create_symlink("good.key", "link.key");
    CConfigReader reader;
    EXPECT_NE(reader.ParseFile("good.txt"), nullptr);
    EXPECT_TRUE(IsFileNonEmpty("link.key"));
    X509* certificate = nullptr;
    EXPECT_EQ(LoadAcsCertificate("good.cer", &certificate), ACS_CERT_READ);
    FreeAcsCertificate(certificate);
    EXPECT_NE(m_generator.LoadPrivateKey("link.key", "pass phrase"), nullptr);
}

TEST_F(ReadRuleTest, UnreadableFilesCountAsMissing)
{
    VANTREL_RUN_UNPRIVILEGED();
    for (const char* path : {"good.txt", "good.key", "good.cer"}) {
        ASSERT_EQ(chmod(path, 0), 0);
        ExpectEveryReaderRefuses(path);
    }
}

} // namespace
