// The output file page: the typed name becomes the request and configuration paths, bad
// names are refused with their message, the browse dialog, the texts and the log.
#include "wizard_step1/PageTestSupport.h"

#include "resources/StringTable.h"
#include "support/ScopedEnv.h"
#include "wizard/controls/FilterEdit.h"
#include "wizard/controls/HyperLink.h"
#include "wizard/pages/DevAccessDlg.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <sys/stat.h>

namespace {

using vantrel_test::LogTexts;
using vantrel_test::PageTest;

// The output file's edit: Edit() reaches it as a QLineEdit, and every test types and reads names
// through this id.
constexpr int kOutputFile = 1034;

class DevAccessDlgTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // CreatePage builds the page on the fixture's record and stores as a hidden child of the
        // frame. ShowFrame then waits until the frame is the active window, which the focus checks
        // and typed keys below rely on.
        m_page = CreatePage<CDevAccessDlg>();
        ShowFrame(m_page);
    }

    QLineEdit* Edit() const { return m_page->Item<QLineEdit>(kOutputFile); }

    CDevAccessDlg* m_page = nullptr;
};

// One accepted name with the request and configuration paths it must give; the test joins both to
// Cwd(), so they are written relative.
struct PathCase {
    const char* typed;
    const char* csr; // relative to the working directory
    const char* cnf;
};

TEST_F(DevAccessDlgTest, TypedNamesBecomeAbsoluteRequestAndConfigurationPaths)
{
    // An absolute name inside the working directory is kept where it points.
    const std::string absolute = Cwd() + "/abs/y";
    // The .cnf path is the request path with its last extension replaced. "a.csr.bak" is kept as
    // the request and gives "a.csr.cnf", while "a.txt" becomes "a.txt.csr" and "a.txt.cnf".
    const PathCase cases[] = {
        {"a", "a.csr", "a.cnf"},
        {"a.csr", "a.csr", "a.cnf"},
        {"a.CSR", "a.CSR.csr", "a.CSR.cnf"}, // the ".csr" test respects letter case
        {"  a  ", "a.csr", "a.cnf"},
        {"a.txt", "a.txt.csr", "a.txt.cnf"},
        {"a.csr.bak", "a.csr.bak", "a.csr.cnf"}, // ".csr" anywhere in the file name
        {"sub/x", "sub/x.csr", "sub/x.cnf"},
        {"deep/er/x.csr", "deep/er/x.csr", "deep/er/x.cnf"},
        {"my.csr.d/x", "my.csr.d/x.csr", "my.csr.d/x.cnf"}, // dots of a folder do not count
        {absolute.c_str(), "abs/y.csr", "abs/y.cnf"},
    };
    // All cases share one page and record. The ASSERT on Next stops the loop at the first refused
    // name, since the later checks would read a stale record.
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.typed);
        m_page->SetDlgItemText(kOutputFile, c.typed);
        ASSERT_TRUE(Next(m_page));
        EXPECT_EQ(m_record.GetCsrPath(), Cwd() + "/" + c.csr);
        EXPECT_EQ(m_record.GetCnfPath(), Cwd() + "/" + c.cnf);
        // Next also makes the request's folder, which the "sub" and "deep/er" cases need.
        EXPECT_TRUE(std::filesystem::is_directory(
            std::filesystem::path(m_record.GetCsrPath()).parent_path()));
        // The edit keeps the name as typed; only the record holds the completed path.
        EXPECT_EQ(m_page->GetDlgItemText(kOutputFile), c.typed);
    }
    // No case may raise a message box of any kind.
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(DevAccessDlgTest, LeadingTildeIsTheHomeFolder)
{
    // The home folder lies beside the working directory, so no "~" folder can hide in it.
    const std::string home = Cwd() + "/home";
    std::filesystem::create_directory(home);
    // HOME points at the new folder, so "~/certs/req" has to resolve under it. The leading blanks
    // show that trimming happens before the tilde is looked at.
    const vantrel_test::ScopedEnv homeVariable("HOME", home.c_str());
    m_page->SetDlgItemText(kOutputFile, "  ~/certs/req");
    ASSERT_TRUE(Next(m_page));
    EXPECT_EQ(m_record.GetCsrPath(), home + "/certs/req.csr");
    EXPECT_EQ(m_record.GetCnfPath(), home + "/certs/req.cnf");
    EXPECT_TRUE(std::filesystem::is_directory(home + "/certs"));
    // A "~" relative to the working directory must not exist: the tilde was expanded, not taken as
    // a folder name.
    EXPECT_FALSE(std::filesystem::exists("~"));
    EXPECT_EQ(m_page->GetDlgItemText(kOutputFile), "  ~/certs/req");
}

