// The confirmation page: the ".cnf", the summary, and the Finish driver with its outcomes.
#include "support/CapabilityBits.h"
#include "support/DamagedKey.h"
#include "support/NameHook.h"
#include "support/ProcessSupport.h"
#include "support/ReadFault.h"
#include "support/SyscallFaults.h"
#include "support/Unprivileged.h"
#include "wizard_step5/Step5Support.h"

#include "core/AcsCertificate.h"
#include "core/AppLog.h"
#include "core/AppStore.h"
#include "core/ConfigObject.h"
#include "core/RequestData.h"
#include "core/SettingsNames.h"
#include "core/SslStore.h"
#include "resources/StringTable.h"
#include "wizard/pages/ConfirmDlg.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The next open of this path fails with EIO (the test program is linked with --wrap=open and
// --wrap=__open_2, the checked open that _FORTIFY_SOURCE makes of a call without a mode).
std::string g_failNextOpenOf;

// Whether this open is the one to fail; it fails only once.
bool FailsNow(const char* path)
{
    // The armed path must match the path argument byte for byte. The same file reached through
    // another spelling, such as a relative path or a symbolic link, opens normally.
    if (g_failNextOpenOf.empty() || path == nullptr || g_failNextOpenOf != path)
        return false;
    // Clearing the armed path before returning makes the failure happen once. The retry that
    // follows opens the file for real. A test can also read an empty `g_failNextOpenOf` as proof
    // that the open was attempted.
    g_failNextOpenOf.clear();
    // Setting `errno` lets the code under test report the reason through the usual error text. For
    // EIO that text is "Input/output error", as the key test further down expects.
    errno = EIO;
    return true;
}

} // namespace

// With `--wrap=open`, the linker binds calls to `open` to `__wrap_open` and binds this name to the
// library's own `open`.
extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __wrap_open(const char* path, int flags, ...)
{
    // The mode is read from the variadic arguments only when the flags say the caller passed one.
    // Reading a variadic argument that was never passed is undefined behaviour.
    mode_t mode = 0;
    // On Linux, `O_TMPFILE` is made of several bits, one of them `O_DIRECTORY`. Testing for the
    // whole mask keeps a plain directory open from being treated as one that carries a mode.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    // The mode goes to the real `open` in every case. When neither a creation flag nor `O_TMPFILE`
    // is set it is 0, and `open` does not look at it.
    return FailsNow(path) ? -1 : __real_open(path, flags, mode);
}

// `__open_2` takes no mode argument, so this wrapper forwards only the path and the flags.
extern "C" int __real___open_2(const char* path, int flags);
// Both wrappers consult the same one-shot check. The failure lands on whichever form of open
// reaches the armed path first.
extern "C" int __wrap___open_2(const char* path, int flags)
{
    // This applies the same rule as `__wrap_open`: fail once with EIO for the armed path,
    // otherwise call the real function.
    return FailsNow(path) ? -1 : __real___open_2(path, flags);
}

namespace {

using step5_test::Contains;
using vantrel_test::Bits;
using vantrel_test::FakeUi;
using vantrel_test::LogTexts;

// These are the entry keys that the summary and the ".cnf" read for the IMEI list and the
// capability bits. The same keys are used in both the "[extensions_text]" and "[extend]" sections.
constexpr const char* kImeiKey = oids::kImeiList;
constexpr const char* kCapsKey = oids::kCapabilities;
// The tests later search every file in the folder and the result text for this phrase. They expect
// to find it only inside the key's encryption.
constexpr const char* kPassPhrase = "S3cret-Phrase";
// This pass phrase protects the ACS key written by `WriteAcsIdentity`. It is checked for leaks the
// same way as the own key's phrase.
constexpr const char* kAcsPassPhrase = "Acs-Phrase-77";
// This IMEI has 15 digits. It appears in the summary, in the ".cnf" with a "DER::" prefix, and
// DER-encoded inside the made request.
constexpr const char* kImei = "123456789012345";
// Finish's failures as the user reads them.
constexpr const char* kRequestProblems =
    "Sorry, there were problems processing your Orvanta Developer Certificate Request file";
// On the ACS road, Finish shows this text when the certificate cannot be read or does not match
// its key. The checkbox stays enabled in those cases.
constexpr const char* kAcsFailed =
    "Failed to use the ACS Pub ID to file the certificate request. Check if the ACS is valid and "
    "if it exists or open by another application.";
// Finish shows this text when the printed request cannot be reopened or cannot be read whole.
constexpr const char* kContentsNotFound = "Sorry, Certificate contents file not found!!";

// The page's texts on entry and after a made request.
constexpr const char* kStep5Title = "Step 5: Confirm Orvanta Developer Request Details";
// The page shows this text from creation until a Finish succeeds.
constexpr const char* kReadyInfo =
    "The wizard is now ready to create your Orvanta Developer Certificate Request (.csr) file. "
    "You can cancel this process by clicking the \"Exit\" button. Below is a summary of "
    "information you have supplied so far. To view the .csr file which is generated, select the "
    "check box below. Press Finish to proceed with the creation of your .csr file.";
// This text appears twice after a successful Finish: in the result area and in the single success
// message box.
constexpr const char* kCreated =
    "Your Developer Certificate Request (.csr) has been successfully created! Please proceed to "
    "www.orvantasigned.com to request the Developer Certificate.";
// The blank room is where the portal's link lies.
const std::string kCreatedInfo =
    "Your Developer Certificate Request file has been created successfully. The contents of "
    "this file are listed below. You can now submit this file through the" +
    std::string(103, ' ') + "portal to receive your Developer Certificate.";

// True when the request at `csrPath` carries the public key of the key file.
bool CarriesKeyOf(const std::string& csrPath, const std::string& keyPath,
                  const std::string& passPhrase)
{
    // `Run` returns the exit status and the output of the command. Here the output is the PEM
    // public key derived from the encrypted private key.
    const auto key = step5_test::Run("openssl pkey -in " + step5_test::Quoted(keyPath) +
                                     " -passin pass:" + passPhrase + " -pubout");
    // A failed openssl run counts as "does not carry", whatever the request holds.
    return key.first == 0 && step5_test::RequestPublicKey(csrPath) == key.second;
}

// The page with the reopening of the contents file made to fail on request.
class TestConfirmDlg : public CConfirmDlg {
public:
    // Only the three stores come from the test. The fourth constructor argument is always null.
    TestConfirmDlg(CRequestData* record, CSslStore* sslStore, CAppStore* appStore)
        : CConfirmDlg(record, sslStore, appStore, nullptr)
    {
    }
    // The "contents file not reopenable" case of `FailuresOfFinish` sets this flag and clears it
    // again in its repair step.
    bool failReopen = false;

protected:
    // The override sits on the page's own hook for reopening the printed request. A test can
    // therefore make only that reopen fail, while the write before it still succeeds.
    FILE* OpenContentsFile(const std::string& path) override
    {
        // A null return stands for a contents file that could not be opened. When the flag is off,
        // the base class behaviour is kept unchanged.
        return failReopen ? nullptr : CConfirmDlg::OpenContentsFile(path);
    }
};

// Each test runs in a fresh temporary folder returned by `Dir()`. The stores, the request record
// and a 640 by 400 frame are shared by every helper of the fixture.
class ConfirmDlgTest : public vantrel_test::TempDirTest {
protected:
    void SetUp() override
    {
        // The base class must run first, because the relative store file names below resolve
        // against the temporary working folder it provides.
        TempDirTest::SetUp();
        // The log is appended to rather than truncated, and written at the highest level. Tests
        // search it for debug lines, and some empty it themselves before the step under test.
        CAppLog::GetInstance()->SetTruncate(false);
        CAppLog::GetInstance()->SetLevel(LOG_DBG_MAX);
        // The stores were built before the working directory changed.
        sslStore.SetFileName("SSLStoreDefault.txt");
        // `CreateDefaultFile` returns null on failure. Every later `SetValue` needs the template's
        // entries to exist, so the test stops here if it fails.
        ASSERT_NE(sslStore.CreateDefaultFile(), nullptr);
        appStore.SetFileName("AppStore.txt");
        ASSERT_NE(appStore.CreateDefaultFile(), nullptr);
        // The answers are written after the default template exists, because `SetValue` asserts
        // that each entry is already there.
        FillAnswers();
        // The page gets this frame as its parent in `Page()`.
        frame = std::make_unique<QWidget>();
        frame->resize(640, 400);
    }

    void TearDown() override
    {
        // Only the pointer is cleared here, so that a later `Page()` call would build a new page.
        // The frame is released after it.
        page = nullptr;
        frame.reset();
        TempDirTest::TearDown();
    }

    // `SetValue` writes one value into the in-memory template. A failed `ASSERT_NE` returns only
    // from this helper, so the calling test goes on after logging the missing key.
    void SetValue(const char* section, const char* key, const std::string& value)
    {
        // Section names are passed with their brackets, as in "[req_distinguished_name]".
        CConfigEntry* entry = sslStore.FindEntry(section, key);
        ASSERT_NE(entry, nullptr) << key;
        // Only the in-memory tree changes here. The template file is rewritten when the page is
        // entered.
        entry->SetValue(value);
    }

