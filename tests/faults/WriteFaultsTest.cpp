// One failed system call in the middle of a large output (100,000 IMEIs, about 1.7 MB a
// file): the export, the import report, and entering Step 5 (the template, the .cnf and the
// log). Whatever call
// fails, the program goes on, the file it would have replaced keeps its bytes, no temporary
// file stays, and the page reports the failure as it reports any other.
#include "support/FakeUi.h"
#include "support/LogSupport.h"
#include "support/ScopedEnv.h"
#include "support/SyscallFaults.h"
#include "support/TempDir.h"
#include "wizard_imei/EditorSupport.h"

#include "core/AppStore.h"
#include "core/ConfigEntry.h"
#include "core/RequestData.h"
#include "core/SettingsNames.h"
#include "core/SslStore.h"
#include "wizard/pages/ConfirmDlg.h"
#include "wizard/pages/ImeiEditorDlg.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <QWidget>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;
using vantrel_test::FileCall;
using vantrel_test::SyscallFault;

constexpr int kImeiCount = 100000;

struct Fault {
    FileCall call;
    int error;
};

std::string FaultLabel(const Fault& fault)
{
    return std::string(vantrel_test::FileCallName(fault.call)) + "_" +
           (fault.error == EIO ? "EIO" : "ENOSPC");
}

std::vector<Fault> FaultsOf(const std::vector<FileCall>& calls)
{
    std::vector<Fault> faults;
    for (const FileCall call : calls) {
        for (const int error : {EIO, ENOSPC})
            faults.push_back({call, error});
    }
    return faults;
}

const std::vector<FileCall> kSafeFileCalls = {FileCall::Open, FileCall::Write, FileCall::Fsync,
                                              FileCall::Close, FileCall::Rename};

// A table of faults, each run in a folder of its own.
template <typename Case>
class FaultTableTest : public vantrel_test::TempDirTest,
                       public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_strFolder = fs::canonical(Dir()).string();
        VANTREL_REQUIRE_SYSCALL_FAULTS(SyscallFault(FileCall::Write, m_strFolder, ""));
    }

    // What a run without the fault made of the call: a large write is many calls.
    static void ExpectCallsSeen(FileCall call, int seen)
    {
        EXPECT_GE(seen, 1);
        if (call == FileCall::Write) {
            EXPECT_GT(seen, 100) << "a large write is many calls";
        }
    }

    // The call that fails: the middle one of those that a run without a fault makes.
    static int Middle(int seen) { return (seen + 1) / 2; }

    // The names in the folder that start with "." (temporary files).
    std::vector<std::string> LeftBehind() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir())) {
            if (entry.path().filename().string().front() == '.')
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

    const std::string& Folder() const { return m_strFolder; }

    vantrel_test::FakeUi ui;

private:
    std::string m_strFolder;
};

class ExportFaultTest : public FaultTableTest<Fault> {};

TEST_P(ExportFaultTest, FailedCallKeepsTheOldExportAndIsReported)
{
    const Fault fault = GetParam();
    const std::string target = (Dir() / "ExportedIMEIs.txt").string();
    const std::string old = "# Exported IMEI Count : 1\r\n\r\n351234567890123\r\n";
    WriteBytes(target, old);
    CRequestData record;
    record.SetAcsPubId(true); // no limit on the count of IMEIs
    CImeiEditorDlg editor(nullptr, &record, false);
    editor.SetImeiList(imei_test::MakeImeiList(kImeiCount));

    ui.ChooseFile((Dir() / "Counted.txt").string()); // new: no question
    ui.AnswerNext(IDNO);                             // not viewed
    ui.ChooseFile(target);
    ui.AnswerNext(IDYES); // replace it
    int seen = 0;
    bool injected = false;
    imei_test::RunEditor(editor, [&](CImeiEditorDlg& dlg) {
        {
            const SyscallFault counter(fault.call, Folder(), ".Counted.txt.");
            dlg.OnExport();
            seen = counter.Seen();
        }
        const SyscallFault failing(fault.call, Folder(), ".ExportedIMEIs.txt.", Middle(seen),
                                   fault.error);
        dlg.OnExport();
        injected = failing.Injected();
    });

    ExpectCallsSeen(fault.call, seen);
    EXPECT_TRUE(injected);
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_THAT(LeftBehind(), IsEmpty());
    ASSERT_EQ(ui.Messages().size(), 3u); // success, replace?, the error
    EXPECT_EQ(ui.Messages()[2].text, "Error Opening/Writing IMEIs to export files.");
}