TEST_F(DevAccessDlgTest, FolderIsCreatedByNextAndNotBefore)
{
    m_page->SetDlgItemText(kOutputFile, "new/folder/report");
    EXPECT_FALSE(std::filesystem::exists("new"));
    // ValidatePage alone makes the folders, and 1 means accepted. OnLeavePage then stores the
    // path, so the record is checked only after both.
    ASSERT_EQ(m_page->ValidatePage(), 1);
    EXPECT_TRUE(std::filesystem::is_directory("new/folder"));
    m_page->OnLeavePage();
    EXPECT_EQ(m_record.GetCsrPath(), Cwd() + "/new/folder/report.csr");
}

// The page's messages as the user reads them; each check compares them whole.
constexpr const char* kSelectOutput = "Select an output file.";
constexpr const char* kFolderFailed = "The folder of the output file cannot be created.";
constexpr const char* kTooLong = "The output file's path is too long.";
constexpr const char* kNotAFile =
    "The output file or its .cnf file is a folder or another item that is not a file.";

// The typed name is a std::string because the overlong cases are built at run time.
struct RefusedName {
    std::string typed;
    const char* message;
};

TEST_F(DevAccessDlgTest, UnusableNamesAreRefusedWithTheirMessageAndFocus)
{
    WriteBytes("file", "a regular file");
    // 1030 characters exceed the record's 1023 even before the working directory is joined. The
    // folder case has 600 + 1 + 600 = 1201 characters, and its first folder must not be made,
    // which is checked after the loop.
    const std::string overLong = std::string(1030, 'n');
    const std::string overLongFolder = std::string(600, 'f') + "/" + std::string(600, 'g');
    const RefusedName cases[] = {
        {"", kSelectOutput},         {"   ", kSelectOutput},           {".csr", kSelectOutput},
        {"sub/.csr", kSelectOutput}, {"sub/", kSelectOutput},          {"/x", kSelectOutput},
        {"file/x", kFolderFailed},   {"file/deeper/x", kFolderFailed}, {overLong, kTooLong},
        {overLongFolder, kTooLong},  {"~/" + overLong, kTooLong},
    };
    // Earlier paths in the record let each case prove that a refused name changes nothing stored.
    m_record.SetCsrPath("/earlier/a.csr");
    m_record.SetCnfPath("/earlier/a.cnf");
    for (const auto& [typed, text] : cases) {
        // Only the first 20 characters go into the trace, so the long names do not flood the
        // failure output.
        SCOPED_TRACE(typed.substr(0, 20));
        // Clear drops the previous case's message, so ExpectOneMessage sees only this one.
        m_ui.Clear();
        m_page->SetDlgItemText(kOutputFile, typed);
        // Focus goes to the browse button first, so HasFocus below shows that the refusal moved it
        // back to the edit.
        m_page->SetFocus(1032);
        EXPECT_EQ(m_page->ValidatePage(), 0);
        ASSERT_NO_FATAL_FAILURE(ExpectOneMessage(text, "Error", MB_OK));
        EXPECT_EQ(m_ui.Messages()[0].owner, m_page);
        EXPECT_TRUE(m_page->HasFocus(kOutputFile));
        EXPECT_STREQ(m_record.GetCsrPath(), "/earlier/a.csr");
        EXPECT_STREQ(m_record.GetCnfPath(), "/earlier/a.cnf");
        // The edit keeps the refused text for the user to correct.
        EXPECT_EQ(m_page->GetDlgItemText(kOutputFile), typed);
    }
    // A refused name leaves no folder behind.
    std::error_code error;
    EXPECT_FALSE(std::filesystem::exists(std::string(600, 'f'), error));
    EXPECT_FALSE(std::filesystem::exists("sub", error));
}