    // What Steps 1 to 4 leave: the paths, a new key, the subject, one IMEI, three capabilities.
    void FillAnswers()
    {
        // All paths are absolute under the temporary folder, so the outputs land where `Exists`
        // and `ReadBytes` look.
        const std::string dir = Dir().string();
        record.SetCsrPath((dir + "/req.csr").c_str());
        record.SetCnfPath((dir + "/req.cnf").c_str());
        record.SetKeyFile((dir + "/dev.key").c_str());
        record.SetKeyPassword(kPassPhrase);
        // By default the page follows the own-key road: a key is made or loaded at `dev.key`.
        // `UseAcs` switches to the ACS road.
        record.SetAcsPubId(false);
        const char* subject = "[req_distinguished_name]";
        SetValue(subject, "C", "FI");
        SetValue(subject, "ST", "Uusimaa");
        SetValue(subject, "L", "Espoo");
        SetValue(subject, "O", "Acme Oy");
        SetValue(subject, "OU", "Devices");
        SetValue(subject, "CN", "Acme Developer");
        // The answers go into "[extensions_text]". Entering the page writes them into "[extend]"
        // with a "DER::" prefix, as the second test shows.
        SetValue("[extensions_text]", kImeiKey, kImei);
        // `Bits` builds the capability value from bit numbers. With bits 2, 4 and 19, the summary
        // lists three capability names.
        SetValue("[extensions_text]", kCapsKey, Bits({2, 4, 19}));
    }

    // A new page over an empty folder with the default template and the answers.
    void StartAfresh()
    {
        // The old page is destroyed so that the next `Page()` call builds one over the emptied
        // folder.
        delete page;
        page = nullptr;
        // Everything in the folder is removed, including the log, keys, certificates and the
        // template. No earlier case can leave files behind for the next one.
        for (const auto& entry : std::filesystem::directory_iterator(Dir()))
            std::filesystem::remove_all(entry.path());
        // The template must be created again because the loop above removed it, and `FillAnswers`
        // needs its entries.
        ASSERT_NE(sslStore.CreateDefaultFile(), nullptr);
        record.SetAcsPubId(false);
        FillAnswers();
    }

    // `UseAcs` switches the record to the ACS road. The ACS key then signs the request, and its
    // certificate is appended after it.
    void UseAcs(const std::string& certPath, const std::string& keyPath)
    {
        record.SetAcsPubId(true);
        record.SetAcsCertFile(certPath.c_str());
        record.SetAcsKeyFile(keyPath.c_str());
        record.SetAcsKeyPassword(kAcsPassPhrase);
    }

    // The page is built on first use and kept until `StartAfresh` or `TearDown`. Repeated `Enter`
    // and `ValidatePage` calls therefore act on one page object.
    TestConfirmDlg& Page()
    {
        if (page == nullptr) {
            page = new TestConfirmDlg(&record, &sslStore, &appStore);
            // Creating the page only builds it. It stays hidden until `OnEnterPage`, as the first
            // test checks.
            page->Create(frame.get());
            // The page fills the whole frame, so the picture test grabs it at the frame's size.
            page->setGeometry(0, 0, 640, 400);
            frame->show();
        }
        return *page;
    }

    // Each call re-runs the page's entry work on the same page: saving the template, writing the
    // ".cnf" and rebuilding the summary.
    TestConfirmDlg& Enter()
    {
        Page().OnEnterPage();
        return *page;
    }

    // This returns the result area's text as the page reports it. Line breaks inside it come back
    // as "\r\r\n".
    std::string Result() { return Page().GetDlgItemText(CConfirmDlg::IDC_RESULT); }
    bool CheckBoxEnabled() { return Page().IsWindowEnabled(CConfirmDlg::IDC_VIEW_CSR); }
    std::string Csr() const { return (Dir() / "req.csr").string(); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Dir() / name); }

    FakeUi ui;
    CSslStore sslStore;
    CAppStore appStore;
    CRequestData record;
    std::unique_ptr<QWidget> frame;
    TestConfirmDlg* page = nullptr;
};

// This is the ".cnf" written from the fixture's answers. Its lines end in CRLF, and its "[extend]"
// values carry "DER::" prefixes. It has no "[extensions_text]" section, because that section is
// not written to the file.
const std::string kExpectedCnf = "[req]\r\n"
                                 "default_bits=1024\r\n"
                                 "distinguished_name=req_distinguished_name\r\n"
                                 "prompt=no\r\n"
                                 "req_extensions=extend\r\n"
                                 "[req_distinguished_name]\r\n"
                                 "C=FI\r\n"
                                 "ST=Uusimaa\r\n"
                                 "L=Espoo\r\n"
                                 "O=Acme Oy\r\n"
                                 "OU=Devices\r\n"
                                 "CN=Acme Developer\r\n"
                                 "[extend]\r\n"
                                 "1.2.826.0.1.1796587.1.1.1.1=DER::123456789012345\r\n"
                                 "1.2.826.0.1.1796587.1.1.1.6=DER::" +
                                 Bits({2, 4, 19}) + "\r\n";

// The test checks the page just after it is created, before `OnEnterPage` has run.
TEST_F(ConfirmDlgTest, CreatedWithItsTextsAndTheLinkHidden)
{
    CConfirmDlg& dlg = Page();
    EXPECT_EQ(dlg.GetDlgItemText(CConfirmDlg::IDC_VIEW_CSR), "View Certificate Request File");
    EXPECT_EQ(dlg.GetDlgItemText(CConfirmDlg::IDC_GROUP), kStep5Title);
    EXPECT_EQ(dlg.GetDlgItemText(CConfirmDlg::IDC_INFO_TEXT), kReadyInfo);
    // The portal link stays hidden until a Finish succeeds, and it stays hidden after a failed
    // one.
    EXPECT_FALSE(dlg.IsWindowVisible(CConfirmDlg::IDC_PORTAL_LINK));
    EXPECT_FALSE(dlg.IsDlgButtonChecked(CConfirmDlg::IDC_VIEW_CSR));
    // Only `OnEnterPage` shows the page; the next test sees it visible after entering.
    EXPECT_TRUE(dlg.isHidden());
}

// Entering does three things in order. It saves the template, writes the ".cnf" from the tree, and
// fills the result area with the summary.
TEST_F(ConfirmDlgTest, EnteringSavesTheTemplateWritesTheCnfAndShowsTheSummary)
{
    CConfirmDlg& dlg = Enter();
    EXPECT_TRUE(dlg.isVisible());
    // `IsTemplateSaved` records whether the save on entry succeeded. Finish later refuses to work
    // if it did not.
    EXPECT_TRUE(dlg.IsTemplateSaved());
    // The file is compared byte for byte, including every CRLF and the ordering of entries and
    // sections.
    EXPECT_EQ(ReadBytes(Dir() / "req.cnf"), kExpectedCnf);

    // Saved before the ".cnf" rewrote the tree's "[extend]" values: the file still has the
    // template's, and the next save writes the new ones.
    const std::string saved = ReadBytes(Dir() / "SSLStoreDefault.txt");
    // The subject answer reached the saved template file.
    EXPECT_NE(saved.find("CN=Acme Developer\r\n"), std::string::npos);
    // The template's own "[extend]" IMEI value, "DER::" with nothing after it, is still in the
    // file. This shows the file was saved before the ".cnf" rewrite changed the tree.
    EXPECT_NE(saved.find("[extend]\r\n1.2.826.0.1.1796587.1.1.1.1=DER::\r\n"), std::string::npos);
    // The in-memory tree already holds the prefixed value that the ".cnf" wrote. The next save
    // will put it into the file.
    EXPECT_EQ(sslStore.FindEntry("[extend]", kImeiKey)->GetValue(), std::string("DER::") + kImei);

    const std::string dir = Dir().string();
    // Each summary line ends in "\r\r\n". The country code "FI" is shown by name, and the three
    // capability bits are shown as names joined by commas.
    EXPECT_EQ(Result(), "Certificate Request File: " + dir +
                            "/req.csr\r\r\n"
                            "Private Key File: " +
                            dir +
                            "/dev.key\r\r\n"
                            "Country: FINLAND\r\r\n"
                            "State: Uusimaa\r\r\n"
                            "City: Espoo\r\r\n"
                            "Company: Acme Oy\r\r\n"
                            "Division: Devices\r\r\n"
                            "Common Name: Acme Developer\r\r\n"
                            "IMEI(s): 123456789012345\r\r\n"
                            "App Capabilities: PowerMgmt,ReadDeviceData,UserEnvironment\r\r\n");
    // Before Finish, the user can tick the box to view the printed request.
    EXPECT_TRUE(CheckBoxEnabled());

    const auto log = LogTexts();
    // Each line must appear in the log, which was written at the level set in `SetUp`.
    for (const char* line : {"Entered in Confirm dialog ", "configuration file creation started",
                             "Field name is [1.2.826.0.1.1796587.1.1.1.1] ",
                             "Extensions to .cnf file are added successfully",
                             "configuration file is created successfully",
                             "Request details entered by the user are displayed on edit box"})
        EXPECT_TRUE(Contains(log, line)) << line;
}

