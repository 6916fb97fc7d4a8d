// The key files page: the enable and show states of the two answers and of a new or an
// existing key, the checks of both sides with their messages and focus, what the record
// receives, the file dialogs, the texts and the log.
#include "wizard_step1/PageTestSupport.h"

#include "support/ProcessSupport.h"
#include "support/ScopedEnv.h"
#include "support/Unprivileged.h"

#include "wizard/controls/HyperLink.h"
#include "wizard/pages/KeyInformationDlg.h"
#include "wizard/Text.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QLineEdit>
#include <sys/stat.h>

namespace {

using vantrel_test::LogTexts;
using vantrel_test::PageTest;

enum : int {
    kKeyPassword = 1019,
    kAcsKey = 1020,
    kKeyFile = 1021,
    kAcsCert = 1022,
    kAcsPassword = 1023,
    kBrowseKey = 1027,
    kBrowseCert = 1028,
    kBrowseAcsKey = 1029,
    kYes = 1065,
    kNo = 1066,
    kVerifyLabel = 1078,
    kVerify = 1079,
    kAcsNoPassword = 1092,
    kKeyNoPassword = 1093,
};

// The page's messages as the user reads them.
constexpr const char* kSelectKeyFile = "Select a private key file.";
constexpr const char* kSelectAcsCert = "Select ACS Publisher ID certificate";
constexpr const char* kSelectAcsKey = "Select ACS Publisher ID private key file";
constexpr const char* kAcsCertMissing = "The ACS Pub ID certificate file either does not exist "
                                        "or is open by another application.";
constexpr const char* kAcsKeyMissing = "The ACS Pub ID private key file either does not exist "
                                       "or is open by another application.";
constexpr const char* kEnterAcsPassword = "Enter ACS Pub ID private key password";
constexpr const char* kEnterKeyPassword = "Enter private key password:";
constexpr const char* kTooShort = "Enter a password of atleast 4 charactors long.";
constexpr const char* kMismatch =
    "Private key password does not match with verify password. Password and verify password "
    "must be the same for new private key file.";
constexpr const char* kKeyIsOutput =
    "The private key file cannot be the request file or its .cnf file.";
constexpr const char* kAcsCertIsOutput =
    "The ACS Pub ID certificate file cannot be the request file or its .cnf file.";
constexpr const char* kAcsKeyIsOutput =
    "The ACS Pub ID private key file cannot be the request file or its .cnf file.";
constexpr const char* kKeyFolderFailed = "The folder of the private key file cannot be created.";
constexpr const char* kKeyNotAFile =
    "The private key file is a folder or another item that is not a file.";
constexpr const char* kPathTooLong = "The file's path is too long.";
constexpr const char* kKeyFolderIsOutput = "The folder of the private key file cannot be the "
                                           "request file, its .cnf file or CsrContents.txt.";

class KeyInformationDlgTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        m_page = CreatePage<CKeyInformationDlg>();
        m_page->OnEnterPage();
        ShowFrame(m_page);
    }

    void Click(int id) { m_page->Item<QAbstractButton>(id)->click(); }
    void Set(int id, const std::string& text) { m_page->SetDlgItemText(id, text); }
    std::string Text(int id) const { return m_page->GetDlgItemText(id); }
    bool Enabled(int id) const { return m_page->IsWindowEnabled(id); }
    bool Visible(int id) const { return m_page->IsWindowVisible(id); }

    // The one message of the last check: its text, caption "Error", its style, and the focus.
    void ExpectRefused(const std::string& text, unsigned style, int focusId)
    {
        EXPECT_EQ(m_page->ValidatePage(), 0);
        ASSERT_NO_FATAL_FAILURE(ExpectOneMessage(text, "Error", style));
        EXPECT_TRUE(m_page->HasFocus(focusId)) << "focus expected on " << focusId;
        m_ui.Clear();
    }

    void ExpectValid()
    {
        EXPECT_EQ(m_page->ValidatePage(), 1);
        EXPECT_TRUE(m_ui.Messages().empty());
        m_ui.Clear();
    }

    // The "No" answer with a private key file name and its passwords.
    void OwnKey(const std::string& keyFile, const std::string& password,
                const std::string& verify = "")
    {
        Click(kNo);
        Set(kKeyFile, keyFile);
        Set(kKeyPassword, password);
        Set(kVerify, verify);
    }

    CKeyInformationDlg* m_page = nullptr;
};

struct ControlState {
    int id;
    bool enabled;
    bool visible;
};

void ExpectStates(const CKeyInformationDlg* page, std::initializer_list<ControlState> states)
{
    for (const ControlState& state : states) {
        EXPECT_EQ(page->IsWindowEnabled(state.id), state.enabled) << "enabled " << state.id;
        EXPECT_EQ(page->IsWindowVisible(state.id), state.visible) << "visible " << state.id;
    }
}

