// The IMEI editor's import, its report and the export.
#include "EditorSupport.h"
#include "support/FakeUi.h"
#include "support/LogSupport.h"
#include "support/PaintWatch.h"
#include "support/ProcessSupport.h"
#include "support/ReadFault.h"
#include "support/ScopedEnv.h"
#include "support/SyscallFaults.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include "wizard/base/FramePacer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <QLabel>
#include <QStandardPaths>
#include <set>
#include <sys/stat.h>

using imei_test::Items;
using imei_test::List;
using imei_test::MakeImei;
using imei_test::MakeImeiList;
using imei_test::RunEditor;

namespace fs = std::filesystem;

namespace {

// The same flags are expected on the Open dialog of Import and the Save dialog of Export.
constexpr unsigned kFileDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;

// Puts a CR before every LF, so "a\nb\n" becomes "a\r\nb\r\n". Text that already holds CR LF would
// get a second CR, so only LF text is passed in.
std::string WithCrLf(const std::string& text)
{
    std::string result;
    for (const char c : text) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

// Comments, an empty line, blanks only, " #x", repeats within the file and of the list,
// tab padding; lines end with CR LF.
const char* const kFixture = "# IMEIs of the test phones\n" // 1 comment
                             "\n"                           // 2 empty
                             "123456789012345\n"            // 3 added
                             "   \n"                        // 4 corrupt
                             " #x\n"                        // 5 corrupt
                             "\t12345678-123456-1\t\n"      // 6 added, trimmed
                             "123456789012345\n"            // 7 repeat in the file
                             "111111111111111\n"            // 8 held by the list
                             "12345\n"                      // 9 corrupt
                             "#another comment\n"           // 10 comment
                             "222222222222222\n";           // 11 added

// Import tests run with an ACS Pub ID, so Import is enabled and the limit is 1000. The report is
// kept in the test's own cache folder, and the lists of refused lines from the last import through
// the button are held in members.
class ImeiImportTest : public vantrel_test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The report goes to the user's cache folder: keep it inside the test's folder.
        m_cache.emplace("XDG_CACHE_HOME", (Dir() / "cache").c_str());
        // Import is disabled without an ACS Pub ID (see the last tests in this file), so every
        // import here needs it.
        record.SetAcsPubId(true);
    }

    void TearDown() override
    {
        // The cache variable is restored before the base class removes the temporary folder.
        m_cache.reset();
        TempDirTest::TearDown();
    }

    // Writes the bytes exactly as given, so line ends are whatever the caller chose.
    std::string WriteFixture(const std::string& name, const std::string& text)
    {
        const std::string path = (Dir() / name).string();
        WriteBytes(path, text);
        return path;
    }

    // Imports `path` through the Import button in an editor that holds `list`.
    std::vector<std::string> ImportThroughButton(const std::string& list, const std::string& path,
                                                 bool unlimited = false)
    {
        // A new editor per call, so each import starts from `list` alone.
        CImeiEditorDlg editor(nullptr, &record, unlimited);
        editor.SetImeiList(list);
        std::vector<std::string> items;
        // Queues the path that FakeUi returns from the next file dialog, which is the one OnImport
        // opens.
        ui.ChooseFile(path);
        RunEditor(editor, [&](CImeiEditorDlg& dlg) {
            dlg.OnImport();
            items = Items(dlg);
            // The refused-line lists are copied while the dialog is still running, for the test to
            // check after it returns.
            m_duplicates = dlg.GetDuplicates();
            m_corrupt = dlg.GetCorrupt();
            m_overflowed = dlg.GetOverflowed();
        });
        return items;
    }

    CRequestData record;
    vantrel_test::FakeUi ui;
    // Entries read "<line number>#<trimmed text>", as the report lists them.
    std::vector<std::string> m_duplicates;
    std::vector<std::string> m_corrupt;
    std::vector<std::string> m_overflowed;

private:
    // Held in an optional so the variable is set only once the temporary folder exists, and undone
    // in TearDown.
    std::optional<vantrel_test::ScopedEnv> m_cache;
};