// The first `Enter` already put prefixed values into "[extend]". A second entry must not add
// another "DER::" in front of them.
TEST_F(ConfirmDlgTest, EnteringAgainNeverDoublesTheDerPrefix)
{
    Enter();
    // Only "[extensions_text]" changes between the two entries.
    SetValue("[extensions_text]", kImeiKey, "111111111111111");
    Enter();
    // At the second save, the file takes the tree's "[extend]" values left by the first entry.
    const std::string saved = ReadBytes(Dir() / "SSLStoreDefault.txt");
    EXPECT_NE(saved.find("1.2.826.0.1.1796587.1.1.1.1=DER::123456789012345\r\n"),
              std::string::npos);
    const std::string cnf = ReadBytes(Dir() / "req.cnf");
    // The ".cnf" is written after that save, so it carries the new IMEI.
    EXPECT_NE(cnf.find("1.2.826.0.1.1796587.1.1.1.1=DER::111111111111111\r\n"), std::string::npos);
    // No doubled prefix appears anywhere in the ".cnf".
    EXPECT_EQ(cnf.find("DER::DER::"), std::string::npos);
}

// Hand-edited templates: what the ".cnf" and the summary make of missing keys and sections.
TEST_F(ConfirmDlgTest, HandEditedTemplates)
{
    // Each case has a name, a template written raw with LF line ends, the expected ".cnf" bytes,
    // part of the expected summary, and whether the "[extend]" step logs its success.
    struct Case {
        const char* name;
        const char* templateText;
        std::string cnf;
        std::string subjectSummary;
        bool extendLogged;
    };
    // In the first case the country stays in lower case, and "S" is an extra key.
    // "[extensions_text]" holds only the IMEI value "1". "[extend]" also has an OID with no
    // matching answer, which is written with an empty "DER::".
    const Case cases[] = {
        {"extend key missing from extensions_text",
         "[req]\nprompt=no\n[req_distinguished_name]\nC=fi\nS=Bavaria\nO=X\nCN=Y\n"
         "[extensions_text]\n1.2.826.0.1.1796587.1.1.1.1=1\n"
         "[extend]\n1.2.826.0.1.1796587.1.1.1.1=DER::\n1.2.826.0.1.1796587.1.1.1.9=DER::\n",
         "[req]\r\nprompt=no\r\n[req_distinguished_name]\r\nC=fi\r\nS=Bavaria\r\nO=X\r\nCN=Y\r\n"
         "ST=\r\n[extend]\r\n1.2.826.0.1.1796587.1.1.1.1=DER::1\r\n"
         "1.2.826.0.1.1796587.1.1.1.9=DER::\r\n",
         // "ST" was added empty by the load, so it is the state shown; the unknown code stays.
         "Country: fi\r\r\nState: \r\r\nCompany: X\r\r\nCommon Name: Y\r\r\n", true},
        {"no extend section", "[req_distinguished_name]\nC=XX\nO=X\nCN=Y\n",
         "[req_distinguished_name]\r\nC=XX\r\nO=X\r\nCN=Y\r\nST=\r\n",
         "Country: XX\r\r\nState: \r\r\nCompany: X\r\r\nCommon Name: Y\r\r\n", false},
    };
    // All cases share one page and one store. Each case reloads the template and empties the log
    // first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The raw template replaces the file, and `Load` reads it back into the store's tree.
        WriteBytes(Dir() / "SSLStoreDefault.txt", c.templateText);
        ASSERT_NE(sslStore.Load(), nullptr);
        // The log is emptied so that the last check sees only this case's entry.
        WriteBytes(Dir() / "AppLog.txt", "");
        // Entering rewrites the template with CRLF line ends and writes the ".cnf" from the
        // reloaded tree.
        Enter();
        EXPECT_EQ(ReadBytes(Dir() / "req.cnf"), c.cnf);
        // `find` is used because the summary also holds path lines before the subject lines.
        EXPECT_NE(Result().find(c.subjectSummary), std::string::npos) << Result();
        // In the second case there is no "[extend]" section, so the success line for adding
        // extensions must not appear.
        EXPECT_EQ(Contains(LogTexts(), "Extensions to .cnf file are added successfully"),
                  c.extendLogged);
    }
}

// When the tree has no "ST" entry, the summary shows the state from the "S" entry.
TEST_F(ConfirmDlgTest, StateComesFromSWhenThereIsNoStTemplate)
{
    // This template has "S" but no "ST". The load adds an empty "ST", as the previous test shows,
    // so that entry is removed below.
    WriteBytes(Dir() / "SSLStoreDefault.txt", "[req_distinguished_name]\nC=DE\nS=Bavaria\n");
    ASSERT_NE(sslStore.Load(), nullptr);
    CConfigObject* subject = sslStore.FindSection("[req_distinguished_name]");
    // `RemoveEntry` returns the number of entries removed. Exactly one removal confirms the load
    // had added the empty "ST".
    ASSERT_EQ(subject->RemoveEntry("ST"), 1);
    Enter();
    // The code "DE" is shown by name, and the state comes from "S".
    EXPECT_NE(Result().find("Country: GERMANY\r\r\nState: Bavaria\r\r\n"), std::string::npos)
        << Result();
}

// The lookup is exact and case sensitive. An unknown, lower-case or empty code comes back
// unchanged.
TEST_F(ConfirmDlgTest, CountryNamesByExactCode)
{
    CConfirmDlg& dlg = Page();
    EXPECT_EQ(dlg.CountryNameFromCode("FI"), "FINLAND");
    EXPECT_EQ(dlg.CountryNameFromCode("FR"), "FRANCE");
    EXPECT_EQ(dlg.CountryNameFromCode("fi"), "fi");
    EXPECT_EQ(dlg.CountryNameFromCode("QQ"), "QQ");
    EXPECT_EQ(dlg.CountryNameFromCode(""), "");
}

// `GetOutputFolder` keeps everything up to and including the last slash. A path with no slash, or
// an empty path, gives an empty folder.
TEST_F(ConfirmDlgTest, OutputFolderOfARequestPath)
{
    EXPECT_EQ(CConfirmDlg::GetOutputFolder("/a/b/req.csr"), "/a/b/");
    EXPECT_EQ(CConfirmDlg::GetOutputFolder("/req.csr"), "/");
    EXPECT_EQ(CConfirmDlg::GetOutputFolder("req.csr"), "");
    EXPECT_EQ(CConfirmDlg::GetOutputFolder(""), "");
}

// The ".cnf" path points into a folder that does not exist, so writing it fails on entry.
TEST_F(ConfirmDlgTest, CnfThatCannotBeWrittenShowsTheErrorInsteadOfTheSummary)
{
    // The folder "missing" is never created.
    record.SetCnfPath((Dir() / "missing" / "req.cnf").string().c_str());
    Enter();
    // The built-in text's runs of blanks show as its line breaks: three lines whatever the
    // font.
    EXPECT_EQ(Result(), "There were problems creating\r\nRequest File. Please Check the\r\n"
                        "details you entered");
    // `Item<T>` returns the page's child widget of the given type. Here it is the text area whose
    // blocks are counted.
    const QTextDocument* shown = Page().Item<QPlainTextEdit>(CConfirmDlg::IDC_RESULT)->document();
    // The error text is shown as exactly three paragraphs, one for each run of blanks in the
    // built-in text.
    ASSERT_EQ(shown->blockCount(), 3);
    EXPECT_EQ(shown->findBlockByNumber(1).text(), "Request File. Please Check the");
    // The log names the ".cnf" as the failure, and the success line below is absent.
    EXPECT_TRUE(Contains(LogTexts(), "Can not access .cnf file"));
    EXPECT_FALSE(Contains(LogTexts(), "configuration file is created successfully"));
    // Even after this error the box stays enabled, as on a normal entry.
    EXPECT_TRUE(CheckBoxEnabled());
}