// Finish saves the request and the .cnf over whatever file stands at their names; a folder,
// FIFO or device there cannot be replaced, so Next refuses the name before anything is made.
TEST_F(DevAccessDlgTest, FolderFifoOrDeviceAtTheOutputIsRefused)
{
    // Each item blocks one of the two outputs. "taken" and " taken.csr " hit the folder at the
    // request name, and "cnf" and "cnf.csr" the folder at the .cnf name. "in/pipe" and "pipe.csr"
    // hit a FIFO at either name, and the two links lead to a folder and to a device.
    std::filesystem::create_directory("taken.csr");
    std::filesystem::create_directory("cnf.cnf");
    std::filesystem::create_directory("in");
    ASSERT_EQ(mkfifo("in/pipe.csr", 0600), 0);
    ASSERT_EQ(mkfifo("pipe.cnf", 0600), 0);
    std::filesystem::create_symlink("taken.csr", "to-folder.csr");
    std::filesystem::create_symlink("/dev/null", "device.csr");
    m_record.SetCsrPath("/earlier/a.csr");
    m_record.SetCnfPath("/earlier/a.cnf");
    for (const char* typed : {"taken.csr", "taken", " taken.csr ", "cnf", "cnf.csr", "in/pipe",
                              "pipe.csr", "to-folder.csr", "device"}) {
        SCOPED_TRACE(typed);
        m_ui.Clear();
        m_page->SetDlgItemText(kOutputFile, typed);
        m_page->SetFocus(1032);
        EXPECT_EQ(m_page->ValidatePage(), 0);
        ASSERT_NO_FATAL_FAILURE(ExpectOneMessage(kNotAFile, "Error", MB_OK));
        EXPECT_TRUE(m_page->HasFocus(kOutputFile));
        // The saving call also gives 0 for these names, and the record still holds the earlier
        // paths after it.
        EXPECT_EQ(m_page->SaveOutputFile(), 0);
        EXPECT_STREQ(m_record.GetCsrPath(), "/earlier/a.csr");
        EXPECT_STREQ(m_record.GetCnfPath(), "/earlier/a.cnf");
    }
    // The folders stay empty and the FIFOs remain FIFOs: nothing was written over them.
    EXPECT_TRUE(std::filesystem::is_empty("taken.csr"));
    EXPECT_TRUE(std::filesystem::is_empty("cnf.cnf"));
    EXPECT_TRUE(std::filesystem::is_fifo("in/pipe.csr"));
    EXPECT_TRUE(std::filesystem::is_fifo("pipe.cnf"));

    // Files, also behind a link or a link that leads nowhere yet, are replaced at Finish.
    WriteBytes("old.csr", "an earlier request");
    WriteBytes("old.cnf", "an earlier configuration");
    std::filesystem::create_symlink("old.csr", "to-file.csr");
    std::filesystem::create_symlink("nowhere", "dangling.csr");
    m_ui.Clear();
    // "to-file" ends at a regular file and "dangling" at a link whose target does not exist yet.
    // Both pass Next, and the record holds the link's own path, not its target.
    for (const char* typed : {"old", "to-file", "dangling"}) {
        SCOPED_TRACE(typed);
        m_page->SetDlgItemText(kOutputFile, typed);
        EXPECT_TRUE(Next(m_page));
        EXPECT_EQ(m_record.GetCsrPath(), Cwd() + "/" + typed + ".csr");
    }
    EXPECT_TRUE(m_ui.Messages().empty());
}