TEST_F(KeyInformationDlgTest, FirstEntryOffersTheAcsSideWithoutPassword)
{
    EXPECT_TRUE(m_record.HasAcsPubId());
    EXPECT_TRUE(m_page->IsDlgButtonChecked(kYes));
    EXPECT_FALSE(m_page->IsDlgButtonChecked(kNo));
    EXPECT_TRUE(m_page->IsDlgButtonChecked(kAcsNoPassword));
    EXPECT_FALSE(m_page->IsDlgButtonChecked(kKeyNoPassword));
    ExpectStates(m_page, {
                             {kAcsCert, true, true},
                             {kBrowseCert, true, true},
                             {kAcsKey, true, true},
                             {kBrowseAcsKey, true, true},
                             {kAcsNoPassword, true, true},
                             {kAcsPassword, false, true},
                             {kKeyFile, false, true},
                             {kBrowseKey, false, true},
                             {kKeyPassword, false, true},
                             {kVerifyLabel, true, false},
                             {kVerify, true, false},
                             {kKeyNoPassword, false, true}, // the empty key file: an existing key
                         });
    EXPECT_EQ(Text(kKeyNoPassword), "No password");
    // The private key's box stands on the row of the private key password.
    const QRect box = m_page->GetDlgItem(kKeyNoPassword)->geometry();
    const QRect password = m_page->GetDlgItem(kKeyPassword)->geometry();
    EXPECT_EQ(box.center().y(), password.center().y());
    EXPECT_GT(box.left(), password.right());
}

TEST_F(KeyInformationDlgTest, CreationAloneSetsTheAcsFlag)
{
    CRequestData record;
    CKeyInformationDlg page(&record, m_ssl.get(), m_app.get(), nullptr);
    page.Create(m_frame.get());
    EXPECT_TRUE(record.HasAcsPubId());
}

TEST_F(KeyInformationDlgTest, AnswersAndKeyFileSwitchTheRows)
{
    Click(kNo);
    EXPECT_FALSE(m_record.HasAcsPubId());
    ExpectStates(m_page, {
                             {kKeyFile, true, true},
                             {kBrowseKey, true, true},
                             {kKeyPassword, true, true},
                             {kKeyNoPassword, true, true},
                             {kAcsCert, false, true},
                             {kBrowseCert, false, true},
                             {kAcsKey, false, true},
                             {kBrowseAcsKey, false, true},
                             {kAcsPassword, false, true},
                             {kAcsNoPassword, false, true},
                         });

    // A name whose file does not exist: a new key, with the verify row.
    Set(kKeyFile, "mykey");
    EXPECT_TRUE(Visible(kVerifyLabel));
    EXPECT_TRUE(Visible(kVerify));
    EXPECT_TRUE(Enabled(kVerify));
    EXPECT_FALSE(Visible(kKeyNoPassword));
    EXPECT_FALSE(m_record.GetKeyExists());

    // The file appears; focus into the password re-tests it: an existing key.
    WriteBytes("mykey.key", "key bytes");
    m_page->SetFocus(kKeyPassword);
    EXPECT_FALSE(Visible(kVerify));
    EXPECT_TRUE(Visible(kKeyNoPassword));
    EXPECT_TRUE(m_record.GetKeyExists());

    // No password for the existing key disables the password, also across the answers.
    Click(kKeyNoPassword);
    EXPECT_FALSE(Enabled(kKeyPassword));
    Click(kYes);
    EXPECT_TRUE(m_record.HasAcsPubId());
    EXPECT_FALSE(Enabled(kKeyFile));
    EXPECT_FALSE(Enabled(kKeyNoPassword));
    EXPECT_TRUE(Enabled(kAcsCert));
    EXPECT_FALSE(Enabled(kAcsPassword)); // 1092 still checked
    Click(kAcsNoPassword);
    EXPECT_TRUE(Enabled(kAcsPassword));
    Click(kNo);
    EXPECT_FALSE(Enabled(kKeyPassword));
    Click(kKeyNoPassword);
    EXPECT_TRUE(Enabled(kKeyPassword));

    // Clearing the name gives the existing-key rows.
    Set(kKeyFile, "fresh");
    EXPECT_TRUE(Visible(kVerify));
    Set(kKeyFile, "");
    EXPECT_FALSE(Visible(kVerify));
    EXPECT_TRUE(Visible(kKeyNoPassword));
}

TEST_F(KeyInformationDlgTest, ExistingButEmptyKeyFileIsANewKey)
{
    WriteBytes("empty.key", "");
    OwnKey("empty", "abcd");
    EXPECT_TRUE(Visible(kVerify));
    EXPECT_FALSE(Visible(kKeyNoPassword));
    EXPECT_FALSE(m_record.GetKeyExists());
    ExpectRefused(kMismatch, MB_OK | MB_ICONEXCLAMATION, kVerify);
    Set(kVerify, "abcd");
    ExpectValid();
}

// A key file with bytes that the user may not read is still a key: the page asks for its one
// password, as Finish loads it (and fails) rather than making a new key over it.
TEST_F(KeyInformationDlgTest, KeyTheUserMayNotReadIsAnExistingKey)
{
    VANTREL_RUN_UNPRIVILEGED();
    WriteBytes("locked.key", "key bytes");
    ASSERT_EQ(chmod("locked.key", 0200), 0);
    OwnKey("locked", "abcd");
    EXPECT_FALSE(Visible(kVerify));
    EXPECT_TRUE(Visible(kKeyNoPassword));
    EXPECT_TRUE(m_record.GetKeyExists());
    ExpectValid();
}

