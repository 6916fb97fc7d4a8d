// Making, storing and loading the signing key.
#include "ChildProcess.h"
#include "core/CertReqGenerator.h"
#include "core/RequestData.h"
#include "core/RequestFinish.h"
#include "RequestTestSupport.h"
#include "support/NameHook.h"
#include "support/SyscallFaults.h"
#include "support/Unprivileged.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Runs once at the key writer's next cipher look-up: after its first look at the key file,
// before the new key is made.
std::function<void()> g_beforeKeyIsMade;

} // namespace

// The test program is linked with --wrap=EVP_get_cipherbyname: the program's own look-ups
// come here.
extern "C" const EVP_CIPHER* __real_EVP_get_cipherbyname(const char* name);
extern "C" const EVP_CIPHER* __wrap_EVP_get_cipherbyname(const char* name)
{
    if (g_beforeKeyIsMade)
        std::exchange(g_beforeKeyIsMade, nullptr)();
    return __real_EVP_get_cipherbyname(name);
}

namespace {

using request_test::ChildOutcome;
using request_test::Input;
using request_test::LogLines;
using request_test::RunCommand;

class KeyTest : public vantrel_test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        request_test::PrepareLog();
    }

    static unsigned FileMode(const char* path)
    {
        struct stat info {};
        return ::stat(path, &info) == 0 ? (info.st_mode & 07777U) : 0U;
    }

    CCertReqGenerator m_generator;
};

TEST_F(KeyTest, NewKeyIsEncryptedRsa1024AndLoadsOnlyUnderItsPassPhrase)
{
    ASSERT_EQ(m_generator.GenerateKey("dev.key", "s3cret phrase", 1024), 0);
    const std::string pem = ReadBytes("dev.key");
    EXPECT_EQ(pem.rfind("-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n"
                        "DEK-Info: DES-EDE3-CBC,",
                        0),
              0U)
        << pem;
    EXPECT_EQ(pem.find('\r'), std::string::npos);
    EXPECT_EQ(FileMode("dev.key"), 0600U);

    const EvpPkeyPtr key = m_generator.LoadPrivateKey("dev.key", "s3cret phrase");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(EVP_PKEY_get_base_id(key.get()), EVP_PKEY_RSA);
    EXPECT_EQ(EVP_PKEY_get_bits(key.get()), 1024);
    BIGNUM* exponent = nullptr;
    ASSERT_EQ(EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_E, &exponent), 1);
    EXPECT_EQ(BN_get_word(exponent), 65537U);
    BN_free(exponent);

    // The real tool reads it under the same pass phrase.
    EXPECT_EQ(RunCommand("openssl rsa -in dev.key -passin 'pass:s3cret phrase' -noout -check")
                  .output.find("RSA key ok"),
              0U);

    EXPECT_EQ(m_generator.LoadPrivateKey("dev.key", "s3cret phrasf"), nullptr);
    EXPECT_EQ(m_generator.LoadPrivateKey("dev.key", ""), nullptr);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"[Error] Loading a private key falied",
                                                    "[Error] Loading a private key falied"}));
}

TEST_F(KeyTest, ReplacedKeyFileIsOwnerOnly)
{
    WriteBytes("dev.key", "");
    ASSERT_EQ(::chmod("dev.key", 0644), 0);
    ASSERT_EQ(m_generator.GenerateKey("dev.key", "pw", 1024), 0);
    EXPECT_EQ(FileMode("dev.key"), 0600U);
    EXPECT_EQ(ReadBytes("dev.key").rfind("-----BEGIN RSA PRIVATE KEY-----", 0), 0U);
    EXPECT_NE(m_generator.LoadPrivateKey("dev.key", "pw"), nullptr);
}

TEST_F(KeyTest, KeyThatCannotBeMadeLeavesTheKeyFileAsItWas)
{
    // An empty pass phrase encrypts nothing: no key is written, and no file is begun.
    WriteBytes("dev.key", "");
    ASSERT_EQ(::chmod("dev.key", 0644), 0);
    EXPECT_EQ(m_generator.GenerateKey("dev.key", "", 1024), -1);
    EXPECT_TRUE(std::filesystem::exists("dev.key"));
    EXPECT_EQ(ReadBytes("dev.key"), "");
    EXPECT_EQ(FileMode("dev.key"), 0644U);
    EXPECT_EQ(m_generator.GenerateKey("fresh.key", nullptr, 1024), -1);
    EXPECT_FALSE(std::filesystem::exists("fresh.key"));
    EXPECT_FALSE(IsFileNonEmpty("fresh.key")) << "the next Finish makes a new key";
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry;
    EXPECT_TRUE(LogLines().empty()) << "the caller logs the failure";
}