// This is the own-key road from start to end. Finish makes an encrypted key, signs the request
// with it, and writes the printed request beside it.
TEST_F(ConfirmDlgTest, FinishMakesTheRequestTheKeyAndTheContents)
{
    Enter();
    // `ValidatePage` returns 1 when Finish succeeded and 0 when it failed. Every outcome test in
    // this file checks that value first.
    ASSERT_EQ(Page().ValidatePage(), 1);

    // Verifying with the request's own public key proves the signature. The printed subject then
    // shows every answer in its order.
    const std::string verify = step5_test::VerifyRequest(Csr());
    EXPECT_NE(verify.find("verify OK"), std::string::npos) << verify;
    EXPECT_NE(verify.find("C = FI, ST = Uusimaa, L = Espoo, O = Acme Oy, OU = Devices, "
                          "CN = Acme Developer"),
              std::string::npos)
        << verify;
    const std::string asn1 = step5_test::Asn1Parse(Csr());
    // The IMEI extension's value in the ASN.1 dump must equal this DER encoding of the IMEI
    // digits.
    EXPECT_EQ(step5_test::ExtensionValueHex(asn1, kImeiKey),
              "30110C0F313233343536373839303132333435");

    const std::string key = (Dir() / "dev.key").string();
    struct stat info {};
    ASSERT_EQ(::stat(key.c_str(), &info), 0);
    // The new key is readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The key opens only with the pass phrase from the record.
    EXPECT_TRUE(step5_test::KeyOpensWith(key, kPassPhrase));
    EXPECT_FALSE(step5_test::KeyOpensWith(key, "wrong-phrase"));

    // The printed request is written beside the request as "CsrContents.txt". It starts with the
    // usual text dump header.
    const std::string contents = ReadBytes(Dir() / "CsrContents.txt");
    EXPECT_NE(contents.find("Certificate Request:"), std::string::npos);

    CConfirmDlg& dlg = Page();
    EXPECT_EQ(Result(), kCreated);
    EXPECT_EQ(dlg.GetDlgItemText(CConfirmDlg::IDC_GROUP),
              "Developer Certificate Request File Created");
    EXPECT_EQ(dlg.GetDlgItemText(CConfirmDlg::IDC_INFO_TEXT), kCreatedInfo);
    // This pins the info text's length. The 103 blanks that leave room for the link cannot change
    // without this check failing.
    EXPECT_EQ(kCreatedInfo.size(), 303u);
    EXPECT_TRUE(dlg.IsWindowVisible(CConfirmDlg::IDC_PORTAL_LINK));
    // After success, the link is shown with its address as text.
    EXPECT_EQ(dlg.GetDlgItemText(CConfirmDlg::IDC_PORTAL_LINK), "https://www.orvantasigned.com");
    // Once Finish succeeds, the box can no longer be ticked.
    EXPECT_FALSE(CheckBoxEnabled());
    // Exactly one message box is shown, and it appears only on success.
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, kCreated);
    EXPECT_EQ(ui.Messages()[0].caption, "Success!");
    EXPECT_EQ(ui.Messages()[0].style, MB_OK);
    // The wait cursor was gone before the box appeared, and none is left active afterwards.
    EXPECT_FALSE(ui.Messages()[0].waitCursor);
    EXPECT_FALSE(platform::ui::WaitCursor::IsActive());

    const auto log = LogTexts();
    // These log texts are matched exactly as the page writes them, spelling included.
    for (const char* line : {"Ceritication request genaration process started...",
                             "CSR Gen Complete", "Confirm dialog has been validated"})
        EXPECT_TRUE(Contains(log, line)) << line;
    EXPECT_FALSE(Contains(log, "Appending ACS to .csr")); // an own key: no certificate to append
    // The pass phrase went into the key's encryption, nowhere else.
    EXPECT_TRUE(step5_test::FilesHolding(Dir(), kPassPhrase).empty());
    EXPECT_EQ(Result().find(kPassPhrase), std::string::npos);
}

// With the box ticked, the result area shows the contents file in place of the success text. Each
// LF is read back as "\r\r\n".
TEST_F(ConfirmDlgTest, FinishWithTheBoxTickedShowsThePrintedRequest)
{
    Enter();
    // The click ticks the box, since it starts unticked.
    Page().Item<QCheckBox>(CConfirmDlg::IDC_VIEW_CSR)->click();
    ASSERT_EQ(Page().ValidatePage(), 1);
    std::string expected;
    // The expected text is built from the file by turning each LF into "\r\r\n" and keeping every
    // other byte.
    for (const char c : ReadBytes(Dir() / "CsrContents.txt")) {
        if (c == '\n')
            expected += "\r\r\n";
        else
            expected += c;
    }
    EXPECT_EQ(Result(), expected);
    EXPECT_TRUE(Contains(LogTexts(), ".csr file contents are displayed"));
    // The success box still appears once, even though the result area shows the file.
    EXPECT_EQ(ui.Messages().size(), 1u);
    EXPECT_FALSE(CheckBoxEnabled());
}

// A printed request that cannot be read whole is not shown as if it were: Finish fails as for
// one that cannot be opened, with the box still offered.
TEST_F(ConfirmDlgTest, PrintedRequestWithAReadErrorIsNotShown)
{
    Enter();
    Page().Item<QCheckBox>(CConfirmDlg::IDC_VIEW_CSR)->click();
    const vantrel_test::ReadFault fault(Dir() / "CsrContents.txt", 200);
    EXPECT_EQ(Page().ValidatePage(), 0);
    // At least one read reached the injected failure, so the 0 result comes from it.
    EXPECT_GT(fault.Failures(), 0);
    // A partly read file gives the same message as one that could not be opened.
    EXPECT_EQ(Result(), kContentsNotFound);
    // The box stays enabled so the user can try again.
    EXPECT_TRUE(CheckBoxEnabled());
    EXPECT_FALSE(Contains(LogTexts(), ".csr file contents are displayed"));
    // A failure shows no message box.
    EXPECT_TRUE(ui.Messages().empty()) << "no Success box";
}

// The test gives the request 100000 IMEIs. It checks that the page cuts the printed request into
// paragraphs Qt can lay out without wrapping, and that reading back or copying the text still
// gives the file byte for byte.
TEST_F(ConfirmDlgTest, PrintedRequestWithManyImeisIsShownInShortParagraphs)
{
    // The printed request holds the IMEI extension as one line of dots and digits, 17
    // characters an IMEI. Shown as one paragraph, Qt would lay it out in a time that grows
    // with the square of its length (minutes for this list).
    std::string imeis;
    // Each IMEI has 15 digits. A step of 7 keeps them distinct: the last one is 350000000699993,
    // still 15 digits. Joined with commas, the answer is 1599999 characters long.
    for (long long i = 0; i < 100000; ++i)
        imeis += (i == 0 ? "" : ",") + std::to_string(350000000000000LL + 7 * i);
    // The whole list is one answer in "[extensions_text]". It goes into the ".cnf" and the request
    // like the single IMEI of the other tests.
    SetValue("[extensions_text]", kImeiKey, imeis);
    Enter();
    Page().Item<QCheckBox>(CConfirmDlg::IDC_VIEW_CSR)->click();
    // Finish must succeed even with this request size.
    ASSERT_EQ(Page().ValidatePage(), 1);

    // The file as read in text mode: LF line ends.
    std::string file;
    // The file's CRs are dropped to get the text the page reads in text mode. The copy checks
    // below compare against that text.
    for (const char c : ReadBytes(Dir() / "CsrContents.txt")) {
        if (c != '\r')
            file += c;
    }
    // At 17 printed characters per IMEI, 100000 IMEIs give at least 1700000 bytes.
    ASSERT_GT(file.size(), 1700000u);
    auto* area = Page().Item<QPlainTextEdit>(CConfirmDlg::IDC_RESULT);
    QTextDocument* document = area->document();
    int longest = 0;
    // `length` counts the block's characters plus its block separator.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        longest = std::max(longest, block.length());
    // No paragraph is longer than 4096 characters.
    EXPECT_LE(longest, 4096);
    // The long line was split into many paragraphs, not left as a few very long ones.
    ASSERT_GT(document->blockCount(), 1000);

    // Laid out, every line on screen is one of the cuts: Qt wrapped nothing.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Asking for the bounding rectangle makes the layout lay out this block. Without it, the
        // block's layout could still report no lines.
        document->documentLayout()->blockBoundingRect(block);
        // Every laid-out line ends where the page put a line separator. Qt broke no line on its
        // own for the width.
        ASSERT_EQ(block.layout()->lineCount(), block.text().count(QChar::LineSeparator) + 1)
            << block.blockNumber();
    }

    // Read back and copied, the text is the file's, byte for byte.
    std::string readBack;
    // The text read back from the page shows every LF of the file as "\r\r\n", just as with short
    // requests.
    for (const char c : file)
        readBack += c == '\n' ? std::string("\r\r\n") : std::string(1, c);
    // `EXPECT_TRUE` on `==` keeps a failure from printing two strings of about two megabytes.
    EXPECT_TRUE(Result() == readBack);
    // Copying the whole area must give the file's text back. The cuts and separators the page
    // added must not show in the copy.
    area->selectAll();
    area->copy();
    EXPECT_TRUE(QApplication::clipboard()->text().toStdString() == file);
    // A part, from the header into the middle of the IMEI extension's cut lines.
    QTextCursor part(document);
    // The selection starts at document position 100, inside the printed header.
    part.setPosition(100);
    // The selection ends halfway through the document, which is inside the cut lines of the IMEI
    // extension.
    part.setPosition(document->characterCount() / 2, QTextCursor::KeepAnchor);
    area->setTextCursor(part);
    area->copy();
    const std::string copied = QApplication::clipboard()->text().toStdString();
    // The copied part is at least 800000 bytes, so it spans many cuts.
    EXPECT_GT(copied.size(), 800000u);
    // The copy equals the file from byte 100 on. Positions before the cuts map one to one onto
    // file bytes, and the cuts add nothing to the copy.
    EXPECT_TRUE(copied == file.substr(100, copied.size()));
}