TEST_F(KeyInformationDlgTest, OwnKeyChecksInOrder)
{
    WriteBytes("mykey.key", "key bytes");
    WriteBytes("file", "a regular file");
    struct Case {
        const char* keyFile;
        const char* password;
        const char* verify;
        bool noPassword;
        const char* message; // nullptr: valid
        unsigned style;
        int focus;
    };
    const unsigned warning = MB_OK | MB_ICONEXCLAMATION;
    const Case cases[] = {
        {"", "abcd", "abcd", false, kSelectKeyFile, MB_OK, kKeyFile},
        {"   ", "abcd", "abcd", false, kSelectKeyFile, MB_OK, kKeyFile},
        {".key", "abcd", "abcd", false, kSelectKeyFile, MB_OK, kKeyFile},
        {"", "ab", "cd", false, kSelectKeyFile, MB_OK, kKeyFile}, // the name comes first
        {"newkey", "abc", "abc", false, kTooShort, warning, kKeyPassword},
        {"newkey", "", "", false, kTooShort, warning, kKeyPassword},
        {"newkey", "abc", "abd", false, kTooShort, warning, kKeyPassword}, // short before equal
        {"newkey", "abcd", "abcD", false, kMismatch, warning, kVerify},
        {"newkey", "abcd", "abcd", false, nullptr, 0, 0},
        {"newkey.", "abcd", "abcd", false, nullptr, 0, 0}, // its only dot is its last character
        {"file/k", "abcd", "abcd", false, kKeyFolderFailed, MB_OK, kKeyFile},
        {"file/k", "abc", "abd", false, kTooShort, warning, kKeyPassword}, // the folder comes last
        {"mykey", "", "", false, kEnterKeyPassword, warning, kKeyPassword},
        {"mykey", "", "", true, nullptr, 0, 0},
        {"mykey", "pw", "", false, nullptr, 0, 0}, // an existing key takes any password
        {" mykey ", "pw", "", false, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyFile) + "|" + c.password + "|" + c.verify);
        OwnKey(c.keyFile, c.password, c.verify);
        m_page->CheckDlgButton(kKeyNoPassword, c.noPassword);
        if (c.message == nullptr)
            ExpectValid();
        else
            ExpectRefused(c.message, c.style, c.focus);
    }
    // The ACS side is not looked at with "No", and nothing reached the record.
    EXPECT_STREQ(m_record.GetKeyFile(), "");
    EXPECT_STREQ(m_record.GetKeyPassword(), "");
}

TEST_F(KeyInformationDlgTest, KeyFileThatVanishedAsksForTheVerifyPassword)
{
    WriteBytes("mykey.key", "key bytes");
    OwnKey("mykey", "abcd");
    EXPECT_FALSE(Visible(kVerify));
    std::filesystem::remove("mykey.key");
    ExpectRefused(kMismatch, MB_OK | MB_ICONEXCLAMATION, kVerify);
    EXPECT_TRUE(Visible(kVerify));
}

TEST_F(KeyInformationDlgTest, AcsChecksInOrder)
{
    WriteBytes("cert.pem", "certificate bytes");
    WriteBytes("acs.key", "key bytes");
    WriteBytes("other", "not a key name");
    // Open for reading, but no certificate or key: a folder, and a FIFO that must not block.
    std::filesystem::create_directory("folder.pem");
    std::filesystem::create_directory("folder.key");
    ASSERT_EQ(mkfifo("fifo.pem", 0600), 0);
    ASSERT_EQ(mkfifo("fifo.key", 0600), 0);
    const vantrel_test::Deadline deadline;
    struct Case {
        const char* certificate;
        const char* key;
        bool noPassword;
        const char* password;
        const char* message; // nullptr: valid
        int focus;
    };
    const Case cases[] = {
        {"", "acs", true, "", kSelectAcsCert, kAcsCert},
        {"", "", false, "", kSelectAcsCert, kAcsCert}, // the certificate comes first
        {".pem", "acs", true, "", kSelectAcsCert, kAcsCert},
        {"missing.pem", "acs", true, "", kAcsCertMissing, kAcsCert},
        {"missing.pem", "", false, "", kAcsCertMissing, kAcsCert},
        {"folder.pem", "acs", true, "", kAcsCertMissing, kAcsCert},
        {"fifo.pem", "acs", true, "", kAcsCertMissing, kAcsCert},
        {" cert.pem ", "", true, "", kSelectAcsKey, kAcsKey},
        {"cert.pem", ".key", true, "", kSelectAcsKey, kAcsKey},
        {"cert.pem", "other", true, "", kAcsKeyMissing, kAcsKey},  // tested as other.key
        {"cert.pem", "other", false, "", kAcsKeyMissing, kAcsKey}, // before the password
        {"cert.pem", "folder", true, "", kAcsKeyMissing, kAcsKey},
        {"cert.pem", "fifo.key", true, "", kAcsKeyMissing, kAcsKey},
        {"cert.pem", "acs", true, "", nullptr, 0},
        {"cert.pem", " acs.key ", true, "", nullptr, 0},
        {"cert.pem", "acs", false, "", kEnterAcsPassword, kAcsPassword},
        {"cert.pem", "acs", false, "secret", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.certificate) + "|" + c.key);
        Set(kAcsCert, c.certificate);
        Set(kAcsKey, c.key);
        m_page->CheckDlgButton(kAcsNoPassword, c.noPassword);
        m_page->OnAcsNoPassword();
        Set(kAcsPassword, c.password);
        if (c.message == nullptr)
            ExpectValid();
        else
            ExpectRefused(c.message, MB_OK, c.focus);
    }
}