TEST_F(ImeiImportTest, ImportCountsEveryKindOfLine)
{
    const std::string path = WriteFixture("imeis.txt", WithCrLf(kFixture));
    CImeiEditorDlg editor(nullptr, &record, false);
    editor.SetImeiList("111111111111111");
    RunEditor(editor, [&](CImeiEditorDlg& dlg) {
        int added = 0, duplicates = 0, overflowed = 0, corrupt = 0, lines = 0;
        // Called directly, so no file dialog, message or report is involved. A return of 0 is
        // success.
        EXPECT_EQ(dlg.ImportImeiFile(path, added, duplicates, overflowed, corrupt, lines), 0);
        EXPECT_EQ(added, 3);
        EXPECT_EQ(duplicates, 2);
        EXPECT_EQ(overflowed, 0);
        EXPECT_EQ(corrupt, 3);
        EXPECT_EQ(lines, 11);
        EXPECT_EQ(dlg.GetDuplicates(),
                  (std::vector<std::string>{"7#123456789012345", "8#111111111111111"}));
        // Corrupt entries carry the trimmed text: "   " becomes empty ("4#"), and " #x" becomes
        // "#x", so it is not taken as a comment.
        EXPECT_EQ(dlg.GetCorrupt(), (std::vector<std::string>{"4#", "5##x", "9#12345"}));
        EXPECT_TRUE(dlg.GetOverflowed().empty());
        // The list is sorted, with the held IMEI and the three added ones in order.
        EXPECT_EQ(Items(dlg), (std::vector<std::string>{"111111111111111", "12345678-123456-1",
                                                        "123456789012345", "222222222222222"}));
    });
}

TEST_F(ImeiImportTest, LfOnlyFileImportsTheSame)
{
    const std::string crlf = WriteFixture("crlf.txt", WithCrLf(kFixture));
    const std::string lf = WriteFixture("lf.txt", kFixture);
    // Both imports start from an empty list, and the corrupt entries are saved before the second
    // import overwrites the members.
    const std::vector<std::string> fromCrLf = ImportThroughButton("", crlf);
    const std::vector<std::string> corruptCrLf = m_corrupt;
    // The same items and the same corrupt entries show that a CR before the LF does not change how
    // a line is read.
    EXPECT_EQ(ImportThroughButton("", lf), fromCrLf);
    EXPECT_EQ(m_corrupt, corruptCrLf);
}