std::string FaultName(const ::testing::TestParamInfo<Fault>& fault)
{
    return FaultLabel(fault.param);
}

INSTANTIATE_TEST_SUITE_P(Calls, ExportFaultTest, ::testing::ValuesIn(FaultsOf(kSafeFileCalls)),
                         FaultName);

class ImportReportFaultTest : public FaultTableTest<Fault> {};

// An import of 100,000 lines that are no IMEIs: the report lists every one of them.
TEST_P(ImportReportFaultTest, FailedCallKeepsTheOldReportAndIsReported)
{
    const Fault fault = GetParam();
    const vantrel_test::ScopedEnv cache("XDG_CACHE_HOME", (Dir() / "cache").c_str());
    std::string lines;
    for (int i = 0; i < kImeiCount; ++i)
        lines += "12345\r\n";
    const std::string importPath = (Dir() / "refused.txt").string();
    WriteBytes(importPath, lines);
    const std::string report = CImeiEditorDlg::GetReportPath();
    const std::string folder = CImeiEditorDlg::GetReportFolder();
    const std::string reportName = fs::path(report).filename().string();
    const std::string old = "earlier report\r\n";
    CRequestData record;
    CImeiEditorDlg editor(nullptr, &record, false);

    ui.ChooseFile(importPath);
    ui.AnswerNext(IDNO); // not viewed: the report is removed
    ui.ChooseFile(importPath);
    int seen = 0;
    bool injected = false;
    imei_test::RunEditor(editor, [&](CImeiEditorDlg& dlg) {
        {
            const SyscallFault counter(fault.call, folder, "." + reportName + ".");
            dlg.OnImport();
            seen = counter.Seen();
        }
        WriteBytes(report, old);
        const SyscallFault failing(fault.call, folder, "." + reportName + ".", Middle(seen),
                                   fault.error);
        dlg.OnImport();
        injected = failing.Injected();
    });

    ExpectCallsSeen(fault.call, seen);
    EXPECT_TRUE(injected);
    EXPECT_EQ(ReadBytes(report), old);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{reportName});
    ASSERT_EQ(ui.Messages().size(), 2u); // reported, view it?; unreported
    EXPECT_EQ(ui.Messages()[1].text,
              imei_test::Formatted("IMEIs Loaded:\n\nAdded         [%d]\nCorrupted   [%d]\n"
                                   "Duplicates   [%d]\nOverflowed [%d]\n\n"
                                   " Note : Failed to create output log file!",
                                   0, kImeiCount, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Calls, ImportReportFaultTest,
                         ::testing::ValuesIn(FaultsOf(kSafeFileCalls)), FaultName);

// The files that entering Step 5 writes.
enum class Step5Output { Template, Cnf, Log };

struct Step5Fault {
    Step5Output output;
    Fault fault;
};

std::string Step5FaultName(const ::testing::TestParamInfo<Step5Fault>& info)
{
    static const char* const kOutputs[] = {"template", "cnf", "log"};
    return std::string(kOutputs[static_cast<int>(info.param.output)]) + "_" +
           FaultLabel(info.param.fault);
}

std::vector<Step5Fault> Step5Faults()
{
    std::vector<Step5Fault> faults;
    for (const Fault& fault : FaultsOf(kSafeFileCalls)) {
        faults.push_back({Step5Output::Template, fault});
        faults.push_back({Step5Output::Cnf, fault});
    }
    // The log is appended to in place: opened, written and closed for every message.
    for (const Fault& fault : FaultsOf({FileCall::Open, FileCall::Write, FileCall::Close}))
        faults.push_back({Step5Output::Log, fault});
    return faults;
}

class Step5FaultTest : public FaultTableTest<Step5Fault> {
protected:
    void SetUp() override
    {
        FaultTableTest::SetUp();
        if (IsSkipped())
            return;
        vantrel_test::PrepareLog();
        sslStore.SetFileName("SSLStoreDefault.txt");
        ASSERT_NE(sslStore.CreateDefaultFile(), nullptr);
        appStore.SetFileName("AppStore.txt");
        ASSERT_NE(appStore.CreateDefaultFile(), nullptr);
        record.SetCsrPath((Dir() / "req.csr").string().c_str());
        record.SetCnfPath((Dir() / "req.cnf").string().c_str());
        record.SetKeyFile((Dir() / "dev.key").string().c_str());
        record.SetAcsPubId(false);
        SetValue(sections::kSubject, "C", "FI");
        SetValue(sections::kSubject, "CN", "Acme Developer");
        SetValue(sections::kExtensions, oids::kImeiList, imei_test::MakeImeiList(kImeiCount));
        frame = std::make_unique<QWidget>();
        page = new CConfirmDlg(&record, &sslStore, &appStore, nullptr);
        page->Create(frame.get());
    }

    void TearDown() override
    {
        frame.reset();
        FaultTableTest::TearDown();
    }

    void SetValue(const char* section, const char* key, const std::string& value)
    {
        CConfigEntry* entry = sslStore.FindEntry(section, key);
        ASSERT_NE(entry, nullptr) << key;
        entry->SetValue(value);
    }

    // The name that the fault's calls work on: the temporary file of a save, the log itself.
    std::string NameStart() const
    {
        switch (GetParam().output) {
        case Step5Output::Template:
            return ".SSLStoreDefault.txt.";
        case Step5Output::Cnf:
            return ".req.cnf.";
        case Step5Output::Log:
            break;
        }
        return "AppLog.txt";
    }

    std::string Result() const { return page->GetDlgItemText(CConfirmDlg::IDC_RESULT); }

    CSslStore sslStore;
    CAppStore appStore;
    CRequestData record;
    std::unique_ptr<QWidget> frame;
    CConfirmDlg* page = nullptr; // owned by the frame
};

TEST_P(Step5FaultTest, FailedCallKeepsTheOldFileAndIsReported)
{
    const Fault fault = GetParam().fault;
    int seen = 0;
    {
        const SyscallFault counter(fault.call, Folder(), NameStart());
        page->OnEnterPage();
        seen = counter.Seen();
    }
    ASSERT_TRUE(page->IsTemplateSaved());
    ExpectCallsSeen(fault.call, seen);

    // New answers, so that a replaced file would show.
    SetValue(sections::kSubject, "CN", "Other Developer");
    const std::string oldTemplate = ReadBytes("SSLStoreDefault.txt");
    const std::string oldCnf = ReadBytes("req.cnf");
    const std::string oldLog = ReadBytes("AppLog.txt");
    bool injected = false;
    {
        const SyscallFault failing(fault.call, Folder(), NameStart(), Middle(seen), fault.error);
        page->OnEnterPage();
        injected = failing.Injected();
    }
    EXPECT_TRUE(injected);
    EXPECT_THAT(LeftBehind(), IsEmpty());
    const std::string newCn = "CN=Other Developer\r\n";
    switch (GetParam().output) {
    case Step5Output::Template:
        EXPECT_EQ(ReadBytes("SSLStoreDefault.txt"), oldTemplate);
        EXPECT_FALSE(page->IsTemplateSaved());
        EXPECT_EQ(page->ValidatePage(), 0);
        EXPECT_EQ(Result(), "Sorry, there were problems processing your Orvanta Developer "
                            "Certificate Request file");
        break;
    case Step5Output::Cnf:
        EXPECT_EQ(ReadBytes("req.cnf"), oldCnf);
        EXPECT_EQ(Result(), "There were problems creating\r\nRequest File. Please Check the\r\n"
                            "details you entered");
        EXPECT_TRUE(page->IsTemplateSaved());
        break;
    case Step5Output::Log: {
        // The messages before the failed call stay; the saves went on, and so does the log.
        const std::string log = ReadBytes("AppLog.txt");
        EXPECT_EQ(log.compare(0, oldLog.size(), oldLog), 0);
        EXPECT_TRUE(page->IsTemplateSaved());
        EXPECT_NE(ReadBytes("req.cnf").find(newCn), std::string::npos);
        EXPECT_EQ(vantrel_test::LogTexts().back(),
                  "Request details entered by the user are displayed on edit box");
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, Step5FaultTest, ::testing::ValuesIn(Step5Faults()), Step5FaultName);

} // namespace