// Files that the user may not read are missing to the page, as its messages say.
TEST_F(KeyInformationDlgTest, UnreadableCertificateOrKeyIsMissing)
{
    VANTREL_RUN_UNPRIVILEGED();
    WriteBytes("cert.pem", "certificate bytes");
    WriteBytes("acs.key", "key bytes");
    Set(kAcsCert, "cert.pem");
    Set(kAcsKey, "acs");
    ASSERT_EQ(chmod("cert.pem", 0), 0);
    ExpectRefused(kAcsCertMissing, MB_OK, kAcsCert);
    ASSERT_EQ(chmod("cert.pem", 0644), 0);
    ASSERT_EQ(chmod("acs.key", 0), 0);
    ExpectRefused(kAcsKeyMissing, MB_OK, kAcsKey);
    ASSERT_EQ(chmod("acs.key", 0644), 0);
    ExpectValid();
}

// Without a known working directory a relative name cannot be stored as an absolute one:
// each field refuses it with its own message, while an absolute name still passes.
TEST_F(KeyInformationDlgTest, RelativeNamesWithoutAWorkingDirectory)
{
    const std::string here = Cwd();
    WriteBytes("cert.pem", "certificate bytes");
    WriteBytes("acs.key", "key bytes");
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    std::filesystem::remove(Dir() / "gone");

    Set(kAcsCert, "cert.pem");
    Set(kAcsKey, here + "/acs");
    ExpectRefused(kSelectAcsCert, MB_OK, kAcsCert);
    Set(kAcsCert, here + "/cert.pem");
    Set(kAcsKey, "acs");
    ExpectRefused(kSelectAcsKey, MB_OK, kAcsKey);
    Set(kAcsKey, here + "/acs");
    ExpectValid();
    OwnKey("new", "abcd", "abcd");
    ExpectRefused(kSelectKeyFile, MB_OK, kKeyFile);
    OwnKey(here + "/new", "abcd", "abcd");
    ExpectValid();
    EXPECT_FALSE(std::filesystem::exists("/new.key"));
}

TEST_F(KeyInformationDlgTest, OutputFilesOfStepOneAreNeverKeyOrCertificateFiles)
{
    // A folder holding ".key" lets a name keep its ".csr" or ".cnf" ending.
    std::filesystem::create_directory("x.key.d");
    m_record.SetCsrPath((Cwd() + "/x.key.d/out.csr").c_str());
    m_record.SetCnfPath((Cwd() + "/x.key.d/out.cnf").c_str());
    WriteBytes("x.key.d/out.csr", "an earlier request");
    WriteBytes("x.key.d/out.cnf", "an earlier configuration");
    WriteBytes("acs.key", "key bytes");

    Set(kAcsCert, "./x.key.d/../x.key.d/out.csr");
    Set(kAcsKey, "acs");
    ExpectRefused(kAcsCertIsOutput, MB_OK, kAcsCert);
    Set(kAcsCert, "acs.key");
    Set(kAcsKey, Cwd() + "/x.key.d/out.cnf");
    ExpectRefused(kAcsKeyIsOutput, MB_OK, kAcsKey);

    OwnKey("x.key.d/out.csr", "abcd", "abcd");
    ExpectRefused(kKeyIsOutput, MB_OK, kKeyFile);
    OwnKey("x.key.d/out.cnf", "pw");
    ExpectRefused(kKeyIsOutput, MB_OK, kKeyFile);
    // Also through the home folder, before any password check.
    const vantrel_test::ScopedEnv home("HOME", Cwd().c_str());
    OwnKey("~/x.key.d/out.csr", "ab", "cd");
    ExpectRefused(kKeyIsOutput, MB_OK, kKeyFile);
    EXPECT_EQ(ReadBytes("x.key.d/out.csr"), "an earlier request");
}

// The request "req/out" is written as req/out.csr, req/out.cnf and req/CsrContents.txt: a key
// folder of one of those names would stand where Finish writes, so the name is refused before
// any password is looked at or any folder made.
class KeyFolderOfStepOneOutputTest : public KeyInformationDlgTest {
protected:
    void SetUp() override
    {
        KeyInformationDlgTest::SetUp();
        std::filesystem::create_directory("req");
        m_record.SetCsrPath((Cwd() + "/req/out.csr").c_str());
        m_record.SetCnfPath((Cwd() + "/req/out.cnf").c_str());
    }

    static void ExpectNoOutputFolders()
    {
        for (const char* output : {"req/out.csr", "req/out.cnf", "req/CsrContents.txt"})
            EXPECT_FALSE(std::filesystem::exists(output)) << output;
    }
};