TEST_F(ImeiImportTest, ReportHoldsTheHeadAndTheRefusedLines)
{
    const std::string path = WriteFixture("imeis.txt", WithCrLf(kFixture));
    // Yes to the question about viewing the log, so the report is kept and opened.
    ui.AnswerNext(IDYES);
    bool busyWhileAsked = false;
    // Records whether the wait cursor was shown when the summary appeared.
    ui.onMessage = [&](const vantrel_test::FakeUi::Message& message) {
        busyWhileAsked = message.waitCursor;
    };
    ImportThroughButton("111111111111111", path);

    const std::string report = CImeiEditorDlg::GetReportPath();
    // The report sits in XDG_CACHE_HOME (set in SetUp), in a folder named after the application.
    EXPECT_EQ(report,
              (Dir() / "cache" / QCoreApplication::applicationName().toStdString() / "IMEI_Log.txt")
                  .string());
    const std::string expected = "Log file     : " + report +
                                 "\n"
                                 "IMEI file    : " +
                                 path +
                                 "\n"
                                 "Added        : 3\n"
                                 "Corrupted    : 3\n"
                                 "Duplicates   : 2\n"
                                 "Overflowed   : 0\n"
                                 "Lines parsed : 11\n"
                                 "\n"
                                 "Help : <Line number>#<Parsed IMEIs>\n"
                                 "\n"
                                 "[Duplicate IMEIs]\n"
                                 "\n"
                                 "7#123456789012345\n"
                                 "8#111111111111111\n"
                                 "\n"
                                 "[Corrupt IMEIs]\n"
                                 "\n"
                                 "4#\n"
                                 "5##x\n"
                                 "9#12345\n";
    // The report is written with CR LF line ends. Sections list duplicates before corrupt lines,
    // and each section appears only when it has entries (see the overflow test).
    EXPECT_EQ(ReadBytes(report), WithCrLf(expected));

    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text,
              imei_test::ImportSummary(3, 3, 2, 0) + imei_test::kViewReportQuestion);
    EXPECT_EQ(ui.Messages()[0].caption, "Success!");
    EXPECT_EQ(ui.Messages()[0].style, MB_YESNO | MB_ICONINFORMATION);
    EXPECT_TRUE(busyWhileAsked);
    // Yes opens the report itself through the shell.
    EXPECT_EQ(ui.ShellOpens(), (std::vector<std::string>{report}));
    ASSERT_EQ(ui.Pauses().size(), 1u);
    EXPECT_TRUE(ui.Pauses()[0].waitCursor);
    EXPECT_FALSE(platform::ui::WaitCursor::IsActive());

    // The folder and the report are the user's own.
    struct stat info {};
    // The report's folder is created with mode 0700, and the report with mode 0600.
    ASSERT_EQ(stat(fs::path(report).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(report.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The report's folder is synced after its rename; a failed sync is logged and the import goes
// on: the report is whole and is offered as always.
TEST_F(ImeiImportTest, ReportWhoseFolderCannotBeSyncedIsLoggedAndShown)
{
    // Captures the log so the message about the failed sync can be found afterwards.
    vantrel_test::PrepareLog();
    const std::string path = WriteFixture("imeis.txt", WithCrLf(kFixture));
    const std::string report = CImeiEditorDlg::GetReportPath();
    fs::create_directories(fs::path(report).parent_path());
    const fs::path folder = fs::canonical(fs::path(report).parent_path());
    ui.AnswerNext(IDYES);
    std::vector<std::string> items;
    {
        // The fault is aimed at an fsync of the report's folder, which is named by its parent
        // folder and its own name, and fails with EIO.
        const vantrel_test::SyscallFault fault(vantrel_test::FileCall::Fsync,
                                               folder.parent_path().string(),
                                               folder.filename().string(), 1, EIO);
        VANTREL_REQUIRE_SYSCALL_FAULTS(fault);
        items = ImportThroughButton("111111111111111", path);
        // Shows the import reached the folder sync.
        EXPECT_TRUE(fault.Injected());
    }
    // The failed sync changes nothing in the import: four items, the whole report, the summary
    // with its question, and the report opened.
    EXPECT_EQ(items.size(), 4u);
    EXPECT_NE(ReadBytes(report).find("[Corrupt IMEIs]"), std::string::npos);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text,
              imei_test::ImportSummary(3, 3, 2, 0) + imei_test::kViewReportQuestion);
    EXPECT_EQ(ui.ShellOpens(), (std::vector<std::string>{report}));
    const std::vector<std::string> log = vantrel_test::LogTexts();
    // The log line names the report and ends with the text the system gives for EIO.
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Import report " + report +
                            " is written but its folder could not be synced: Input/output error"),
              log.end());
}

TEST_F(ImeiImportTest, ReportIsDeletedWhenNotWanted)
{
    // The single line "12" is too short, so the import has one corrupt line and a report to offer.
    const std::string path = WriteFixture("imeis.txt", "12\n");
    ui.AnswerNext(IDNO);
    ImportThroughButton("", path);
    // No to the question deletes the report rather than leaving it behind.
    EXPECT_FALSE(fs::exists(CImeiEditorDlg::GetReportPath()));
    EXPECT_TRUE(ui.ShellOpens().empty());
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text,
              imei_test::ImportSummary(0, 1, 0, 0) + imei_test::kViewReportQuestion);
}

