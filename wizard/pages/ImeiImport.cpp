// The IMEI editor's import and export: the import file, the import report and the export file.
#include "core/AppLog.h"
#include "core/Capabilities.h"
#include "core/ImeiFiles.h"
#include "core/StringFunctions.h"
#include "platform/Files.h"
#include "platform/SafeFile.h"
#include "resources/StringTable.h"
#include "wizard/base/FramePacer.h"
#include "wizard/base/ListBox.h"
#include "wizard/pages/ImeiEditorDlg.h"
#include "wizard/Text.h"

#include <algorithm>
#include <cstring>
#include <QStandardPaths>

namespace {

using enum resources::StringId;

constexpr int kRepaintEvery = 100;
constexpr unsigned kFileDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;

platform::ui::FileDialogRequest ImeiFileRequest(const std::string& initialName,
                                                platform::ui::FileDialogKind kind)
{
    return {resources::LoadString(IDS_IMEI_EXTENSION), initialName,
            resources::LoadString(IDS_IMEI_FILTER), kFileDialogFlags, kind};
}

} // namespace

std::string CImeiEditorDlg::GetReportFolder()
{
    return FromQt(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

std::string CImeiEditorDlg::GetReportPath()
{
    return imei::ReportPathIn(GetReportFolder());
}

int CImeiEditorDlg::ImportImeiFile(const std::string& path, int& added, int& duplicates,
                                   int& overflowed, int& corrupt, int& lines)
{
    m_arrDuplicates.clear();
    m_arrCorrupt.clear();
    m_arrOverflowed.clear();
    const int limit = GetImeiLimit();

    FILE* file = platform::OpenTextFile(path, "r");
    if (file == nullptr)
        return -1;

    // The list and its count show the work moving, a frame at a time. Without a limit the new
    // IMEIs of a frame's time wait in a batch and go in in the list's order: each search then
    // finds its way where the last one went, where a million IMEIs in the file's order would
    // each search another part of a large list. With a limit each goes in at once, as the
    // limit counts the list.
    const bool unlimited = limit == capabilities::kUnlimited;
    std::vector<PendingImei> pending;
    const CListBox::ManyAdds adds(m_ctlImeiList);
    CFramePacer frames;
    CFramePacer batches;
    char buffer[imei::kReadBufferSize];
    int dataLines = 0;
    while (imei::ReadDataLine(file, buffer, imei::kReadBufferSize, lines) != nullptr) {
        if (dataLines++ % kRepaintEvery == 0) {
            if (batches.Due())
                JoinPending(pending, added, duplicates, frames);
            RepaintControls(frames);
        }
        std::string text = TrimWhite(buffer);
        const auto entry = [&] { return imei::ReportEntry(lines, text); };
        if (!imei::IsValidImei(text)) {
            m_arrCorrupt.push_back(entry());
            ++corrupt;
        } else if (unlimited) {
            pending.push_back({std::move(text), lines});
        } else if (m_ctlImeiList->FindStringExact(-1, text) != -1) {
            m_arrDuplicates.push_back(entry());
            ++duplicates;
        } else if (m_ctlImeiList->GetCount() >= limit) {
            m_arrOverflowed.push_back(entry());
            ++overflowed;
        } else {
            AddListBoxItem(m_ctlImeiList, 0, text);
            ++added;
        }
    }
    JoinPending(pending, added, duplicates, frames);
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    return readFailed ? -1 : 0;
}

void CImeiEditorDlg::JoinPending(std::vector<PendingImei>& pending, int& added, int& duplicates,
                                 CFramePacer& frames)
{
    // Equal IMEIs stand together in their lines' order: the first goes in, the list then
    // holds it for the others.
    std::sort(pending.begin(), pending.end(), [](const PendingImei& a, const PendingImei& b) {
        const int order = CompareNoCase(a.text, b.text);
        return order != 0 ? order < 0 : a.line < b.line;
    });
    std::vector<const PendingImei*> repeated;
    std::size_t joined = 0;
    for (const PendingImei& item : pending) {
        if (m_ctlImeiList->FindStringExact(-1, item.text) != -1) {
            repeated.push_back(&item);
        } else {
            AddListBoxItem(m_ctlImeiList, 0, item.text);
            ++added;
        }
        // A large batch takes frames of its own: the list and its count keep moving.
        if (++joined % kRepaintEvery == 0 && joined < pending.size())
            RepaintControls(frames);
    }
    // The report lists them in the file's order; every line pending is after those before.
    std::sort(repeated.begin(), repeated.end(),
              [](const PendingImei* a, const PendingImei* b) { return a->line < b->line; });
    for (const PendingImei* item : repeated)
        m_arrDuplicates.push_back(imei::ReportEntry(item->line, item->text));
    duplicates += static_cast<int>(repeated.size());
    pending.clear();
}

bool CImeiEditorDlg::WriteImportLog(const std::string& importPath, int added, int duplicates,
                                    int overflowed, int corrupt, int lines)
{
    const std::string folder = GetReportFolder();
    const std::string path = imei::ReportPathIn(folder);
    if (!platform::CreatePrivateFolder(folder))
        return false;
    // A report that could not be written whole is no report; a link planted at its place
    // is replaced, never written through.
    platform::SafeFile file(path, platform::SafeFile::Format::Text,
                            platform::SafeFile::Access::OwnerOnly);
    const imei::ImportCounts counts{added, duplicates, overflowed, corrupt, lines};
    const imei::RefusedLines refused{m_arrDuplicates, m_arrCorrupt, m_arrOverflowed};
    if (!file.Write(imei::ReportText(path, importPath, counts, refused)))
        return false;
    if (file.Commit())
        return true;
    // A report whose name may not survive a power loss is still whole: it is shown.
    if (file.LastFailure() != platform::SafeFile::Failure::FolderNotSynced)
        return false;
    CAppLog::GetInstance()->Log(
        LOG_ERROR, "Import report %s is written but its folder could not be synced: %s",
        path.c_str(), std::strerror(file.LastError()));
    return true;
}

void CImeiEditorDlg::BeginFileWork(int buttonId)
{
    UpdateWindow(buttonId);
    BeginBusy();
    platform::ui::Sleep(1000);
}

void CImeiEditorDlg::ShowFileError(int messageId)
{
    UpdateControls();
    ShowError(this, messageId, MB_ICONINFORMATION);
}

void CImeiEditorDlg::OnImport()
{
    const auto path =
        platform::ui::RunFileDialog(this, ImeiFileRequest(resources::LoadString(IDS_IMEI_PATTERN),
                                                          platform::ui::FileDialogKind::Open));
    if (!path)
        return;
    // A folder or a device would open too but reads no lines; a FIFO would block.
    if (!platform::IsReadableFile(*path)) {
        ShowFileError(IDS_IMEI_READ_ERROR);
        return;
    }
    BeginFileWork(IDC_IMEI_IMPORT);

    int added = 0;
    int duplicates = 0;
    int overflowed = 0;
    int corrupt = 0;
    int lines = 0;
    const int result = ImportImeiFile(*path, added, duplicates, overflowed, corrupt, lines);
    const std::string& success = resources::LoadString(IDS_SUCCESS);
    const auto countsText = [&](int textId) {
        return FormatText(resources::LoadString(textId).c_str(), added, corrupt, duplicates,
                          overflowed);
    };
    if (result == -1) {
        EndBusy();
        ShowFileError(IDS_IMEI_READ_ERROR);
        return;
    }
    if (duplicates == 0 && overflowed == 0 && corrupt == 0) {
        EndBusy();
        UpdateControls();
        MessageBox(countsText(IDS_IMPORT_COUNTS), success, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (WriteImportLog(*path, added, duplicates, overflowed, corrupt, lines)) {
        const std::string question = countsText(IDS_IMPORT_COUNTS_REPORTED) +
                                     resources::LoadString(IDS_VIEW_REPORT_QUESTION);
        const std::string reportPath = GetReportPath();
        if (MessageBox(question, success, MB_YESNO | MB_ICONINFORMATION) == IDYES)
            platform::ui::ShellOpen(reportPath);
        else
            platform::RemoveFile(reportPath);
        EndBusy();
        UpdateControls();
        return;
    }
    EndBusy();
    UpdateControls();
    MessageBox(countsText(IDS_IMPORT_COUNTS_UNREPORTED), success, MB_OK | MB_ICONINFORMATION);
}

void CImeiEditorDlg::OnExport()
{
    const std::string name = "ExportedIMEIs" + resources::LoadString(IDS_IMEI_PATTERN).substr(1);
    const auto path = platform::ui::RunFileDialog(
        this, ImeiFileRequest(name, platform::ui::FileDialogKind::Save));
    if (!path)
        return;
    // The save dialog leaves the question before a file is replaced to us.
    if (platform::PathExists(*path) &&
        MessageBox(FormatText(resources::LoadString(IDS_REPLACE_QUESTION).c_str(), path->c_str()),
                   resources::LoadString(IDS_CONFIRM),
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The old file stays whole until the new one is; a folder, a FIFO or a device is refused.
    platform::SafeFile file(*path, platform::SafeFile::Format::Text);
    if (!file.IsOpen()) {
        ShowFileError(IDS_IMEI_WRITE_ERROR);
        return;
    }
    BeginFileWork(IDC_IMEI_EXPORT);

    std::vector<std::string> imeis;
    const int count = m_ctlImeiList->GetCount();
    imeis.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index)
        imeis.push_back(m_ctlImeiList->GetText(index));
    const bool written = file.Write(imei::ExportText(imeis));
    EndBusy();
    if (!written || !file.Commit()) {
        ShowFileError(IDS_IMEI_WRITE_ERROR);
        return;
    }
    if (MessageBox(resources::LoadString(IDS_EXPORTED_QUESTION), resources::LoadString(IDS_SUCCESS),
                   MB_YESNO | MB_ICONINFORMATION) == IDYES)
        platform::ui::ShellOpen(*path);
    UpdateControls();
}