TEST_F(KeyFolderOfStepOneOutputTest, NextRefusesTheKeyNameBeforeMakingAFolder)
{
    const vantrel_test::ScopedEnv home("HOME", Cwd().c_str());
    std::filesystem::create_directory("sub");
    std::filesystem::create_directory_symlink("req", "to-req");
    for (const char* name : {
             "req/out.csr/dev.key",
             "req/out.cnf/dev.key",
             "req/CsrContents.txt/dev.key",
             "req/out.csr/a/dev.key",  // a deeper key
             "req/out.csr /dev.key",   // the blank goes when the folder is made
             "req/out.csr/../dev.key", // the folder is made before ".." leaves it
             "sub/../req/out.csr/dev",
             "to-req/out.cnf/dev",
             "~/req/CsrContents.txt/dev",
         }) {
        SCOPED_TRACE(name);
        OwnKey(name, "ab", "cd");
        ExpectRefused(kKeyFolderIsOutput, MB_OK, kKeyFile);
        OwnKey(name, "abcd", "abcd");
        ExpectRefused(kKeyFolderIsOutput, MB_OK, kKeyFile);
        ExpectNoOutputFolders();
    }
    // Names beside the outputs, and CsrContents.txt away from the request, are key folders.
    for (const char* name : {"req/out.csr.d/dev", "req/out/dev", "CsrContents.txt/dev"}) {
        SCOPED_TRACE(name);
        OwnKey(name, "abcd", "abcd");
        ExpectValid();
    }
    EXPECT_TRUE(std::filesystem::is_directory("CsrContents.txt"));
    ExpectNoOutputFolders();
}

// A key that already lies in such a folder is refused as well: that folder keeps Finish from
// writing the output.
TEST_F(KeyFolderOfStepOneOutputTest, ExistingKeyInAnOutputFolderIsRefused)
{
    std::filesystem::create_directory("req/out.cnf");
    WriteBytes("req/out.cnf/old.key", "key bytes");
    OwnKey("req/out.cnf/old", "pw");
    EXPECT_TRUE(m_record.GetKeyExists());
    ExpectRefused(kKeyFolderIsOutput, MB_OK, kKeyFile);
}

// Back, and Next with an ACS Publisher ID, store every field unchecked: such a name is stored
// absolute, and its folders are not made.
TEST_F(KeyFolderOfStepOneOutputTest, SavesWithoutCheckingMakeNoOutputFolder)
{
    Set(kKeyFile, "req/out.csr/k");
    Set(kAcsCert, "req/out.cnf/c.pem");
    Set(kAcsKey, "req/CsrContents.txt/a");
    m_page->SaveToRequestData();
    EXPECT_EQ(m_record.GetKeyFile(), Cwd() + "/req/out.csr/k.key");
    EXPECT_EQ(m_record.GetAcsCertFile(), Cwd() + "/req/out.cnf/c.pem");
    EXPECT_EQ(m_record.GetAcsKeyFile(), Cwd() + "/req/CsrContents.txt/a.key");
    ExpectNoOutputFolders();

    WriteBytes("cert.pem", "certificate bytes");
    WriteBytes("acs.key", "key bytes");
    Set(kAcsCert, "cert.pem");
    Set(kAcsKey, "acs");
    Set(kKeyFile, "req/out.csr/a/k");
    ASSERT_TRUE(Next(m_page));
    EXPECT_EQ(m_record.GetKeyFile(), Cwd() + "/req/out.csr/a/k.key");
    ExpectNoOutputFolders();
}

// A folder, FIFO or device is neither a key to load nor a place where Finish can save a new
// key: the name is refused before anything is asked or written.
TEST_F(KeyInformationDlgTest, NewKeyNamedLikeAFolderFifoOrDeviceIsRefused)
{
    std::filesystem::create_directory("folder.key");
    ASSERT_EQ(mkfifo("fifo.key", 0600), 0);
    std::filesystem::create_symlink("folder.key", "to-folder.key");
    std::filesystem::create_symlink("/dev/null", "device.key");
    const vantrel_test::Deadline deadline;
    for (const char* name : {"folder", "folder.key", "fifo", "to-folder", "device"}) {
        SCOPED_TRACE(name);
        OwnKey(name, "ab", "cd"); // the name comes before the passwords
        ExpectRefused(kKeyNotAFile, MB_OK, kKeyFile);
        OwnKey(name, "abcd", "abcd");
        ExpectRefused(kKeyNotAFile, MB_OK, kKeyFile);
        EXPECT_FALSE(m_record.GetKeyExists());
    }
    EXPECT_TRUE(std::filesystem::is_empty("folder.key"));
    EXPECT_TRUE(std::filesystem::is_fifo("fifo.key"));
    EXPECT_STREQ(m_record.GetKeyFile(), "");

    // A link to nowhere yet is a place for a new key.
    std::filesystem::create_symlink("nowhere.key", "dangling.key");
    OwnKey("dangling", "abcd", "abcd");
    ExpectValid();
}