TEST_F(ImeiImportTest, CleanImportWritesNoReport)
{
    const std::string report = CImeiEditorDlg::GetReportPath();
    fs::create_directories(fs::path(report).parent_path());
    // An earlier report is planted to show that a clean import does not touch it.
    WriteBytes(report, "earlier report");
    const std::string path =
        WriteFixture("imeis.txt", WithCrLf("# two\n\n" + MakeImei(1) + "\n" + MakeImei(2) + "\n"));
    EXPECT_EQ(ImportThroughButton("", path), (std::vector<std::string>{MakeImei(1), MakeImei(2)}));
    ASSERT_EQ(ui.Messages().size(), 1u);
    // With nothing refused, the summary has no question and uses MB_OK.
    EXPECT_EQ(ui.Messages()[0].text, imei_test::ImportSummary(2, 0, 0, 0));
    EXPECT_EQ(ui.Messages()[0].caption, "Success!");
    EXPECT_EQ(ui.Messages()[0].style, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(ReadBytes(report), "earlier report");

    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    EXPECT_EQ(ui.FileDialogs()[0].defaultExtension, "txt");
    // Import opens with "*.txt" as the initial name and the IMEI filter first.
    EXPECT_EQ(ui.FileDialogs()[0].initialName, "*.txt");
    EXPECT_EQ(ui.FileDialogs()[0].filter, "IMEI File (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(ui.FileDialogs()[0].flags, kFileDialogFlags);
    EXPECT_EQ(ui.FileDialogs()[0].kind, platform::ui::FileDialogKind::Open);
}

TEST_F(ImeiImportTest, ImportBeyondTheLimitOverflows)
{
    std::string text;
    // 1005 distinct IMEIs, numbered 0 to 1004.
    for (int i = 0; i < 1005; ++i)
        text += MakeImei(i) + "\n";
    const std::string path = WriteFixture("many.txt", WithCrLf(text));
    ui.AnswerNext(IDYES);
    const std::vector<std::string> items = ImportThroughButton("", path);
    // The first 1000 lines fill the limit of 1000. Zero-padded numbers sort like the numbers, so
    // the last item is number 999.
    EXPECT_EQ(items.size(), 1000u);
    EXPECT_EQ(items.back(), MakeImei(999));
    EXPECT_EQ(m_overflowed,
              (std::vector<std::string>{"1001#" + MakeImei(1000), "1002#" + MakeImei(1001),
                                        "1003#" + MakeImei(1002), "1004#" + MakeImei(1003),
                                        "1005#" + MakeImei(1004)}));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text,
              imei_test::ImportSummary(1000, 0, 0, 5) + imei_test::kViewReportQuestion);
    const std::string report = ReadBytes(CImeiEditorDlg::GetReportPath());
    // The report has an Overflowed section, and no empty Duplicate or Corrupt sections.
    EXPECT_NE(report.find("Overflowed   : 5\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\n[Overflowed IMEIs]\r\n\r\n1001#" + MakeImei(1000) + "\r\n"),
              std::string::npos);
    EXPECT_EQ(report.find("[Duplicate IMEIs]"), std::string::npos);
    EXPECT_EQ(report.find("[Corrupt IMEIs]"), std::string::npos);
}

TEST_F(ImeiImportTest, UnlimitedNeverOverflowsAndRepeatsStillCount)
{
    std::string text;
    for (int i = 0; i < 1200; ++i)
        text += MakeImei(i % 1100) + "\n";
    const std::string path = WriteFixture("many.txt", text);
    EXPECT_EQ(ImportThroughButton("", path, true).size(), 1100u);
    EXPECT_TRUE(m_overflowed.empty());
    ASSERT_EQ(m_duplicates.size(), 100u);
    EXPECT_EQ(m_duplicates.front(), "1101#" + MakeImei(0));
}

TEST_F(ImeiImportTest, UnlimitedImportTakesAndRefusesLinesAsOneAfterAnother)
{
    // Repeats of earlier lines far back and near, of the list, and corrupt lines between:
    // whether the IMEIs reach the list every hundred lines or all at the end, the list, the
    // counts and the report are those of taking the lines one after another.
    std::string text;
    // The expected results are built the way a line-by-line import would go.
    std::vector<std::string> corrupt;
    std::vector<std::string> repeats;
    // Seeded with the IMEI the list already holds, so its first repeat in the file counts as a
    // duplicate.
    std::set<std::string> held{MakeImei(5)};
    for (int line = 1; line <= 700; ++line) {
        if (line % 97 == 0) {
            text += "12345\n";
            corrupt.push_back(std::to_string(line) + "#12345");
            continue;
        }
        // Numbers are taken modulo 300 over 700 lines, so repeats come both far back and close
        // together.
        const std::string imei = MakeImei((line * 37) % 300);
        text += imei + "\n";
        if (!held.insert(imei).second)
            repeats.push_back(std::to_string(line) + "#" + imei);
    }
    const std::string path = WriteFixture("repeats.txt", text);
    for (const auto interval :
         {CFramePacer::Clock::duration{}, CFramePacer::Clock::duration{std::chrono::hours(1)}}) {
        SCOPED_TRACE(interval.count());
        // SetInterval returns the interval it replaced, which is restored after each run.
        const auto previous = CFramePacer::SetInterval(interval);
        CImeiEditorDlg editor(nullptr, &record, true);
        editor.SetImeiList(MakeImei(5));
        RunEditor(editor, [&](CImeiEditorDlg& dlg) {
            int added = 0, duplicates = 0, overflowed = 0, bad = 0, lines = 0;
            EXPECT_EQ(dlg.ImportImeiFile(path, added, duplicates, overflowed, bad, lines), 0);
            // The seed was in the list before the import, so it is not counted as added.
            EXPECT_EQ(added, static_cast<int>(held.size()) - 1);
            EXPECT_EQ(duplicates, static_cast<int>(repeats.size()));
            EXPECT_EQ(bad, static_cast<int>(corrupt.size()));
            EXPECT_EQ(lines, 700);
            EXPECT_EQ(dlg.GetDuplicates(), repeats);
            EXPECT_EQ(dlg.GetCorrupt(), corrupt);
            // A std::set iterates in sorted order, as the list is sorted.
            EXPECT_EQ(Items(dlg), std::vector<std::string>(held.begin(), held.end()));
        });
        CFramePacer::SetInterval(previous);
    }
}

TEST_F(ImeiImportTest, ListAndCountShowTheWorkMovingAndNothingElseIsRedrawn)
{
    // The file's IMEIs go between the two held ones.
    std::string text;
    // Odd numbers from 1 to 1999, all between the two held IMEIs numbered 0 and 2000.
    for (int i = 0; i < 1000; ++i)
        text += MakeImei(2 * i + 1) + "\n";
    ui.ChooseFile(WriteFixture("many.txt", text));
    // An interval of zero gives a frame at every chance, and the previous interval is kept for
    // restoring.
    const auto interval = CFramePacer::SetInterval({}); // a frame at every chance
    CImeiEditorDlg editor(nullptr, &record, true);
    editor.SetImeiList(MakeImei(0) + "," + MakeImei(2000));
    std::vector<int> shownCounts;
    std::vector<std::string> shownTexts;
    // -1 stays if the body never ran.
    int importRepaints = -1;
    RunEditor(
        editor,
        [&](CImeiEditorDlg& dlg) {
            auto* count = dlg.Item<QLabel>(CImeiEditorDlg::IDC_IMEI_ADDED);
            // Each repaint of the list's viewport records the row count and the "Added" label, so
            // every frame shows both.
            const vantrel_test::PaintWatch rows(List(dlg)->viewport(), [&] {
                shownCounts.push_back(List(dlg)->GetCount());
                shownTexts.push_back(count->text().toStdString());
            });
            // Counts repaints of the Import button during the import.
            const vantrel_test::PaintWatch import(dlg.GetDlgItem(CImeiEditorDlg::IDC_IMEI_IMPORT));
            dlg.OnImport();
            importRepaints = import.Count();
        },
        true);
    CFramePacer::SetInterval(interval);

    // A frame every hundred lines once the list has changed, each with the IMEIs added so far
    // and their count.
    ASSERT_EQ(shownCounts.size(), 9u);
    for (std::size_t frame = 0; frame < shownCounts.size(); ++frame) {
        EXPECT_EQ(shownCounts[frame], 2 + 100 * static_cast<int>(frame + 1));
        EXPECT_EQ(shownTexts[frame], "Added [" + std::to_string(shownCounts[frame]) + "]");
    }
    EXPECT_EQ(importRepaints, 0); // the Import button did not change
    // One message, the summary.
    EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST_F(ImeiImportTest, LongLineIsReadInPiecesOf511)
{
    const std::string path =
        WriteFixture("long.txt", WithCrLf(std::string(511, '9') + MakeImei(7) + "\n"));
    CImeiEditorDlg editor(nullptr, &record, false);
    RunEditor(editor, [&](CImeiEditorDlg& dlg) {
        int added = 0, duplicates = 0, overflowed = 0, corrupt = 0, lines = 0;
        EXPECT_EQ(dlg.ImportImeiFile(path, added, duplicates, overflowed, corrupt, lines), 0);
        EXPECT_EQ(lines, 2);
        EXPECT_EQ(added, 1);
        EXPECT_EQ(dlg.GetCorrupt(), (std::vector<std::string>{"1#" + std::string(511, '9')}));
        EXPECT_EQ(Items(dlg), (std::vector<std::string>{MakeImei(7)}));
    });
}

TEST_F(ImeiImportTest, MissingFileIsReportedAndNothingChanges)
{
    // Importing a file that does not exist leaves the held IMEI alone, shows the error and takes
    // no pause.
    ImportThroughButton(MakeImei(1), (Dir() / "none.txt").string());
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "Error Opening/Reading the IMEI file.");
    EXPECT_EQ(ui.Messages()[0].caption, "Error");
    EXPECT_EQ(ui.Messages()[0].style, MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(ui.Pauses().empty());

    // A folder opens but holds no lines, a FIFO would wait for a writer: refused the same way.
    ASSERT_EQ(mkfifo((Dir() / "fifo.txt").c_str(), 0600), 0);
    const vantrel_test::Deadline deadline;
    // The folder itself and the FIFO are each refused with the same error.
    for (const fs::path& path : {Dir(), Dir() / "fifo.txt"}) {
        ui.Clear();
        ImportThroughButton("", path.string());
        ASSERT_EQ(ui.Messages().size(), 1u) << path;
        EXPECT_EQ(ui.Messages()[0].text, "Error Opening/Reading the IMEI file.");
        EXPECT_TRUE(ui.Pauses().empty());
    }
}

// A file that fails part-way is not imported with success: the user learns that it could not
// be read whole, and no report is offered.
TEST_F(ImeiImportTest, ReadErrorPartWayIsReported)
{
    const std::string text = WithCrLf(kFixture);
    const std::string path = WriteFixture("imeis.txt", text);
    for (const std::size_t readable : {std::size_t{0}, text.find("111111111111111")}) {
        SCOPED_TRACE(readable);
        ui.Clear();
        const vantrel_test::ReadFault fault(path, readable);
        ImportThroughButton("", path);
        // Shows the fault was actually hit.
        EXPECT_GT(fault.Failures(), 0);
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(ui.Messages()[0].text, "Error Opening/Reading the IMEI file.");
        EXPECT_EQ(ui.Messages()[0].caption, "Error");
        // A failed read leaves no report behind.
        EXPECT_FALSE(fs::exists(CImeiEditorDlg::GetReportPath()));
    }
}

// An import file the user may not read is one that cannot be opened; a cache folder that
// may not be written leaves the import without its report.
TEST_F(ImeiImportTest, UnreadableFileAndUnwritableCache)
{
    // Mode 0 keeps out only an unprivileged user, so this test must run as one.
    VANTREL_RUN_UNPRIVILEGED();
    const std::string secret = WriteFixture("secret.txt", MakeImei(1) + "\n");
    ASSERT_EQ(chmod(secret.c_str(), 0), 0);
    // A file that cannot be read is refused and adds nothing.
    EXPECT_TRUE(ImportThroughButton("", secret).empty());
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "Error Opening/Reading the IMEI file.");

    ui.Clear();
    fs::create_directory(Dir() / "cache");
    // A read-only cache folder means the report's folder cannot be made.
    ASSERT_EQ(chmod((Dir() / "cache").c_str(), 0500), 0);
    const std::string path = WriteFixture("imeis.txt", WithCrLf(kFixture));
    // The import itself still succeeds: four items and the usual counts, with the note in place of
    // the question.
    EXPECT_EQ(ImportThroughButton("111111111111111", path).size(), 4u);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text,
              imei_test::ImportSummary(3, 3, 2, 0) + imei_test::kNoReportNote);
    EXPECT_FALSE(fs::exists(CImeiEditorDlg::GetReportPath()));
    // Restores write access so the temporary folder can be removed.
    chmod((Dir() / "cache").c_str(), 0700);
}