// Finish loads a key file that already exists instead of making a new one, even when the record
// does not say it exists.
TEST_F(ConfirmDlgTest, AnExistingKeyIsLoadedNotReplaced)
{
    Enter();
    ASSERT_EQ(Page().ValidatePage(), 1);
    const std::string key = ReadBytes(Dir() / "dev.key");
    // The record's flag is cleared so that only the driver's own check of the file on disk can
    // find the key.
    record.SetKeyExists(false); // only the driver's own test counts
    Enter();
    ASSERT_EQ(Page().ValidatePage(), 1);
    // The key file is unchanged byte for byte after the second Finish.
    EXPECT_EQ(ReadBytes(Dir() / "dev.key"), key);
}

// A key that exists but cannot be opened at Finish is a failure, never a reason to make a
// new key over it: the key file and an earlier request stay byte for byte.
TEST_F(ConfirmDlgTest, ExistingKeyWhoseOpenFailsOnceFailsFinishAndStays)
{
    // The first Finish makes the key and the request that must later stay unchanged.
    Enter();
    ASSERT_EQ(Page().ValidatePage(), 1);
    const std::string key = ReadBytes(Dir() / "dev.key");
    const std::string request = ReadBytes(Csr());
    const std::string keyPath = record.GetKeyFile();
    record.SetKeyExists(false); // only the driver's own test counts
    Enter();
    WriteBytes(Dir() / "AppLog.txt", "");
    // The next open of the key's recorded path fails with EIO. The path is spelled exactly as the
    // record gives it, which is how the driver opens it.
    g_failNextOpenOf = keyPath;
    // Finish fails rather than making a new key where the old one stands.
    EXPECT_EQ(Page().ValidatePage(), 0);
    // The armed path was cleared, so the driver really tried to open the key.
    EXPECT_TRUE(g_failNextOpenOf.empty()) << "the key file was never opened";
    EXPECT_EQ(Result(), kRequestProblems);
    EXPECT_EQ(ReadBytes(Dir() / "dev.key"), key);
    EXPECT_EQ(ReadBytes(Csr()), request);
    const auto log = LogTexts();
    // The log line joins the path with the error text for EIO.
    EXPECT_TRUE(Contains(log, "Private key file " + keyPath +
                                  " cannot be opened: " + "Input/output error"));
    EXPECT_TRUE(Contains(log, "CSR Gen Failed"));

    // Once the file opens again, the same key signs.
    EXPECT_EQ(Page().ValidatePage(), 1);
    EXPECT_EQ(ReadBytes(Dir() / "dev.key"), key);
    // The request is signed with the key that was on disk before the failed Finish.
    EXPECT_TRUE(CarriesKeyOf(Csr(), keyPath, kPassPhrase));
}