// A relative name needs the working directory: when it is gone, the name is refused with the
// page's message instead of landing in "/"; an absolute name still goes where it says.
TEST_F(DevAccessDlgTest, RelativeNameWithoutAWorkingDirectoryIsRefused)
{
    // The old directory is captured first, because once the working directory is removed Cwd()
    // falls back to "(unknown)".
    const std::string here = Cwd();
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    // Removing the folder through Dir() leaves the process inside a directory that no longer
    // exists.
    std::filesystem::remove(Dir() / "gone");
    m_page->SetDlgItemText(kOutputFile, "report");
    EXPECT_EQ(m_page->ValidatePage(), 0);
    ASSERT_NO_FATAL_FAILURE(ExpectOneMessage(kSelectOutput, "Error", MB_OK));
    // The record stays empty, so nothing was stored under "/".
    EXPECT_STREQ(m_record.GetCsrPath(), "");

    m_page->SetDlgItemText(kOutputFile, here + "/report");
    ASSERT_TRUE(Next(m_page));
    EXPECT_EQ(m_record.GetCsrPath(), here + "/report.csr");
    EXPECT_EQ(m_record.GetCnfPath(), here + "/report.cnf");
}

TEST_F(DevAccessDlgTest, PathOfExactlyTheRecordsSizeIsAccepted)
{
    const std::string prefix = Cwd() + "/";
    // With a working directory of "/tmp/t", the prefix "/tmp/t/" has 7 characters and the name
    // 1023 - 7 - 4 = 1012. The request path is then exactly 1023 characters; one more "x" makes
    // 1024, which is refused.
    const std::string name(1023 - prefix.size() - 4, 'x'); // plus ".csr"
    m_page->SetDlgItemText(kOutputFile, name);
    ASSERT_TRUE(Next(m_page));
    EXPECT_EQ(std::string(m_record.GetCsrPath()).size(), 1023u);
    m_page->SetDlgItemText(kOutputFile, name + "x");
    EXPECT_EQ(m_page->ValidatePage(), 0);
    // The refusal's message is the latest one shown.
    EXPECT_EQ(m_ui.Messages().back().text, kTooLong);
}

TEST_F(DevAccessDlgTest, TypingFillsTheEditAndReentryShowsTheStoredPath)
{
    Edit()->setFocus();
    // Real key clicks go through the edit's own input handling, which SetDlgItemText bypasses.
    QTest::keyClicks(Edit(), "report");
    ASSERT_TRUE(Next(m_page));
    EXPECT_EQ(m_page->GetDlgItemText(kOutputFile), "report");
    // Re-entering refills the edit from the record, so the completed absolute path replaces the
    // typed "report".
    m_page->OnEnterPage();
    EXPECT_EQ(m_page->GetDlgItemText(kOutputFile), Cwd() + "/report.csr");
}

TEST_F(DevAccessDlgTest, CharactersFrom128UpCannotBeTyped)
{
    Edit()->setFocus();
    // TypeText sends each character as a key event and gives characters above 127 no key code. The
    // page drops the one such character and keeps "r", "p" and "~".
    vantrel_test::TypeText(Edit(), QString::fromUtf8("r\xC3\xA9p~"));
    EXPECT_EQ(m_page->GetDlgItemText(kOutputFile), "rp~");
}

TEST_F(DevAccessDlgTest, BrowseAsksForARequestFileAndPutsTheChoiceIntoTheEdit)
{
    // The fake UI answers the next file dialog with this path and records the request it was asked
    // with.
    m_ui.ChooseFile("/chosen/place/out.csr");
    m_page->Item<QPushButton>(1032)->click();
    ASSERT_EQ(m_ui.FileDialogs().size(), 1u);
    const platform::ui::FileDialogRequest& request = m_ui.FileDialogs()[0];
    EXPECT_EQ(request.filter, "Certificate Request File (*.csr)|*.csr||");
    EXPECT_EQ(request.defaultExtension, "csr");
    EXPECT_EQ(request.initialName, "*.csr");
    EXPECT_EQ(request.flags, 0x0Eu);
    EXPECT_EQ(m_page->GetDlgItemText(kOutputFile), "/chosen/place/out.csr");
    // Nothing is created or stored until Next.
    EXPECT_FALSE(std::filesystem::exists("/chosen"));
    EXPECT_STREQ(m_record.GetCsrPath(), "");

    // A cancelled dialog still counts as a request but leaves the edit and the record as they
    // were.
    m_ui.CancelFileDialog();
    m_page->Item<QPushButton>(1032)->click();
    EXPECT_EQ(m_ui.FileDialogs().size(), 2u);
    EXPECT_EQ(m_page->GetDlgItemText(kOutputFile), "/chosen/place/out.csr");
    EXPECT_STREQ(m_record.GetCsrPath(), "");
}