// The record holds 1023 characters a name: a field whose name grows past that (through the
// working folder, the home folder or ".key") is refused with the focus on it.
TEST_F(KeyInformationDlgTest, PathsOverTheRecordsSizeAreRefused)
{
    const vantrel_test::ScopedEnv home("HOME", Cwd().c_str());
    WriteBytes("cert.pem", "certificate bytes");
    WriteBytes("acs.key", "key bytes");
    const std::string fits(1023 - Cwd().size() - 1 - 4, 'k'); // plus "/" and ".key"
    const std::string overLong = "~/" + std::string(1020, 'n');

    OwnKey(overLong, "abcd", "abcd");
    ExpectRefused(kPathTooLong, MB_OK, kKeyFile);
    OwnKey(fits + "k", "abcd", "abcd");
    ExpectRefused(kPathTooLong, MB_OK, kKeyFile);
    OwnKey(fits, "abcd", "abcd");
    ExpectValid(); // a name of exactly the record's size

    Click(kYes);
    Set(kAcsCert, overLong);
    Set(kAcsKey, "acs");
    ExpectRefused(kPathTooLong, MB_OK, kAcsCert);
    Set(kAcsCert, "cert.pem");
    Set(kAcsKey, overLong);
    ExpectRefused(kPathTooLong, MB_OK, kAcsKey);
}

// "~/" is the home folder in all three names, tested, stored and made there on Next and on
// Back; no folder named "~" appears in the working folder.
TEST_F(KeyInformationDlgTest, LeadingTildeIsTheHomeFolderInEveryName)
{
    // The home folder lies beside the working directory, so no "~" folder can hide in it.
    const std::string home = Cwd() + "/home";
    std::filesystem::create_directories(home + "/certs");
    std::filesystem::create_directories(home + "/keys");
    WriteBytes(home + "/certs/acs.pem", "certificate bytes");
    WriteBytes(home + "/keys/acs.key", "key bytes");
    WriteBytes(home + "/keys/own.key", "key bytes");
    const vantrel_test::ScopedEnv homeVariable("HOME", home.c_str());

    // Next with an ACS Publisher ID: both files are found in the home folder.
    Set(kAcsCert, " ~/certs/acs.pem");
    Set(kAcsKey, "~/keys/acs");
    Set(kKeyFile, "~/unchosen/k");
    ASSERT_TRUE(Next(m_page));
    EXPECT_EQ(m_record.GetAcsCertFile(), home + "/certs/acs.pem");
    EXPECT_EQ(m_record.GetAcsKeyFile(), home + "/keys/acs.key");
    EXPECT_EQ(m_record.GetKeyFile(), home + "/unchosen/k.key");
    EXPECT_EQ(Text(kAcsKey), "~/keys/acs.key"); // the field keeps the typed form

    // An existing own key in the home folder: no verify password, and its password is kept.
    OwnKey("~/keys/own", "pw");
    EXPECT_FALSE(Visible(kVerify));
    EXPECT_TRUE(m_record.GetKeyExists());
    ASSERT_TRUE(Next(m_page));
    EXPECT_EQ(m_record.GetKeyFile(), home + "/keys/own.key");
    EXPECT_STREQ(m_record.GetKeyPassword(), "pw");

    // A new own key: its folder is made in the home folder.
    OwnKey("~/new/mine", "abcd", "abcd");
    EXPECT_TRUE(Visible(kVerify));
    ASSERT_TRUE(Next(m_page));
    EXPECT_TRUE(std::filesystem::is_directory(home + "/new"));
    EXPECT_EQ(m_record.GetKeyFile(), home + "/new/mine.key");

    // Back stores all three unchecked and makes their folders in the home folder too.
    Set(kKeyFile, "~/back/k");
    Set(kAcsCert, "~/back-cert/c.pem");
    Set(kAcsKey, "~/back-acs/a");
    m_page->SaveToRequestData();
    EXPECT_EQ(m_record.GetKeyFile(), home + "/back/k.key");
    EXPECT_EQ(m_record.GetAcsCertFile(), home + "/back-cert/c.pem");
    EXPECT_EQ(m_record.GetAcsKeyFile(), home + "/back-acs/a.key");
    for (const char* folder : {"/back", "/back-cert", "/back-acs"})
        EXPECT_TRUE(std::filesystem::is_directory(home + folder)) << folder;

    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_FALSE(std::filesystem::exists("~"));
}

struct SavedName {
    const char* typed;
    const char* shown;  // the field after the save
    const char* stored; // relative to the working directory
};