// A key that comes to the key file just as the new one takes the name stays byte for byte:
// Finish fails, and the next one signs with the key that stands in the file.
TEST_F(ConfirmDlgTest, KeyThatAppearsAsTheNewOneIsSavedStaysAndFailsFinish)
{
    // The test puts a different key at the key path in the moment the new key is saved there.
    // Finish must not replace it.
    const std::string keyPath = record.GetKeyFile();
    const std::string otherKey = (Dir() / "other.key").string();
    // An encrypted 1024-bit key with the same pass phrase, in the traditional format. The later
    // Finish can load it from the key path.
    ASSERT_EQ(step5_test::Run("openssl genrsa -traditional -aes128 -passout pass:" +
                              std::string(kPassPhrase) + " -out " + otherKey + " 1024")
                  .first,
              0);
    const std::string other = ReadBytes(otherKey);
    Enter();
    {
        // `NameHook` runs the lambda when the key path is about to take its name. The lambda
        // writes the other key there, and the hook ends at the block's end.
        const vantrel_test::NameHook atTheName(keyPath, [&] { WriteBytes(keyPath, other); });
        EXPECT_EQ(Page().ValidatePage(), 0);
        // `Ran` shows that the hook fired, so the clash really happened during this Finish.
        EXPECT_TRUE(atTheName.Ran()) << "the new key never came to take its name";
    }
    EXPECT_EQ(Result(), kRequestProblems);
    // The key that came first stays. The new key did not replace it.
    EXPECT_EQ(ReadBytes(keyPath), other);
    // No request is written after the key save failed.
    EXPECT_FALSE(Exists("req.csr"));
    const auto log = LogTexts();
    EXPECT_TRUE(Contains(log, "Private key file " + keyPath + " exists and is not replaced"));
    EXPECT_TRUE(Contains(log, "CSR Gen Failed"));
    // Temporary names start with a dot. None may be left in the folder after the failure.
    for (const auto& entry : std::filesystem::directory_iterator(Dir()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry;

    // Nothing was armed this time, so Finish loads the key now at the path and signs with it.
    EXPECT_EQ(Page().ValidatePage(), 1);
    EXPECT_EQ(ReadBytes(keyPath), other);
    // The request carries the other key, which was written out first as "other.key".
    EXPECT_TRUE(CarriesKeyOf(Csr(), otherKey, kPassPhrase));
}

// The new key's name must survive a power loss: a failed sync of its folder fails Finish
// with the reason in the log, and the key stays for the next Finish, which loads it.
TEST_F(ConfirmDlgTest, KeyWhoseFolderCannotBeSyncedFailsFinishAndIsLoadedNext)
{
    // The test injects a failed sync of the key's folder, then expects Finish to fail and the next
    // Finish to load the key it wrote.
    const std::string keyPath = record.GetKeyFile();
    // The canonical path is used so the folder's name and parent match what the injected sync
    // failure is keyed on.
    const std::filesystem::path folder = std::filesystem::canonical(Dir());
    Enter();
    {
        // The sync of the key's folder fails with EIO for as long as this object lives.
        const vantrel_test::SyscallFault fault(vantrel_test::FileCall::Fsync,
                                               folder.parent_path().string(),
                                               folder.filename().string(), 1, EIO);
        VANTREL_REQUIRE_SYSCALL_FAULTS(fault);
        EXPECT_EQ(Page().ValidatePage(), 0);
        // `Injected` confirms the sync really reached the injected failure.
        EXPECT_TRUE(fault.Injected());
    }
    EXPECT_EQ(Result(), kRequestProblems);
    EXPECT_FALSE(Exists("req.csr"));
    const auto log = LogTexts();
    // The key was written, but its folder was not synced. The log says so with the EIO text.
    EXPECT_TRUE(Contains(log, "Private key file " + keyPath +
                                  " is written but its folder could not be synced: "
                                  "Input/output error"));
    EXPECT_TRUE(Contains(log, "CSR Gen Failed"));
    // The key written during the failed run is whole and opens with the pass phrase.
    ASSERT_TRUE(step5_test::KeyOpensWith(keyPath, kPassPhrase));
    const std::string key = ReadBytes(keyPath);

    // The next Finish loads that same key rather than making another.
    EXPECT_EQ(Page().ValidatePage(), 1);
    EXPECT_EQ(ReadBytes(keyPath), key);
    EXPECT_TRUE(CarriesKeyOf(Csr(), keyPath, kPassPhrase));
}

// A key the user may not read fails Finish with the permission error, and the key file stays
// unchanged.
TEST_F(ConfirmDlgTest, KeyTheUserMayNotReadFailsFinishAndStays)
{
    VANTREL_RUN_UNPRIVILEGED();
    Enter();
    ASSERT_EQ(Page().ValidatePage(), 1);
    const std::string key = ReadBytes(Dir() / "dev.key");
    const std::string keyPath = record.GetKeyFile();
    // Mode 0200 leaves the key writable but not readable by its owner. A process with root
    // privileges could still read it, which is why the test runs unprivileged.
    ASSERT_EQ(::chmod(keyPath.c_str(), 0200), 0);
    // The earlier request is removed, so that its absence after Finish shows nothing new was
    // written.
    std::filesystem::remove(Csr());
    Enter();
    EXPECT_EQ(Page().ValidatePage(), 0);
    EXPECT_EQ(Result(), kRequestProblems);
    EXPECT_FALSE(Exists("req.csr"));
    EXPECT_TRUE(Contains(LogTexts(),
                         "Private key file " + keyPath + " cannot be opened: Permission denied"));
    // Read permission is given back so the test can compare the key bytes.
    ASSERT_EQ(::chmod(keyPath.c_str(), 0600), 0);
    EXPECT_EQ(ReadBytes(Dir() / "dev.key"), key);
}

// A key that decodes but whose numbers do not belong together signs a request that does not
// verify: Finish fails before writing it, and the key file stays as it was.
TEST_F(ConfirmDlgTest, DamagedKeyFailsFinishWithoutARequest)
{
    // `ASSERT_NO_FATAL_FAILURE` stops the test if the helper's own assertions failed while writing
    // the key.
    ASSERT_NO_FATAL_FAILURE(
        vantrel_test::WriteDamagedRsaKey((Dir() / "dev.key").string(), kPassPhrase));
    const std::string key = ReadBytes(Dir() / "dev.key");
    Enter();
    EXPECT_EQ(Page().ValidatePage(), 0);
    EXPECT_EQ(Result(), kRequestProblems);
    // Unlike the ACS failures, this one disables the box.
    EXPECT_FALSE(CheckBoxEnabled());
    EXPECT_FALSE(Exists("req.csr"));
    // The contents file is written after the request, so it is absent too.
    EXPECT_FALSE(Exists("CsrContents.txt"));
    EXPECT_EQ(ReadBytes(Dir() / "dev.key"), key);
    const auto log = LogTexts();
    // The log names the failed self-check of the signed request.
    EXPECT_TRUE(Contains(log, "The signed request does not verify with its own public key"));
    EXPECT_TRUE(Contains(log, "CSR Gen Failed"));
    // This failure shows no message box either.
    EXPECT_TRUE(ui.Messages().empty());
}

// The ACS road's lines come in the order of the work: the signing key is chosen, the
// request is made (with the certificate after it), and only then is the append reported.
TEST_F(ConfirmDlgTest, AcsRoadLogsInTheOrderOfTheWork)
{
    // Each case runs the ACS road after one injected change. Only the listed lines are taken from
    // the log, in their order, and compared with the case's expected lines.
    const std::string dir = Dir().string();
    // Lines that are not in this list are ignored. The comparison below checks which listed lines
    // appeared and in what order.
    const std::vector<std::string> roadLines = {
        "Ceritication request genaration process started...",
        "Using ACS Pub ID to sign .csr",
        "Private key is not exists!",
        "Loading a private key falied",
        "loading private key not successful done!",
        "successfully CSR created!",
        "CSR Gen Complete",
        "CSR Gen Failed",
        "Appending ACS to .csr",
        "Failed to append ACS to .csr",
        "Confirm dialog has been validated",
    };
    struct Case {
        const char* name;
        std::function<void()> inject;
        std::vector<std::string> lines;
    };
    // The "certificate unreadable" case stops right after the start line. The certificate is
    // checked before the signing key is chosen.
    const Case cases[] = {
        {"appended",
         [] {},
         {"Ceritication request genaration process started...", "Using ACS Pub ID to sign .csr",
          "successfully CSR created!", "CSR Gen Complete", "Appending ACS to .csr",
          "Confirm dialog has been validated"}},
        {"ACS key missing",
         [&] { std::filesystem::remove(Dir() / "acs.key"); },
         {"Ceritication request genaration process started...", "Using ACS Pub ID to sign .csr",
          "Private key is not exists!", "Loading a private key falied",
          "loading private key not successful done!", "CSR Gen Failed"}},
        {"key not the certificate's",
         [&] {
             // This writes a new key pair. Its certificate goes to "other.cer" and its key
             // replaces "acs.key", so "acs.cer" no longer matches the key.
             step5_test::WriteAcsIdentity(dir + "/other.cer", dir + "/acs.key", kAcsPassPhrase);
         },
         {"Ceritication request genaration process started...", "Using ACS Pub ID to sign .csr",
          "Failed to append ACS to .csr"}},
        {"certificate unreadable",
         [&] { WriteBytes(Dir() / "acs.cer", "not a certificate"); },
         {"Ceritication request genaration process started...", "Failed to append ACS to .csr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `ASSERT_NO_FATAL_FAILURE` stops the whole test if the fresh start failed, so no case
        // runs on a half-made folder.
        ASSERT_NO_FATAL_FAILURE(StartAfresh());
        // A matching certificate and key are written before entering, so the summary is built from
        // valid files.
        step5_test::WriteAcsIdentity(dir + "/acs.cer", dir + "/acs.key", kAcsPassPhrase);
        UseAcs(dir + "/acs.cer", dir + "/acs.key");
        Enter();
        // The change comes after entering, so only Finish meets it.
        c.inject();
        // The log is emptied so that only Finish's lines are filtered.
        WriteBytes(Dir() / "AppLog.txt", "");
        // The return value is not checked here. These cases compare only the order of the log
        // lines.
        Page().ValidatePage();
        std::vector<std::string> road;
        for (const std::string& line : LogTexts()) {
            if (Contains(roadLines, line))
                road.push_back(line);
        }
        EXPECT_EQ(road, c.lines);
    }
}

// Finish refuses to make anything from answers that could not be saved when the page was entered.
TEST_F(ConfirmDlgTest, AnswersThatCouldNotBeSavedAreNotGenerated)
{
    // The template file cannot be written while the page is entered ...
    const std::string saved = ReadBytes(Dir() / "SSLStoreDefault.txt");
    // A directory with the template's name makes the save on entry fail.
    std::filesystem::remove(Dir() / "SSLStoreDefault.txt");
    std::filesystem::create_directory(Dir() / "SSLStoreDefault.txt");
    Enter();
    // The page records that the save failed.
    EXPECT_FALSE(Page().IsTemplateSaved());
    // ... and holds its older answers again when Finish is pressed.
    std::filesystem::remove(Dir() / "SSLStoreDefault.txt");
    // The file is readable again, with its older answers.
    WriteBytes(Dir() / "SSLStoreDefault.txt", saved);

    // Finish still fails, because the entry's save failed.
    EXPECT_EQ(Page().ValidatePage(), 0);
    EXPECT_EQ(Result(), kRequestProblems);
    EXPECT_FALSE(CheckBoxEnabled());
    EXPECT_FALSE(Exists("req.csr"));
    // No key is made either.
    EXPECT_FALSE(Exists("dev.key"));
    EXPECT_TRUE(ui.Messages().empty());

    // Entering again saves the answers, this time successfully.
    Enter(); // saved this time
    // Finish now succeeds with the saved answers.
    EXPECT_EQ(Page().ValidatePage(), 1);
}

// A template that grows far past the reader's cap (1 GiB, sparse) between entering the page
// and Finish is refused from its size, unread: string 178, and nothing is made. Entering
// again saves the answers over it, and Finish works.
TEST_F(ConfirmDlgTest, TemplateGrownPastTheCapFailsFinishUnread)
{
    // The template is grown far past the size the reader accepts. Finish must refuse it without
    // reading it, and a later entry must save the answers over it.
    const std::filesystem::path templatePath = Dir() / "SSLStoreDefault.txt";
    Enter();
    // Growing the file to 1 GiB adds a hole, so no disk space is used.
    std::filesystem::resize_file(templatePath, std::uintmax_t{1} << 30);
    {
        // Reads of the template fail while this object lives. A `Failures` count of 0 afterwards
        // shows that no read reached the file.
        const vantrel_test::ReadFault unread(templatePath, 0);
        EXPECT_EQ(Page().ValidatePage(), 0);
        EXPECT_EQ(unread.Failures(), 0);
    }
    EXPECT_EQ(Result(), kRequestProblems);
    // The refusal is logged as a failed load of the configuration file.
    EXPECT_TRUE(Contains(LogTexts(), "config file does not exist or loading of config falied"));
    EXPECT_FALSE(Exists("req.csr"));
    EXPECT_FALSE(Exists("dev.key"));
    EXPECT_TRUE(ui.Messages().empty());

    // Entering saves the answers over the large file and shrinks it.
    Enter();
    EXPECT_EQ(Page().ValidatePage(), 1);
    // After the save the template is below 4096 bytes again.
    EXPECT_LT(std::filesystem::file_size(templatePath), 4096U);
}

// The driver's failures, each injected into a real run; every one leaves the wizard able to
// Finish again once the fault is gone.
TEST_F(ConfirmDlgTest, FailuresOfFinish)
{
    const std::string dir = Dir().string();
    // Each case has a name, a road, a change made after entering, the expected message, the box
    // state, whether the request stays, a log line, and a repair after which Finish must succeed.
    struct Case {
        const char* name;
        bool acs;
        std::function<void()> inject; // after entering the page
        const char* message;
        bool checkBoxEnabled;
        bool csrStays;
        std::string logLine;
        std::function<void()> repair;
    };
    const Case cases[] = {
        {"R: template file removed", false,
         [&] { std::filesystem::remove(Dir() / "SSLStoreDefault.txt"); }, kRequestProblems, false,
         false, "config file does not exist or loading of config falied", [&] { Enter(); }},
        {"G: request folder gone", false,
         [&] {
             // The folder is created and then removed, so the request path points into a folder
             // that is gone.
             std::filesystem::create_directory(Dir() / "out");
             record.SetCsrPath((dir + "/out/req.csr").c_str());
             std::filesystem::remove(Dir() / "out");
         },
         kRequestProblems, false, false, "CSR Gen Failed",
         [&] { std::filesystem::create_directory(Dir() / "out"); }},
        {"G: wrong pass phrase of an existing key", false,
         [&] {
             // A failed `ASSERT_TRUE` inside the lambda returns only from the lambda.
             ASSERT_TRUE(step5_test::Run("openssl genrsa -aes128 -passout pass:other -out " + dir +
                                         "/dev.key 1024")
                             .first == 0);
         },
         kRequestProblems, false, false, "CSR Gen Failed", [&] { record.SetKeyPassword("other"); }},
        {"A: certificate unreadable", true,
         [&] { WriteBytes(Dir() / "acs.cer", "not a certificate"); }, kAcsFailed, true, false,
         "Failed to append ACS to .csr",
         [&] { step5_test::WriteAcsIdentity(dir + "/acs.cer", dir + "/acs.key", kAcsPassPhrase); }},
        {"A: key not the certificate's", true,
         [&] {
             step5_test::WriteAcsIdentity(dir + "/other.cer", dir + "/acs.key", kAcsPassPhrase);
         },
         kAcsFailed, true, false, "Failed to append ACS to .csr",
         [&] {
             // Copying "other.cer" over "acs.cer" gives the certificate that matches the key
             // written by the change.
             std::filesystem::copy_file(Dir() / "other.cer", Dir() / "acs.cer",
                                        std::filesystem::copy_options::overwrite_existing);
         }},
        {"P: contents path unwritable", false,
         [&] { std::filesystem::create_directory(Dir() / "CsrContents.txt"); }, kRequestProblems,
         false, true,
         "Error opening a file to write" + std::string(36, ' ') +
             "the content of certificate request!",
         [&] { std::filesystem::remove(Dir() / "CsrContents.txt"); }},
        {"O: contents file not reopenable", false, [&] { page->failReopen = true; },
         kContentsNotFound, true, true, "CSR Gen Complete", [&] { page->failReopen = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an emptied folder and a new page.
        ASSERT_NO_FATAL_FAILURE(StartAfresh());
        if (c.acs) {
            step5_test::WriteAcsIdentity(dir + "/acs.cer", dir + "/acs.key", kAcsPassPhrase);
            UseAcs(dir + "/acs.cer", dir + "/acs.key");
        }
        // The success box from the previous case's repair run is cleared, so the next checks start
        // from an empty list.
        ui.Clear();
        Enter();
        // The change is made after entering, so only Finish meets it.
        c.inject();

        EXPECT_EQ(Page().ValidatePage(), 0);
        EXPECT_EQ(Result(), c.message);
        EXPECT_EQ(CheckBoxEnabled(), c.checkBoxEnabled);
        // The "request folder gone" case writes its request under "out", so both places are
        // checked.
        EXPECT_EQ(Exists("req.csr") || Exists("out/req.csr"), c.csrStays);
        EXPECT_TRUE(Contains(LogTexts(), c.logLine)) << c.logLine;
        EXPECT_TRUE(ui.Messages().empty()); // only success gets a message box
        EXPECT_FALSE(platform::ui::WaitCursor::IsActive());
        // On failure the title stays Step 5's, and the link stays hidden.
        EXPECT_EQ(Page().GetDlgItemText(CConfirmDlg::IDC_GROUP), kStep5Title);
        EXPECT_FALSE(Page().IsWindowVisible(CConfirmDlg::IDC_PORTAL_LINK));

        // A key that the failed run made is the one the next run uses.
        const std::string keyBefore =
            Exists("dev.key") ? ReadBytes(Dir() / "dev.key") : std::string();
        c.repair();
        // After each repair Finish succeeds, and the request verifies at the path in the record.
        EXPECT_EQ(Page().ValidatePage(), 1);
        EXPECT_NE(step5_test::VerifyRequest(record.GetCsrPath()).find("verify OK"),
                  std::string::npos);
        // The key comparison applies only to the own-key road and only when the failed run left a
        // key.
        if (!c.acs && !keyBefore.empty()) {
            EXPECT_EQ(ReadBytes(Dir() / "dev.key"), keyBefore);
        }
    }
}

// On the ACS road no own key is made, the ACS key signs, and the certificate is appended after the
// request with CRLF line ends.
TEST_F(ConfirmDlgTest, FinishWithAnAcsPublisherIdAppendsItsCertificate)
{
    const std::string dir = Dir().string();
    step5_test::WriteAcsIdentity(dir + "/acs.cer", dir + "/acs.key", kAcsPassPhrase);
    UseAcs(dir + "/acs.cer", dir + "/acs.key");
    Enter();
    // The summary shows the ACS key as the private key file.
    EXPECT_NE(Result().find("Private Key File: " + dir + "/acs.key\r\r\n"), std::string::npos);
    ASSERT_EQ(Page().ValidatePage(), 1);

    EXPECT_FALSE(Exists("dev.key")); // no key is made
    const std::string csr = ReadBytes(Csr());
    // The end marker is searched for together with its LF, to find where the request ends.
    const std::size_t end = csr.find("-----END CERTIFICATE REQUEST-----\n");
    ASSERT_NE(end, std::string::npos);
    // 34 is the length of "-----END CERTIFICATE REQUEST-----\n", so the request part includes its
    // last LF.
    const std::string request = csr.substr(0, end + 34);
    const std::string appended = csr.substr(end + 34);
    // The request itself has LF line ends only.
    EXPECT_EQ(request.find('\r'), std::string::npos);
    std::string certificate = ReadBytes(Dir() / "acs.cer");
    std::string withCrLf;
    for (const char c : certificate)
        withCrLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The appended certificate is the file's bytes with each LF turned into CRLF.
    EXPECT_EQ(appended, withCrLf);

    EXPECT_NE(step5_test::VerifyRequest(Csr()).find("verify OK"), std::string::npos);
    // The request carries the certificate's public key, so the ACS key signed it.
    EXPECT_EQ(step5_test::RequestPublicKey(Csr()),
              step5_test::CertificatePublicKey(dir + "/acs.cer"));
    const auto log = LogTexts();
    EXPECT_TRUE(Contains(log, "Using ACS Pub ID to sign .csr"));
    EXPECT_TRUE(Contains(log, "Appending ACS to .csr"));
    // The ACS key's pass phrase appears in no file in plain text.
    EXPECT_TRUE(step5_test::FilesHolding(Dir(), kAcsPassPhrase).empty());
}

// A key that is not the certificate's is found before anything is written: a request of
// the same name from an earlier run stays byte for byte.
TEST_F(ConfirmDlgTest, AcsMismatchKeepsAnEarlierRequestOfTheSameName)
{
    // The first Finish writes a request with the own key. It is kept to compare after the failed
    // run.
    Enter();
    ASSERT_EQ(Page().ValidatePage(), 1);
    const std::string earlier = ReadBytes(Csr());
    const std::string dir = Dir().string();
    // "acs.cer" is written with a key that is not used afterwards. The next line writes "acs.key"
    // with "other.cer", so the two given files do not belong together.
    step5_test::WriteAcsIdentity(dir + "/acs.cer", dir + "/unused.key", kAcsPassPhrase);
    step5_test::WriteAcsIdentity(dir + "/other.cer", dir + "/acs.key", kAcsPassPhrase);
    UseAcs(dir + "/acs.cer", dir + "/acs.key");
    // Messages are cleared so that the first Finish's success box does not count.
    ui.Clear();
    Enter();
    EXPECT_EQ(Page().ValidatePage(), 0);
    EXPECT_EQ(Result(), kAcsFailed);
    EXPECT_TRUE(CheckBoxEnabled());
    // The earlier request is unchanged byte for byte, because the mismatch was found before any
    // write.
    EXPECT_EQ(ReadBytes(Csr()), earlier);
    EXPECT_TRUE(Contains(LogTexts(), "Failed to append ACS to .csr"));
    EXPECT_TRUE(ui.Messages().empty());
}

// Nothing that Finish writes may take the place of a file it reads, or of another output:
// it fails before writing anything.
TEST_F(ConfirmDlgTest, OutputsNeverReplaceInputs)
{
    const std::string dir = Dir().string();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string kept; // the file that must stay as it was
    };
    // In each case an output of Finish, the contents file, would take the place of an input.
    // Finish must fail before writing anything.
    const Case cases[] = {
        {"ACS certificate named like the contents file",
         [&] {
             step5_test::WriteAcsIdentity(dir + "/CsrContents.txt", dir + "/acs.key",
                                          kAcsPassPhrase);
             UseAcs(dir + "/CsrContents.txt", dir + "/acs.key");
         },
         "CsrContents.txt"},
        {"ACS key reached through another folder name",
         [&] {
             // The subfolder lets "sub/../CsrContents.txt" name the same file with a different
             // spelling.
             std::filesystem::create_directory(Dir() / "sub");
             step5_test::WriteAcsIdentity(dir + "/acs.cer", dir + "/CsrContents.txt",
                                          kAcsPassPhrase);
             UseAcs(dir + "/acs.cer", dir + "/sub/../CsrContents.txt");
         },
         "CsrContents.txt"},
        {"existing key linked from the contents file's name",
         [&] {
             // The existing key is written as "real.key". A symbolic link with the contents file's
             // name points to it.
             ASSERT_EQ(step5_test::Run("openssl genrsa -aes128 -passout pass:" +
                                       std::string(kPassPhrase) + " -out " + dir + "/real.key 1024")
                           .first,
                       0);
             // The link target is relative, so it resolves inside the test folder.
             std::filesystem::create_symlink("real.key", Dir() / "CsrContents.txt");
             record.SetKeyFile((dir + "/CsrContents.txt").c_str());
         },
         "real.key"},
        {"new key named like the contents file",
         [&] { record.SetKeyFile((dir + "/CsrContents.txt").c_str()); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartAfresh());
        c.arrange();
        // The kept file is read before entering, so the check below covers the whole run.
        const std::string keptBefore = c.kept.empty() ? "" : ReadBytes(Dir() / c.kept);
        Enter();
        EXPECT_EQ(Page().ValidatePage(), 0);
        EXPECT_EQ(Result(), kRequestProblems);
        EXPECT_FALSE(Exists("req.csr"));
        if (!c.kept.empty()) {
            EXPECT_EQ(ReadBytes(Dir() / c.kept), keptBefore);
        }
        const auto log = LogTexts();
        // In every case the log names the contents file's path as the clash.
        EXPECT_TRUE(Contains(log, "Output file " + dir +
                                      "/CsrContents.txt would replace a file the request needs"))
            << ::testing::PrintToString(log);
        // The request was never made.
        EXPECT_FALSE(Contains(log, "CSR Gen Complete"));
    }
}

// A subject value that a request cannot carry fails Finish instead of being left out.
TEST_F(ConfirmDlgTest, SubjectValueThatCannotBeEncodedFailsFinish)
{
    // The company name has a non-ASCII byte pair after "Acme ". Finish must not drop it silently.
    SetValue("[req_distinguished_name]", "O", "Acme \xC3\x96y");
    Enter();
    EXPECT_EQ(Page().ValidatePage(), 0);
    EXPECT_EQ(Result(), kRequestProblems);
    EXPECT_FALSE(CheckBoxEnabled());
    EXPECT_FALSE(Exists("req.csr"));
    const auto log = LogTexts();
    // The log names the subject key whose value could not be added.
    EXPECT_TRUE(Contains(log, "OID Name could NOT be Added to X509 Name:O"));
    EXPECT_TRUE(Contains(log, "CSR Gen Failed"));
}

// A disk that fills during Finish: the request file is whole or absent, and a contents file
// that could not be written is a failure like the others.
TEST_F(ConfirmDlgTest, FullDiskDuringFinish)
{
    // A successful Finish first makes the key and gives the sizes of the two output files.
    Enter();
    ASSERT_EQ(Page().ValidatePage(), 1); // makes the key; measures the two files
    // The sizes are cast to the type that `ScopedFileSizeLimit` takes.
    const auto csrSize = static_cast<rlim_t>(std::filesystem::file_size(Csr()));
    const auto contentsSize =
        static_cast<rlim_t>(std::filesystem::file_size(Dir() / "CsrContents.txt"));
    // The contents file is more than 200 bytes larger than the request. A limit of the request's
    // size plus 100 therefore lets the request finish but cuts the contents.
    ASSERT_LT(csrSize + 200, contentsSize);
    std::filesystem::remove(Csr());
    // Known earlier contents show that a cut write never replaces the file.
    WriteBytes(Dir() / "CsrContents.txt", "earlier contents");

    struct Case {
        const char* name;
        rlim_t limit;
        bool csrStays;
    };
    const Case cases[] = {
        {"request cut short", csrSize / 2, false},
        {"contents cut short", csrSize + 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a request, so `Exists` shows what this run left.
        std::filesystem::remove(Csr());
        Enter();
        WriteBytes(Dir() / "AppLog.txt", "");
        {
            // The file size limit applies only inside this block.
            const vantrel_test::ScopedFileSizeLimit fullDisk(c.limit);
            EXPECT_EQ(Page().ValidatePage(), 0);
        }
        EXPECT_EQ(Result(), kRequestProblems);
        EXPECT_FALSE(CheckBoxEnabled());
        // Only when the contents were cut does the finished request stay, and then it verifies.
        EXPECT_EQ(Exists("req.csr"), c.csrStays);
        if (c.csrStays) {
            EXPECT_NE(step5_test::VerifyRequest(Csr()).find("verify OK"), std::string::npos);
        }
        // In both cases the earlier contents file is unchanged.
        EXPECT_EQ(ReadBytes(Dir() / "CsrContents.txt"), "earlier contents");
    }
    // Temporary names start with a dot. None may be left after either cut.
    for (const auto& entry : std::filesystem::directory_iterator(Dir()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry;
}

// The crypto library reads no configuration file, also when the ACS certificate is read
// (by Step 3) before any generator exists. Its set-up holds once per process, so the run is
// a child process of its own, started as the program starts: OPENSSL_CONF names a file
// that would allow FIPS algorithms only, and MD5 signing would then fail.
TEST_F(ConfirmDlgTest, LibraryConfigurationIsNeverRead)
{
    // The variable marks the child run and carries the parent's temporary folder, where the ACS
    // files were written.
    const char* childMark = "VANTREL_OPENSSL_CONF_CHILD";
    if (const char* acsFolder = std::getenv(childMark)) {
        const std::string cert = std::string(acsFolder) + "/acs.cer";
        X509* read = nullptr;
        // The certificate is read first, as Step 3 does, before any generator exists.
        ASSERT_EQ(LoadAcsCertificate(cert.c_str(), &read), ACS_CERT_READ);
        FreeAcsCertificate(read);
        UseAcs(cert, std::string(acsFolder) + "/acs.key");
        Enter();
        EXPECT_EQ(Page().ValidatePage(), 1) << Result();
        // The child stops here, and its result reaches the parent through the exit status and
        // output.
        return;
    }
    const std::string dir = Dir().string();
    step5_test::WriteAcsIdentity(dir + "/acs.cer", dir + "/acs.key", kAcsPassPhrase);
    const std::string config = dir + "/fips-only.cnf";
    // This configuration would allow FIPS algorithms only.
    WriteBytes(config, "openssl_conf = openssl_init\n[openssl_init]\nalg_section = algorithms\n"
                       "[algorithms]\ndefault_properties = fips=yes\n");
    // The watch is non-blocking, so the read below returns at once when nothing happened.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // An open or a read of the configuration file would leave an event.
    ASSERT_GE(inotify_add_watch(watch, config.c_str(), IN_OPEN | IN_ACCESS), 0);

    // The full test name limits the child to this one test.
    const std::string name =
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
        "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The child is this same executable, started with both variables set.
    const auto [status, output] =
        step5_test::Run(std::string(childMark) + "=" + step5_test::Quoted(dir) +
                        " OPENSSL_CONF=" + step5_test::Quoted(config) + " " +
                        step5_test::Quoted(std::filesystem::read_symlink("/proc/self/exe")) +
                        " --gtest_filter=" + name);
    EXPECT_EQ(status, 0) << output;
    // The child passed exactly one test.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    char events[4096];
    // With no events queued, the non-blocking read fails with EAGAIN. Any event means the
    // configuration file was opened or read.
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the configuration file was opened";
    close(watch);
}

// Pictures of the page are taken after entering and after Finish, and each picture is checked to
// show the listed items.
TEST_F(ConfirmDlgTest, PagePictures)
{
    Enter();
    const std::string entered = vantrel_test::PicturePath(Dir(), "step5-entered");
    // `GrabToPng` saves the entered page as a picture.
    ASSERT_TRUE(vantrel_test::GrabToPng(&Page(), entered));
    vantrel_test::ExpectPictureShows(&Page(), entered,
                                     {CConfirmDlg::IDC_GROUP, CConfirmDlg::IDC_INFO_TEXT,
                                      CConfirmDlg::IDC_VIEW_CSR, vantrel_test::kStepPicture});
    // Finish must succeed before the second picture is taken.
    ASSERT_EQ(Page().ValidatePage(), 1);
    // Finished: the summary of the request in the result area, and the portal's link.
    const std::string finished = vantrel_test::PicturePath(Dir(), "step5-finished");
    ASSERT_TRUE(vantrel_test::GrabToPng(&Page(), finished));
    vantrel_test::ExpectPictureShows(&Page(), finished,
                                     {CConfirmDlg::IDC_GROUP, CConfirmDlg::IDC_INFO_TEXT,
                                      CConfirmDlg::IDC_PORTAL_LINK, CConfirmDlg::IDC_RESULT,
                                      CConfirmDlg::IDC_VIEW_CSR, vantrel_test::kStepPicture});
}

} // namespace
