// Finish without its page: the saved template read back, and the outputs checked against the
// inputs before anything is written.
#include "core/RequestData.h"
#include "core/RequestFinish.h"
#include "RequestTestSupport.h"
#include "support/ReadFault.h"

#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using request_test::LogLines;
using request_test::RunCommand;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPassPhrase = "pass phrase";

// The template with the answers of Steps 3 and 4, as entering Step 5 saved it.
const char* const kSavedTemplate =
    "[req]\r\ndefault_bits=1024\r\ndistinguished_name=req_distinguished_name\r\nprompt=no\r\n"
    "req_extensions=extend\r\n[req_distinguished_name]\r\nC=DE\r\nST=Bavaria\r\nL=Munich\r\n"
    "O=Acme\r\nOU=Mobile\r\nCN=Jane Developer\r\n[extensions_text]\r\n"
    "1.2.826.0.1.1796587.1.1.1.1=490154203237518\r\n"
    "1.2.826.0.1.1796587.1.1.1.6=0010110110001111111100000000000000000000000000000000000000000000"
    "\r\n[extend]\r\n1.2.826.0.1.1796587.1.1.1.1=DER::490154203237518\r\n"
    "1.2.826.0.1.1796587.1.1.1.6=DER::001011011000111111110000000000000000000000000000000000000000"
    "0000\r\n";

// Everything under a folder, links not followed: a link as its target, a folder as "dir", a
// file as its bytes. The log is left out.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (name == "AppLog.txt")
            continue;
        if (entry.is_symlink())
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            entries[name] = "dir";
        else
            entries[name] = vantrel_test::ReadBytes(entry.path());
    }
    return entries;
}

class FinishTest : public vantrel_test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        request_test::PrepareLog();
        WriteBytes("SSLStoreDefault.txt", kSavedTemplate);
        m_record.SetKeyPassword(kPassPhrase);
        UseFiles("dev.csr", "dev.key");
        m_record.SetCnfPath(At("dev.cnf").c_str());
    }

    std::string At(const std::string& name) const { return (Dir() / name).string(); }

    // Paths as the pages store them: absolute.
    void UseFiles(const std::string& csr, const std::string& key, bool keyExists = false)
    {
        m_record.SetCsrPath(At(csr).c_str());
        m_record.SetKeyFile(At(key).c_str());
        m_record.SetKeyExists(keyExists);
    }

    void UseAcs(const std::string& certificate, const std::string& key)
    {
        m_record.SetAcsPubId(true);
        m_record.SetAcsCertFile(At(certificate).c_str());
        m_record.SetAcsKeyFile(At(key).c_str());
    }

    FinishOutcome Finish() { return FinishRequest(At("SSLStoreDefault.txt"), m_record); }

    static bool RequestVerifies(const std::string& path)
    {
        const auto verify = RunCommand("openssl req -in '" + path + "' -noout -verify -subject");
        return verify.output.find("verify OK") != std::string::npos &&
               verify.output.find("CN = Jane Developer") != std::string::npos;
    }

    CRequestData m_record;
};

TEST_F(FinishTest, SavedTemplateMakesTheRequestAndItsText)
{
    ASSERT_EQ(Finish(), FinishOutcome::Made);
    EXPECT_TRUE(RequestVerifies(At("dev.csr")));
    EXPECT_THAT(ReadBytes("CsrContents.txt"), HasSubstr("CN=Jane Developer"));
    EXPECT_FALSE(ReadBytes("dev.key").empty());
}

// A template that fails part-way would give a request of what was read before the error (an
// empty subject, no IMEI) and a success: Finish fails instead, and writes nothing.
TEST_F(FinishTest, ReadErrorOfTheTemplateFailsAndWritesNothing)
{
    const std::string saved = kSavedTemplate;
    for (const std::size_t readable : {std::size_t{0}, saved.find("[req_distinguished_name]"),
                                       saved.find("[extensions_text]")}) {
        SCOPED_TRACE(readable);
        const auto before = Snapshot(Dir());
        const vantrel_test::ReadFault fault("SSLStoreDefault.txt", readable);
        EXPECT_EQ(Finish(), FinishOutcome::Failed);
        EXPECT_GT(fault.Failures(), 0);
        EXPECT_EQ(Snapshot(Dir()), before);
        EXPECT_THAT(LogLines(),
                    Contains("[Error] config file does not exist or loading of config falied"));
        EXPECT_THAT(LogLines(), Not(Contains("[Error] CSR Gen Complete")));
    }
}