TEST_F(ImeiImportTest, ImportIsOffWithoutAcsPubId)
{
    record.SetAcsPubId(false);
    // Even unlimited, an editor without an ACS Pub ID keeps Import disabled.
    CImeiEditorDlg editor(nullptr, &record, true);
    RunEditor(editor, [&](CImeiEditorDlg& dlg) {
        EXPECT_FALSE(dlg.IsWindowEnabled(CImeiEditorDlg::IDC_IMEI_IMPORT));
    });
}

TEST_F(ImeiImportTest, ReportReplacesALinkPlantedAtItsPlace)
{
    const std::string report = CImeiEditorDlg::GetReportPath();
    fs::create_directories(fs::path(report).parent_path());
    const fs::path victim = Dir() / "victim.txt";
    WriteBytes(victim, "precious");
    // A symbolic link at the report's path points to another file.
    fs::create_symlink(victim, report);
    const std::string path = WriteFixture("imeis.txt", WithCrLf(kFixture));

    ui.AnswerNext(IDYES);
    ImportThroughButton("111111111111111", path);
    // The linked file keeps its bytes, and the link is replaced by a real report file.
    EXPECT_EQ(ReadBytes(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(report));
    EXPECT_NE(ReadBytes(report).find("Added        : 3\r\n"), std::string::npos);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text,
              imei_test::ImportSummary(3, 3, 2, 0) + imei_test::kViewReportQuestion);
    EXPECT_EQ(ui.ShellOpens(), (std::vector<std::string>{report}));
}