TEST_F(KeyInformationDlgTest, KeyNamesGetDotKeyAndAnAbsoluteFolder)
{
    const SavedName cases[] = {
        {"mykey", "mykey.key", "mykey.key"},
        {" mykey ", "mykey.key", "mykey.key"},
        {"x.pem", "x.pem.key", "x.pem.key"},
        {"MY.KEY", "MY.KEY.key", "MY.KEY.key"},
        {"a.keys", "a.keys", "a.keys"},
        {"keys.key.d/k", "keys.key.d/k", "keys.key.d/k"},
        {"new/dir/k", "new/dir/k.key", "new/dir/k.key"},
    };
    for (const SavedName& c : cases) {
        SCOPED_TRACE(c.typed);
        Set(kKeyFile, c.typed);
        Set(kAcsKey, c.typed);
        Set(kAcsCert, c.typed);
        m_page->SaveToRequestData();
        EXPECT_EQ(Text(kKeyFile), c.shown);
        EXPECT_EQ(Text(kAcsKey), c.shown);
        EXPECT_EQ(m_record.GetKeyFile(), Cwd() + "/" + c.stored);
        EXPECT_EQ(m_record.GetAcsKeyFile(), Cwd() + "/" + c.stored);
        // A certificate gets no extension.
        EXPECT_EQ(m_record.GetAcsCertFile(), Cwd() + "/" + TrimWhite(c.typed));
    }
    EXPECT_TRUE(std::filesystem::is_directory("new/dir"));
}

TEST_F(KeyInformationDlgTest, BackSavesWithoutCheckingAndNeverMovesAFileToTheRoot)
{
    WriteBytes("file", "a regular file");
    Set(kKeyFile, "made/on/back/k");
    Set(kAcsKey, "file/acs");
    m_page->SaveToRequestData();
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_TRUE(std::filesystem::is_directory("made/on/back"));
    EXPECT_EQ(m_record.GetKeyFile(), Cwd() + "/made/on/back/k.key");
    EXPECT_EQ(m_record.GetAcsKeyFile(), Cwd() + "/file/acs.key");
    EXPECT_STREQ(m_record.GetAcsCertFile(), "");
}

TEST_F(KeyInformationDlgTest, PasswordsReachTheRecordOnlyWhenTheyCount)
{
    WriteBytes("mykey.key", "key bytes");
    struct Case {
        const char* keyFile;
        const char* password;
        const char* verify;
        bool keyNoPassword;
        const char* storedPassword;
    };
    const Case cases[] = {
        {"newkey", "abcd", "abcd", false, "abcd"},
        {"newkey", "abcd", "abce", false, ""},    // Back with a mismatch
        {"newkey", "abcd", "abcd", true, "abcd"}, // the hidden box does not count
        {"mykey", "pw", "", false, "pw"},
        {"mykey", "pw", "", true, ""},
        {"", "pw", "pw", false, "pw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyFile) + "|" + c.password);
        OwnKey(c.keyFile, c.password, c.verify);
        m_page->CheckDlgButton(kKeyNoPassword, c.keyNoPassword);
        m_page->SaveToRequestData();
        EXPECT_STREQ(m_record.GetKeyPassword(), c.storedPassword);
    }

    Set(kAcsPassword, "acs secret");
    m_page->CheckDlgButton(kAcsNoPassword, true);
    m_page->SaveToRequestData();
    EXPECT_STREQ(m_record.GetAcsKeyPassword(), "");
    m_page->CheckDlgButton(kAcsNoPassword, false);
    m_page->SaveToRequestData();
    EXPECT_STREQ(m_record.GetAcsKeyPassword(), "acs secret");
}

TEST_F(KeyInformationDlgTest, NextStoresBothSidesAndReentryShowsThem)
{
    WriteBytes("cert.pem", "certificate bytes");
    WriteBytes("acs.key", "key bytes");
    Set(kAcsCert, "cert.pem");
    Set(kAcsKey, "acs");
    Click(kAcsNoPassword);
    Set(kAcsPassword, "acs secret");
    Set(kKeyFile, "own"); // the side not chosen is stored as it stands
    ASSERT_TRUE(Next(m_page));
    EXPECT_EQ(m_record.GetAcsCertFile(), Cwd() + "/cert.pem");
    EXPECT_EQ(m_record.GetAcsKeyFile(), Cwd() + "/acs.key");
    EXPECT_STREQ(m_record.GetAcsKeyPassword(), "acs secret");
    EXPECT_EQ(m_record.GetKeyFile(), Cwd() + "/own.key");

    Click(kNo);
    Set(kKeyFile, "own");
    Set(kKeyPassword, "abcd");
    Set(kVerify, "abcd");
    ASSERT_TRUE(Next(m_page));
    Set(kKeyPassword, "");
    Set(kAcsPassword, "");
    m_page->OnEnterPage();
    EXPECT_EQ(Text(kKeyFile), Cwd() + "/own.key");
    EXPECT_EQ(Text(kKeyPassword), "abcd");
    EXPECT_EQ(Text(kAcsCert), Cwd() + "/cert.pem");
    EXPECT_EQ(Text(kAcsKey), Cwd() + "/acs.key");
    EXPECT_EQ(Text(kAcsPassword), "acs secret");
    EXPECT_EQ(Text(kVerify), "abcd"); // kept by the page, never filled from the record
    EXPECT_TRUE(Visible(kVerify));
}

TEST_F(KeyInformationDlgTest, FileDialogsOfTheThreeFields)
{
    struct Case {
        int button;
        int field;
        const char* extension;
        const char* initialName;
        const char* filter;
    };
    const char* keyFilter = "Private Key File (*.key)|*.key|All Files (*.*)|*.*||";
    const Case cases[] = {
        {kBrowseKey, kKeyFile, "key", "*.key", keyFilter},
        {kBrowseCert, kAcsCert, "ACS Pub ID", "",
         "ACS Pub ID File (*.cer;*.der;*.pem)|*.cer;*.der;*.pem| All Files (*.*)|*.*||"},
        {kBrowseAcsKey, kAcsKey, "key", "*.key", keyFilter},
    };
    Click(kNo);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        m_page->EnableWindow(c.button, true);
        m_ui.Clear();
        Set(c.field, "before");
        m_ui.ChooseFile("/chosen/file");
        Click(c.button);
        ASSERT_EQ(m_ui.FileDialogs().size(), 1u);
        EXPECT_EQ(m_ui.FileDialogs()[0].defaultExtension, c.extension);
        EXPECT_EQ(m_ui.FileDialogs()[0].initialName, c.initialName);
        EXPECT_EQ(m_ui.FileDialogs()[0].filter, c.filter);
        EXPECT_EQ(m_ui.FileDialogs()[0].flags, 0x0Eu);
        EXPECT_EQ(Text(c.field), "/chosen/file");
        m_ui.CancelFileDialog();
        Click(c.button);
        EXPECT_EQ(Text(c.field), "/chosen/file");
    }
}