// No output may take the place of an input, of another output, or of a folder on the way to
// one: names are compared where they really land. Each layout fails before anything is
// written.
TEST_F(FinishTest, OutputsThatWouldReplaceWhatTheRequestNeeds)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* reported; // the output named in the log
    };
    const Case cases[] = {
        {"request is the template", [&] { UseFiles("SSLStoreDefault.txt", "dev.key"); },
         "SSLStoreDefault.txt"},
        {"new key is the request", [&] { UseFiles("dev.csr", "dev.csr"); }, "dev.csr"},
        {"new key is the contents file", [&] { UseFiles("dev.csr", "CsrContents.txt"); },
         "CsrContents.txt"},
        {"contents file is the existing key",
         [&] {
             WriteBytes("CsrContents.txt", "the key");
             UseFiles("dev.csr", "CsrContents.txt", true);
         },
         "CsrContents.txt"},
        {"new key is the file the template links to",
         [&] {
             fs::rename("SSLStoreDefault.txt", "answers.txt");
             fs::create_symlink("answers.txt", "SSLStoreDefault.txt");
             UseFiles("dev.csr", "answers.txt");
         },
         "answers.txt"},
        {"request reaches the template through a folder link",
         [&] {
             fs::create_directory_symlink(".", "here");
             UseFiles("here/SSLStoreDefault.txt", "dev.key");
         },
         "here/SSLStoreDefault.txt"},
        {"request is a link to the folder of the new key",
         [&] {
             fs::create_directory("keys");
             fs::create_directory_symlink("keys", "out.csr");
             UseFiles("out.csr", "out.csr/dev.key");
         },
         "out.csr"},
        {"request is a link to the new key's folder, reached through another link",
         [&] {
             fs::create_directory("keys");
             fs::create_directory_symlink("keys", "out.csr");
             fs::create_directory_symlink(".", "here");
             UseFiles("out.csr", "here/out.csr/dev.key");
         },
         "out.csr"},
        {"new key is a link to the request's folder",
         [&] {
             fs::create_directory("requests");
             fs::create_directory_symlink("requests", "keys.key");
             UseFiles("keys.key/req.csr", "keys.key");
         },
         "keys.key"},
        {"contents file is the ACS certificate",
         [&] {
             WriteBytes("CsrContents.txt", "the certificate");
             WriteBytes("acs.key", "the ACS key");
             UseAcs("CsrContents.txt", "acs.key");
         },
         "CsrContents.txt"},
        {"request reaches the existing key through \"..\" after a folder link",
         [&] {
             fs::create_directories("a/b");
             fs::create_directory_symlink("a/b", "L");
             WriteBytes("existing.key", "the key");
             UseFiles("L/../../existing.key", "existing.key", true);
         },
         "L/../../existing.key"},
        {"new key is a link that the request's folder link leads through",
         [&] {
             fs::create_directories("a");
             fs::create_directory_symlink("a", "l1");
             fs::create_directory("b");
             fs::create_directory_symlink("../l1", "b/lb");
             UseFiles("b/lb/req.csr", "l1");
         },
         "l1"},
        {"new key is a link met two links deep on the request's way",
         [&] {
             fs::create_directories("a");
             fs::create_directory_symlink("a", "l1");
             fs::create_directory_symlink("l1", "l2");
             fs::create_directory("b");
             fs::create_directory_symlink("../l2", "b/lb");
             UseFiles("b/lb/req.csr", "l1");
         },
         "l1"},
        {"contents file is a link that the new key's folder link leads through",
         [&] {
             fs::create_directories("out");
             fs::create_directory("keys");
             fs::create_directory_symlink("../keys", "out/CsrContents.txt");
             fs::create_directory_symlink("out/CsrContents.txt", "k2.key");
             UseFiles("out/req.csr", "k2.key/new.key");
         },
         "out/CsrContents.txt"},
        {".cnf is the existing key",
         [&] {
             WriteBytes("dev.cnf", "[req]\r\n");
             UseFiles("dev.csr", "dev.cnf", true);
         },
         "dev.cnf"},
        {"request inside a folder named as the ACS certificate",
         [&] {
             fs::create_directory("acs.d");
             fs::create_directory_symlink("acs.d", "cert.cer");
             WriteBytes("acs.key", "the ACS key");
             UseAcs("cert.cer", "acs.key");
             UseFiles("acs.d/req.csr", "unused.key");
         },
         "acs.d/req.csr"},
        {"request is a folder the ACS key lies in",
         [&] {
             fs::create_directory("acs.d");
             WriteBytes("acs.d/acs.key", "the ACS key");
             WriteBytes("acs.cer", "the certificate");
             UseAcs("acs.cer", "acs.d/acs.key");
             UseFiles("acs.d", "unused.key");
         },
         "acs.d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(Dir()))
            fs::remove_all(entry.path());
        WriteBytes("SSLStoreDefault.txt", kSavedTemplate);
        m_record.SetAcsPubId(false);
        UseFiles("dev.csr", "dev.key");
        c.arrange();
        const auto before = Snapshot(Dir());

        EXPECT_EQ(Finish(), FinishOutcome::Failed);
        EXPECT_EQ(Snapshot(Dir()), before);
        const auto lines = LogLines();
        EXPECT_THAT(lines, Contains("[Error] Output file " + At(c.reported) +
                                    " would replace a file the request needs"));
        EXPECT_THAT(lines, Not(Contains(HasSubstr("CSR Gen"))));
    }
}