TEST_F(ImeiImportTest, ExportWritesCrLfLinesAndReadsBack)
{
    // Five IMEIs, one of them in the 20-character form.
    const std::string list = MakeImeiList(4) + ",12345678-123456-1-12";
    const std::string path = (Dir() / "ExportedIMEIs.txt").string();
    CImeiEditorDlg editor(nullptr, &record, false);
    editor.SetImeiList(list);
    std::vector<std::string> exported;
    ui.ChooseFile(path);
    ui.AnswerNext(IDYES);
    RunEditor(editor, [&](CImeiEditorDlg& dlg) {
        dlg.OnExport();
        // The items are read inside the dialog, in list order, since that order is what Export
        // writes.
        exported = Items(dlg);
    });
    // A header with the count and an empty line, then one IMEI per CR LF line.
    std::string expected = "# Exported IMEI Count : 5\r\n\r\n";
    for (const std::string& imei : exported)
        expected += imei + "\r\n";
    EXPECT_EQ(ReadBytes(path), expected);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    // Export proposes "ExportedIMEIs.txt" in a Save dialog.
    EXPECT_EQ(ui.FileDialogs()[0].initialName, "ExportedIMEIs.txt");
    EXPECT_EQ(ui.FileDialogs()[0].defaultExtension, "txt");
    EXPECT_EQ(ui.FileDialogs()[0].flags, kFileDialogFlags);
    EXPECT_EQ(ui.FileDialogs()[0].kind, platform::ui::FileDialogKind::Save);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "IMEI export file created. Would like like to view the file?");
    EXPECT_EQ(ui.Messages()[0].caption, "Success!");
    EXPECT_EQ(ui.Messages()[0].style, MB_YESNO | MB_ICONINFORMATION);
    // Yes opens the exported file through the shell.
    EXPECT_EQ(ui.ShellOpens(), (std::vector<std::string>{path}));
    ASSERT_EQ(ui.Pauses().size(), 1u);
    EXPECT_TRUE(ui.Pauses()[0].waitCursor);

    CImeiEditorDlg reader(nullptr, &record, false);
    RunEditor(reader, [&](CImeiEditorDlg& dlg) {
        int added = 0, duplicates = 0, overflowed = 0, corrupt = 0, lines = 0;
        // Re-importing the export gives all five IMEIs back: the header is a comment and the empty
        // line is skipped, so 7 lines are parsed with nothing refused.
        EXPECT_EQ(dlg.ImportImeiFile(path, added, duplicates, overflowed, corrupt, lines), 0);
        EXPECT_EQ(added, 5);
        EXPECT_EQ(lines, 7);
        EXPECT_EQ(duplicates + overflowed + corrupt, 0);
        EXPECT_EQ(Items(dlg), exported);
    });
}