TEST_F(KeyInformationDlgTest, TextsAndLinks)
{
    const std::pair<int, const char*> labels[] = {
        {1047, "Private key file:"},
        {1049, "Private key file password:"},
        {1078, "Verify password:"},
        {1048, "ACS Pub ID:"},
        {1050, "ACS private key file:"},
        {1067, " ACS Pub ID available:"},
        {1065, "Yes"},
        {1066, "No"},
        {1051, "ACS private key password:"},
        {1092, "No password"},
        {1012, "Step 2: Key File Information"},
    };
    for (const auto& [id, text] : labels)
        EXPECT_EQ(Text(id), text) << id;
    EXPECT_EQ(Text(1061),
              "Specify the name and location where your ACS Publisher ID and the associated "
              "private key file are stored. If you do not have an ACS Publisher ID, select the "
              "\xE2\x80\x98No\xE2\x80\x99 ACS Publisher ID check-box and enter a previously "
              "generated private key for a different .csr file. In both cases enter the password "
              "if key is protected. Otherwise, if a private key is not available, leave the "
              "\xE2\x80\x98No\xE2\x80\x99 ACS Publisher ID box checked and enter a name and a "
              "password of at least four characters long to create a new private key file.");
    // The note leaves blank room for the two links.
    EXPECT_EQ(Text(1062),
              "Authenticated Content Signing (ACS) IDs are provided by Verisign" +
                  std::string(45, ' ') +
                  "to registered Independent Software Vendors (ISVs). If you own one of these, "
                  "you can obtain a Orvanta Developer Certificate for multiple phone IMEIs at "
                  "once. If you do not have one of these, further details are available from" +
                  std::string(59, ' ') +
                  ". However, you can still obtain a Orvanta Developer Certificate for a single "
                  "IMEI without an ACS Pub ID. ");

    auto* text = m_page->Item<QPlainTextEdit>(1062);
    for (const auto& [id, address] : {std::pair{1073, "https://www.verisign.com"},
                                      std::pair{1075, "https://www.orvantasigned.com"}}) {
        auto* link = m_page->Item<CHyperLink>(id);
        EXPECT_EQ(Text(id), address);
        EXPECT_TRUE(vantrel_test::LinkLiesOverBlankRoom(text, link)) << id;
    }
    const QRect ca = m_page->GetDlgItem(1073)->geometry();
    const QRect portal = m_page->GetDlgItem(1075)->geometry();
    EXPECT_FALSE(ca.intersects(portal));
}

TEST_F(KeyInformationDlgTest, LogLines)
{
    Click(kNo);
    OwnKey("newkey", "abcd", "abcd");
    ASSERT_TRUE(Next(m_page));
    const std::vector<std::string> expected = {"Entering Key Information Dialog..",
                                               "Key infomation dialog data is saved",
                                               "Exiting Key Information Dialog.."};
    EXPECT_EQ(LogTexts(), expected);

    CKeyInformationDlg orphan(nullptr, m_ssl.get(), m_app.get(), nullptr);
    orphan.Create(m_frame.get());
    EXPECT_EQ(orphan.SaveToRequestData(), 1);
    EXPECT_EQ(LogTexts().back(), "Key infomation dialog data is NOT saved");
}

TEST_F(KeyInformationDlgTest, Screenshots)
{
    // The title, help text and question with its answers, then the fields of an own new key.
    constexpr int kGroup = 1012, kHelp = 1061, kQuestion = 1067;
    Screenshot(
        m_page, "step2-acs",
        {kGroup, kHelp, kQuestion, kYes, kNo, 1048, kBrowseCert, vantrel_test::kStepPicture});
    OwnKey("newkey", "abcd", "abcd");
    Screenshot(m_page, "step2-new-key",
               {kGroup, kQuestion, kNo, 1047, kKeyFile, kBrowseKey, 1049, kKeyPassword,
                kVerifyLabel, kVerify, vantrel_test::kStepPicture});
}

} // namespace