// A key file that holds anything is a key that a request may already carry: it is never
// replaced, whatever the caller was told.
TEST_F(KeyTest, ExistingKeyFileIsNeverReplaced)
{
    WriteBytes("old.key", "-----BEGIN RSA PRIVATE KEY-----\nthe key of an earlier request\n");
    ASSERT_EQ(::chmod("old.key", 0600), 0);
    std::filesystem::create_symlink("old.key", "link.key");
    WriteBytes("one-byte.key", "\n");
    for (const char* path : {"old.key", "link.key", "one-byte.key"}) {
        SCOPED_TRACE(path);
        WriteBytes("AppLog.txt", "");
        const std::string before = ReadBytes(path);
        EXPECT_EQ(m_generator.GenerateKey(path, "pw", 1024), -1);
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(LogLines(),
                  (std::vector<std::string>{"[Error] Private key file " + std::string(path) +
                                            " exists and is not replaced"}));
    }
    EXPECT_TRUE(std::filesystem::is_symlink("link.key"));
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry;
}

// A key that comes to the key file while the new one is made, or at the very moment the new
// one takes the name (also into a file that was empty), is kept byte for byte.
TEST_F(KeyTest, KeyThatAppearsWhileANewOneIsMadeIsKept)
{
    const std::string other = "-----BEGIN RSA PRIVATE KEY-----\nthe key that came first\n";
    const std::function<void()> arrives = [other] { WriteBytes("dev.key", other); };
    const struct {
        const char* name;
        bool emptyFileFirst;
        bool atTheName; // at the commit's rename, else while the key is made
    } cases[] = {
        {"while the key is made", false, false},
        {"as the key takes its name", false, true},
        {"into the empty key file, as the key takes its name", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("dev.key");
        if (c.emptyFileFirst)
            WriteBytes("dev.key", "");
        WriteBytes("AppLog.txt", "");
        const vantrel_test::NameHook atTheName("dev.key", c.atTheName ? arrives : nullptr);
        if (!c.atTheName)
            g_beforeKeyIsMade = arrives;
        EXPECT_EQ(m_generator.GenerateKey("dev.key", "pw", 1024), -1);
        EXPECT_TRUE(c.atTheName ? atTheName.Ran() : !g_beforeKeyIsMade) << "the moment never came";
        g_beforeKeyIsMade = nullptr;
        EXPECT_EQ(ReadBytes("dev.key"), other);
        EXPECT_EQ(LogLines(), (std::vector<std::string>{
                                  "[Error] Private key file dev.key exists and is not replaced"}));
        for (const auto& entry : std::filesystem::directory_iterator("."))
            EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry;
    }
}

// A key whose file cannot take its name (here its temporary file is gone at that moment) is
// no key: the log says why, and nothing is left at the key's name.
TEST_F(KeyTest, KeyThatCannotTakeItsNameIsLoggedWithTheReason)
{
    const vantrel_test::NameHook atTheName("dev.key", [] {
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            if (entry.path().filename().string().rfind(".dev.key", 0) == 0)
                std::filesystem::remove(entry.path());
        }
    });
    EXPECT_EQ(m_generator.GenerateKey("dev.key", "pw", 1024), -1);
    EXPECT_TRUE(atTheName.Ran());
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"[Error] Private key file dev.key could not "
                                                    "be written: No such file or directory"}));
    EXPECT_FALSE(std::filesystem::exists("dev.key"));
}

// The new key's name must survive a power loss: a failed sync of its folder fails the key,
// with the reason in the log, but the key stays in its file for the next Finish to load.
TEST_F(KeyTest, KeyWhoseFolderCannotBeSyncedFailsAndStays)
{
    const std::filesystem::path folder = std::filesystem::canonical(Dir());
    {
        const vantrel_test::SyscallFault fault(vantrel_test::FileCall::Fsync,
                                               folder.parent_path().string(),
                                               folder.filename().string(), 1, EIO);
        VANTREL_REQUIRE_SYSCALL_FAULTS(fault);
        EXPECT_EQ(m_generator.GenerateKey("dev.key", "pw", 1024), -1);
        EXPECT_TRUE(fault.Injected());
    }
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "[Error] Private key file dev.key is written but its folder could "
                              "not be synced: Input/output error"}));
    EXPECT_TRUE(IsExistingKeyFile("dev.key"));
    EXPECT_EQ(FileMode("dev.key"), 0600U);
    EXPECT_NE(m_generator.LoadPrivateKey("dev.key", "pw"), nullptr);
}