// Outputs beside each other, beside the template, or through links that lead elsewhere are
// written; a link in an output's place is replaced, not written through.
TEST_F(FinishTest, OutputsThatReplaceNothingTheRequestNeeds)
{
    ASSERT_EQ(RunCommand("openssl genrsa -out existing.key 1024").exitCode, 0);
    const std::string existingKey = ReadBytes("existing.key");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* request;
    };
    const Case cases[] = {
        {"request and new key in a folder of their own",
         [&] {
             fs::create_directory("out");
             UseFiles("out/dev.csr", "out/dev.key");
         },
         "out/dev.csr"},
        {"request named by a link to the existing key",
         [&] {
             fs::create_symlink("existing.key", "dev.csr");
             UseFiles("dev.csr", "existing.key", true);
         },
         "dev.csr"},
        {"request through a folder link, new key in that folder",
         [&] {
             fs::create_directory("out");
             fs::create_directory_symlink("out", "link");
             UseFiles("link/dev.csr", "out/dev.key");
         },
         "out/dev.csr"},
        {"new key through a chain of links into the request's folder",
         [&] {
             fs::create_directory("out");
             fs::create_directory_symlink("out", "l1");
             fs::create_directory_symlink("l1", "l2");
             UseFiles("out/dev.csr", "l2/dev.key");
         },
         "out/dev.csr"},
        {"request beside a folder link's target through \"..\", existing key through links",
         [&] {
             fs::create_directories("a/b");
             fs::create_directory_symlink("a/b", "L");
             fs::create_symlink("../existing.key", "a/key");
             fs::create_directory_symlink("a", "l1");
             UseFiles("L/../dev.csr", "l1/key", true);
         },
         "a/dev.csr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name :
             {"out", "link", "a", "l1", "l2", "L", "dev.csr", "dev.key", "CsrContents.txt"})
            fs::remove_all(Dir() / name);
        UseFiles("dev.csr", "dev.key");
        c.arrange();
        ASSERT_EQ(Finish(), FinishOutcome::Made);
        EXPECT_TRUE(RequestVerifies(At(c.request)));
        EXPECT_FALSE(fs::is_symlink(At(c.request)));
        EXPECT_EQ(ReadBytes("existing.key"), existingKey);
        EXPECT_EQ(ReadBytes("SSLStoreDefault.txt"), kSavedTemplate);
    }
}

} // namespace