TEST_F(DevAccessDlgTest, LogsEnteringSavingAndLeavingOnly)
{
    // SetUp empties AppLog.txt after the stores are made, and creating the page adds no line.
    EXPECT_TRUE(LogTexts().empty()); // creation enters nothing
    m_page->OnEnterPage();
    m_page->SetDlgItemText(kOutputFile, "");
    // A refused Next logs nothing, so only three lines are expected: entering, saving and leaving.
    EXPECT_FALSE(Next(m_page));
    m_page->SetDlgItemText(kOutputFile, "a");
    EXPECT_TRUE(Next(m_page));
    const std::vector<std::string> expected = {"Entering DevAccess Dialog..",
                                               "Developer access dialog field data is saved",
                                               "Exiting DevAccess Dialog.."};
    EXPECT_EQ(LogTexts(), expected);
}

TEST_F(DevAccessDlgTest, TextsLabelsAndPortalLink)
{
    m_page->OnEnterPage();
    EXPECT_EQ(m_page->GetDlgItemText(1008), "Step 1: Orvanta Developer Certificates");
    EXPECT_EQ(m_page->GetDlgItemText(1009), "Specify name of the output file:");
    // The welcome leaves blank room for the portal's link.
    EXPECT_EQ(m_page->GetDlgItemText(1056),
              "Welcome to the Orvanta Developer Certificate Request Wizard. The information you "
              "provide in this simple 5-stage process will be used to generate a Orvanta "
              "Developer Certificate, which will allow you to test and develop applications more "
              "easily on your own Orvanta OS smartphone. Once the wizard is finished, submit the "
              "output file (with extension .csr) to the Orvanta Signed portal at" +
                  std::string(61, ' ') +
                  "to obtain your Orvanta Developer Certificate.\r\r\n\r\r\nYou must begin the "
                  "process by specifying the name and location of the Orvanta Developer "
                  "Certificate Request file (.csr) you wish to create. If you specify a file which "
                  "already exists, it will be overwritten with a new file.");
    // The link widget shows the portal address as its own text, apart from the welcome text.
    EXPECT_EQ(m_page->GetDlgItemText(1077), "https://www.orvantasigned.com");
    // The browse button's label.
    EXPECT_EQ(m_page->GetDlgItemText(1032), "...");

    // LinkLiesOverBlankRoom samples points along the link's middle row. Each must fall on a blank
    // or past the end of the text, which is the room the 61 spaces leave.
    auto* text = m_page->Item<QPlainTextEdit>(1056);
    auto* link = m_page->Item<CHyperLink>(1077);
    EXPECT_TRUE(vantrel_test::LinkLiesOverBlankRoom(text, link));
    m_ui.Clear();
    // Clicking the link hands its address to the shell once, and the fake UI records it.
    link->OnClicked();
    ASSERT_EQ(m_ui.ShellOpens().size(), 1u);
    EXPECT_EQ(m_ui.ShellOpens()[0], "https://www.orvantasigned.com");
}

TEST_F(DevAccessDlgTest, Screenshot)
{
    m_page->OnEnterPage();
    // A long absolute name fills the edit so the picture shows it. Screenshot also checks that
    // each listed control appears in the saved picture.
    m_page->SetDlgItemText(kOutputFile, "/home/developer/requests/phone.csr");
    // The step's title, the welcome text with its link, the output file's label, field and
    // button, and the step picture.
    Screenshot(m_page, "step1",
               {1008, 1056, 1077, 1009, kOutputFile, 1032, vantrel_test::kStepPicture});
}

} // namespace