// Two wizards finishing at once in the same folder with the same new key name (missing, or an
// empty file every other round): one of them makes the key and its request, the other fails,
// and every request written is signed by the key that stands in the file.
TEST_F(KeyTest, TwoFinishesAtOnceNeverShareANewKeyName)
{
    WriteBytes("template.txt", "[req]\r\ndistinguished_name=req_distinguished_name\r\n"
                               "prompt=no\r\n[req_distinguished_name]\r\nCN=Racer\r\n");
    const std::string templatePath = (Dir() / "template.txt").string();
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const std::filesystem::path folder = Dir() / ("round" + std::to_string(round));
        std::filesystem::create_directory(folder);
        const std::string keyPath = (folder / "dev.key").string();
        const bool emptyKeyFile = round % 2 == 1;
        if (emptyKeyFile)
            WriteBytes(keyPath, "");
        // Both wait for the barrier's write end to close, then finish at once.
        std::array<int, 2> barrier{};
        ASSERT_EQ(::pipe(barrier.data()), 0);
        std::array<pid_t, 2> children{};
        for (std::size_t child = 0; child < children.size(); ++child) {
            const std::string csrPath = (folder / (child == 0 ? "a.csr" : "b.csr")).string();
            children[child] = ::fork();
            ASSERT_GE(children[child], 0);
            if (children[child] == 0) {
                ::close(barrier[1]);
                char ignored = 0;
                (void)!::read(barrier[0], &ignored, 1);
                CRequestData record;
                record.SetCsrPath(csrPath.c_str());
                record.SetKeyFile(keyPath.c_str());
                record.SetKeyPassword("pw");
                ::_exit(FinishRequest(templatePath, record) == FinishOutcome::Made ? 0 : 1);
            }
        }
        ::close(barrier[0]);
        ::close(barrier[1]);
        int made = 0;
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            made += WEXITSTATUS(status) == 0 ? 1 : 0;
        }
        // Into an empty file the loser may, for an instant, move the winner's fresh key away
        // while it checks what stands there: the winner's load then fails too, but never
        // does a request go out signed by another key.
        if (emptyKeyFile)
            EXPECT_LE(made, 1);
        else
            EXPECT_EQ(made, 1);
        const EvpPkeyPtr key = m_generator.LoadPrivateKey(keyPath.c_str(), "pw");
        ASSERT_NE(key, nullptr);
        int requests = 0;
        for (const char* name : {"a.csr", "b.csr"}) {
            const std::string path = (folder / name).string();
            if (!std::filesystem::exists(path))
                continue;
            ++requests;
            FILE* file = std::fopen(path.c_str(), "r");
            ASSERT_NE(file, nullptr);
            const X509ReqPtr request(PEM_read_X509_REQ(file, nullptr, nullptr, nullptr));
            std::fclose(file);
            ASSERT_NE(request, nullptr) << name;
            EXPECT_EQ(X509_REQ_verify(request.get(), key.get()), 1)
                << name << " is not signed by the key in the file";
        }
        EXPECT_EQ(requests, made);
        if (HasFailure())
            break;
    }
}

// A key that cannot be read is no key, and the log names the file and the reason.
TEST_F(KeyTest, KeyFileThatCannotBeReadIsNamedWithItsReason)
{
    ASSERT_EQ(::mkfifo("fifo.key", 0600), 0);
    // A key of the cap's size still loads; one byte more is refused unread.
    ASSERT_EQ(m_generator.GenerateKey("dev.key", "pw", 1024), 0);
    const std::string key = ReadBytes("dev.key");
    const std::string line = "padding before the key\n";
    std::string padding;
    while (padding.size() + line.size() + key.size() < kMaxSmallFileSize)
        padding += line;
    padding += std::string(kMaxSmallFileSize - padding.size() - key.size() - 1, '.') + "\n";
    WriteBytes("at-cap.key", padding + key);
    WriteBytes("above-cap.key", "\n" + padding + key);
    ASSERT_EQ(std::filesystem::file_size("at-cap.key"), kMaxSmallFileSize);
    EXPECT_NE(m_generator.LoadPrivateKey("at-cap.key", "pw"), nullptr);

    const struct {
        const char* path;
        const char* line;
    } cases[] = {
        {"fifo.key", "[Error] Private key file fifo.key cannot be opened: not a regular file"},
        {"/proc/self/mem",
         "[Error] Private key file /proc/self/mem cannot be read: Input/output error"},
        {"above-cap.key",
         "[Error] Private key file above-cap.key cannot be read: larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        WriteBytes("AppLog.txt", "");
        EXPECT_EQ(m_generator.LoadPrivateKey(c.path, "pw"), nullptr);
        const std::vector<std::string> lines = LogLines();
        EXPECT_THAT(lines, ::testing::Contains(c.line));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "[Error] Loading a private key falied");
    }
}

