// The IMEI editor's import and export: the import file, the import report and the export file.
#include "core/Capabilities.h"
#include "platform/Files.h"
#include "platform/SafeFile.h"
#include "resources/StringTable.h"
#include "wizard/base/ListBox.h"
#include "wizard/pages/ImeiEditorDlg.h"
#include "wizard/Text.h"

#include <cerrno>
#include <cstring>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

constexpr int kRepaintEvery = 100;
constexpr const char* kReportName = "IMEI_Log.txt";
constexpr const char* kHelpLine = "Help : <Line number>#<Parsed IMEIs>";
constexpr unsigned kFileDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;

platform::ui::FileDialogRequest ImeiFileRequest(const std::string& initialName,
                                                platform::ui::FileDialogKind kind)
{
    return {resources::LoadString(235), initialName, resources::LoadString(237), kFileDialogFlags,
            kind};
}

// Creates the folder and its missing parents, each readable by its owner only.
bool CreatePrivateFolder(const std::string& path)
{
    if (path.empty())
        return false;
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The report's path in `folder`; none without a folder.
std::string ReportPathIn(const std::string& folder)
{
    return folder.empty() ? std::string() : folder + "/" + kReportName;
}

bool PathExists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

} // namespace

std::string CImeiEditorDlg::GetReportFolder()
{
    return FromQt(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

std::string CImeiEditorDlg::GetReportPath()
{
    return ReportPathIn(GetReportFolder());
}

int CImeiEditorDlg::FileExists(const std::string& path)
{
    // A folder or a device would open too but reads no lines; a FIFO would block.
    return platform::IsReadableFile(path) ? 1 : 0;
}

char* CImeiEditorDlg::ReadDataLine(FILE* file, char* buffer, int size, int& lineCounter)
{
    for (;;) {
        if (std::fgets(buffer, size, file) == nullptr)
            return nullptr;
        ++lineCounter;
        std::size_t length = std::strlen(buffer);
        if (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r'))
            buffer[--length] = '\0';
        if (length > 0 && buffer[0] != '#')
            return buffer;
        buffer[0] = '\0';
    }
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

    // New IMEIs are gathered and go into the sorted list in one insertion at the end; the
    // set finds repeats within the file, the list's own search those it already held.
    const int held = m_ctlImeiList->GetCount();
    std::vector<std::string> fresh;
    std::unordered_set<std::string> freshSet;
    char buffer[kReadBufferSize];
    int dataLines = 0;
    while (ReadDataLine(file, buffer, kReadBufferSize, lines) != nullptr) {
        if (dataLines++ % kRepaintEvery == 0)
            RepaintControls();
        const std::string text = TrimWhite(buffer);
        std::string entry = std::to_string(lines) + "#" + text;
        bool duplicate = false;
        if (!ValidateImei(text, duplicate)) {
            m_arrCorrupt.push_back(std::move(entry));
            ++corrupt;
        } else if (duplicate || freshSet.count(text) != 0) {
            m_arrDuplicates.push_back(std::move(entry));
            ++duplicates;
        } else if (limit != capabilities::kUnlimited &&
                   held + static_cast<int>(fresh.size()) >= limit) {
            m_arrOverflowed.push_back(std::move(entry));
            ++overflowed;
        } else {
            freshSet.insert(text);
            fresh.push_back(text);
            ++added;
        }
    }
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    m_ctlImeiList->AddStrings(fresh, 0);
    return readFailed ? -1 : 0;
}

std::string CImeiEditorDlg::ReportText(const std::string& reportPath, const std::string& importPath,
                                       int added, int duplicates, int overflowed, int corrupt,
                                       int lines) const
{
    std::string text = Format(resources::LoadString(217).c_str(), reportPath.c_str(),
                              importPath.c_str(), added, corrupt, duplicates, overflowed, lines);
    text += kHelpLine;
    text += "\n\n";
    const auto group = [&text](const char* heading, const std::vector<std::string>& entries) {
        if (entries.empty())
            return;
        text += heading;
        for (const std::string& entry : entries) {
            text += entry;
            text += '\n';
        }
    };
    group("[Duplicate IMEIs]\n\n", m_arrDuplicates);
    group("\n[Corrupt IMEIs]\n\n", m_arrCorrupt);
    group("\n[Overflowed IMEIs]\n\n", m_arrOverflowed);
    return text;
}

bool CImeiEditorDlg::WriteImportLog(const std::string& importPath, int added, int duplicates,
                                    int overflowed, int corrupt, int lines)
{
    const std::string folder = GetReportFolder();
    const std::string path = ReportPathIn(folder);
    if (!CreatePrivateFolder(folder))
        return false;
    // A report that could not be written whole is no report; a link planted at its place
    // is replaced, never written through.
    platform::SafeFile file(path, platform::SafeFile::Format::Text,
                            platform::SafeFile::Access::OwnerOnly);
    return file.Write(
               ReportText(path, importPath, added, duplicates, overflowed, corrupt, lines)) &&
           file.Commit();
}

void CImeiEditorDlg::OnImport()
{
    const auto path = platform::ui::RunFileDialog(
        this, ImeiFileRequest(resources::LoadString(236), platform::ui::FileDialogKind::Open));
    if (!path)
        return;
    const std::string& error = resources::LoadString(238);
    const std::string& caption = resources::LoadString(171);
    if (FileExists(*path) == 0) {
        UpdateControls();
        MessageBox(error, caption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    UpdateWindow(IDC_IMEI_IMPORT);
    BeginBusy();
    platform::ui::Sleep(1000);

    int added = 0;
    int duplicates = 0;
    int overflowed = 0;
    int corrupt = 0;
    int lines = 0;
    const int result = ImportImeiFile(*path, added, duplicates, overflowed, corrupt, lines);
    const std::string& success = resources::LoadString(211);
    if (result == -1) {
        EndBusy();
        UpdateControls();
        MessageBox(error, caption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (duplicates == 0 && overflowed == 0 && corrupt == 0) {
        EndBusy();
        UpdateControls();
        MessageBox(
            Format(resources::LoadString(213).c_str(), added, corrupt, duplicates, overflowed),
            success, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (WriteImportLog(*path, added, duplicates, overflowed, corrupt, lines)) {
        const std::string question =
            Format(resources::LoadString(214).c_str(), added, corrupt, duplicates, overflowed) +
            resources::LoadString(215);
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
    MessageBox(Format(resources::LoadString(216).c_str(), added, corrupt, duplicates, overflowed),
               success, MB_OK | MB_ICONINFORMATION);
}

void CImeiEditorDlg::OnExport()
{
    const std::string name = "ExportedIMEIs" + resources::LoadString(236).substr(1);
    const auto path = platform::ui::RunFileDialog(
        this, ImeiFileRequest(name, platform::ui::FileDialogKind::Save));
    if (!path)
        return;
    // The save dialog leaves the question before a file is replaced to us.
    if (PathExists(*path) &&
        MessageBox(Format(resources::LoadString(290).c_str(), path->c_str()), "Confirm",
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    const std::string& error = resources::LoadString(240);
    const std::string& caption = resources::LoadString(171);
    // The old file stays whole until the new one is; a folder, a FIFO or a device is refused.
    platform::SafeFile file(*path, platform::SafeFile::Format::Text);
    if (!file.IsOpen()) {
        UpdateControls();
        MessageBox(error, caption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    UpdateWindow(IDC_IMEI_EXPORT);
    BeginBusy();
    platform::ui::Sleep(1000);

    const int count = m_ctlImeiList->GetCount();
    bool written = file.Write(Format("# Exported IMEI Count : %d\n\n", count));
    for (int index = 0; index < count && written; ++index)
        written = file.Write(m_ctlImeiList->GetText(index) + "\n");
    EndBusy();
    if (!written || !file.Commit()) {
        UpdateControls();
        MessageBox(error, caption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (MessageBox(resources::LoadString(241), resources::LoadString(211),
                   MB_YESNO | MB_ICONINFORMATION) == IDYES)
        platform::ui::ShellOpen(*path);
    UpdateControls();
}