TEST_F(ImeiImportTest, ExportAsksBeforeReplacingAFile)
{
    const std::string path = (Dir() / "kept.txt").string();
    WriteBytes(path, "keep me");
    CImeiEditorDlg editor(nullptr, &record, false);
    editor.SetImeiList(MakeImei(1));
    // Answers are queued in order: the first export declines the replacement, and the second
    // accepts it and declines to view.
    ui.ChooseFile(path);
    ui.AnswerNext(IDNO);
    ui.ChooseFile(path);
    ui.AnswerNext(IDYES); // replace
    ui.AnswerNext(IDNO);  // do not view
    RunEditor(editor, [&](CImeiEditorDlg& dlg) {
        dlg.OnExport();
        // After the refusal the file keeps its bytes and no pause is taken.
        EXPECT_EQ(ReadBytes(path), "keep me");
        EXPECT_TRUE(ui.Pauses().empty());
        dlg.OnExport();
    });
    EXPECT_EQ(ReadBytes(path), "# Exported IMEI Count : 1\r\n\r\n" + MakeImei(1) + "\r\n");
    // Messages: the first confirmation, the second confirmation, then the success message.
    ASSERT_EQ(ui.Messages().size(), 3u);
    EXPECT_EQ(ui.Messages()[0].text,
              "The file " + path + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(ui.Messages()[0].caption, "Confirm");
    EXPECT_EQ(ui.Messages()[0].style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(ui.Messages()[2].caption, "Success!");
}

// An export that cannot be written whole is a failed export, and the file it would have
// replaced stays as it was.
TEST_F(ImeiImportTest, FailingWriteIsReportedAsFailure)
{
    const std::string kept = (Dir() / "kept.txt").string();
    WriteBytes(kept, "earlier export");
    CImeiEditorDlg editor(nullptr, &record, false);
    editor.SetImeiList(MakeImeiList(50));
    // /dev/full exists, so the replacement is confirmed first, and the error message is answered
    // with OK.
    ui.ChooseFile("/dev/full");
    ui.AnswerNext(IDYES); // it exists: replace
    ui.AnswerNext(IDOK);
    // A path whose folder does not exist.
    ui.ChooseFile((Dir() / "missing" / "x.txt").string());
    ui.AnswerNext(IDOK);
    // Then the kept file, with the replacement confirmed.
    ui.ChooseFile(kept);
    ui.AnswerNext(IDYES); // replace
    RunEditor(editor, [&](CImeiEditorDlg& dlg) {
        dlg.OnExport(); // a device is refused before anything is written
        EXPECT_FALSE(dlg.IsBusy());
        dlg.OnExport(); // a folder that does not exist
        EXPECT_TRUE(ui.Pauses().empty());
        // The 50 IMEI lines alone take 50 × 17 = 850 bytes, so the limit of 100 is passed part-way
        // through the write.
        const vantrel_test::ScopedFileSizeLimit fullDisk(100);
        dlg.OnExport(); // the disk fills while the IMEIs are written
        EXPECT_FALSE(dlg.IsBusy());
    });
    ASSERT_EQ(ui.Messages().size(), 5u);
    // Message 0 is the confirmation for /dev/full and message 3 the one for the kept file.
    // Messages 1, 2 and 4 are the three errors.
    for (const std::size_t i : {std::size_t{1}, std::size_t{2}, std::size_t{4}}) {
        EXPECT_EQ(ui.Messages()[i].text, "Error Opening/Writing IMEIs to export files.");
        EXPECT_EQ(ui.Messages()[i].caption, "Error");
        EXPECT_EQ(ui.Messages()[i].style, MB_OK | MB_ICONINFORMATION);
    }
    // The failed write leaves the replaced file as it was.
    EXPECT_EQ(ReadBytes(kept), "earlier export");
    EXPECT_TRUE(ui.ShellOpens().empty());
    // Only the third export, whose file opened, took a pause.
    EXPECT_EQ(ui.Pauses().size(), 1u); // only the file that opened
    // No file whose name starts with a dot is left in the folder by any of the failed exports.
    for (const auto& entry : fs::directory_iterator(Dir()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry;
}

} // namespace