TEST_F(KeyTest, KeyTheUserMayNotReadIsNamedAndKept)
{
    VANTREL_RUN_UNPRIVILEGED();
    ASSERT_EQ(m_generator.GenerateKey("dev.key", "pw", 1024), 0);
    const std::string before = ReadBytes("dev.key");
    ASSERT_EQ(::chmod("dev.key", 0200), 0);
    WriteBytes("AppLog.txt", "");
    EXPECT_EQ(m_generator.LoadPrivateKey("dev.key", "pw"), nullptr);
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  "[Error] Private key is not exists!",
                  "[Error] Private key file dev.key cannot be opened: Permission denied",
                  "[Error] Loading a private key falied"}));
    EXPECT_EQ(m_generator.GenerateKey("dev.key", "pw", 1024), -1);
    ASSERT_EQ(::chmod("dev.key", 0600), 0);
    EXPECT_EQ(ReadBytes("dev.key"), before);
}

TEST_F(KeyTest, KeyFileThatCannotBeWritten)
{
    EXPECT_EQ(m_generator.GenerateKey("missing/dev.key", "pw", 1024), -1);
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"[Error] Error opening a file to write the content" +
                                        std::string(53, ' ') + "of new private key"}));
}

TEST_F(KeyTest, UnencryptedKeysLoadWhateverThePassPhrase)
{
    struct KeyFile {
        const char* path;
        const char* command;
        int type;
    } files[] = {
        {"rsa.pem", "openssl genrsa -traditional -out rsa.pem 1024", EVP_PKEY_RSA},
        {"rsa8.pem", "openssl genrsa -out rsa8.pem 1024", EVP_PKEY_RSA},
        {"dsa.pem", "openssl dsaparam -genkey -out dsa.pem 1024", EVP_PKEY_DSA},
    };
    for (const KeyFile& file : files) {
        ASSERT_EQ(RunCommand(file.command).exitCode, 0) << file.command;
        for (const char* passPhrase : {"", "anything"}) {
            const EvpPkeyPtr key = m_generator.LoadPrivateKey(file.path, passPhrase);
            ASSERT_NE(key, nullptr) << file.path;
            EXPECT_EQ(EVP_PKEY_get_base_id(key.get()), file.type) << file.path;
        }
    }
}

TEST_F(KeyTest, EncryptedPkcs8KeyLoads)
{
    ASSERT_EQ(RunCommand("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 "
                         "-aes-128-cbc -pass pass:acs-pw -out acs.pem")
                  .exitCode,
              0);
    EXPECT_NE(m_generator.LoadPrivateKey("acs.pem", "acs-pw"), nullptr);
    EXPECT_EQ(m_generator.LoadPrivateKey("acs.pem", "other"), nullptr);
}

TEST_F(KeyTest, MissingFolderOrFifoIsNotAKey)
{
    EXPECT_EQ(m_generator.LoadPrivateKey("none.key", "pw"), nullptr);
    ASSERT_EQ(::mkfifo("fifo.key", 0600), 0);
    EXPECT_EQ(m_generator.LoadPrivateKey("fifo.key", "pw"), nullptr); // must not block
    std::filesystem::create_directory("folder.key");
    EXPECT_EQ(m_generator.LoadPrivateKey("folder.key", "pw"), nullptr);
    WriteBytes("text.key", "no key in here\n");
    EXPECT_EQ(m_generator.LoadPrivateKey("text.key", "pw"), nullptr);
    const std::vector<std::string> lines = LogLines();
    const std::vector<std::string> expected = {
        "[Error] Private key is not exists!", "[Error] Loading a private key falied",
        "[Error] Private key is not exists!",
        "[Error] Private key file fifo.key cannot be opened: not a regular file",
        "[Error] Loading a private key falied"};
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), expected);
    EXPECT_EQ(lines.back(), "[Error] Loading a private key falied");
}

// --- no prompt, whatever standard input is ----------------------------------------

TEST_F(KeyTest, NeverPromptsForAPassPhrase)
{
    ASSERT_EQ(m_generator.GenerateKey("enc.key", "right", 1024), 0);
    for (Input input : {Input::Closed, Input::DevNull, Input::Terminal}) {
        SCOPED_TRACE(static_cast<int>(input));
        const ChildOutcome outcome = RunInChild(input, [] {
            CCertReqGenerator generator;
            int failures = 0;
            if (generator.LoadPrivateKey("enc.key", "wrong") != nullptr)
                failures |= 1;
            if (generator.LoadPrivateKey("enc.key", "") != nullptr)
                failures |= 2;
            if (generator.GenerateKey("new.key", "", 1024) != -1)
                failures |= 4;
            if (generator.LoadPrivateKey("enc.key", "right") == nullptr)
                failures |= 8;
            return failures;
        });
        EXPECT_TRUE(outcome.finished) << "waited for a pass phrase";
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.terminal, "");
    }
}

} // namespace
