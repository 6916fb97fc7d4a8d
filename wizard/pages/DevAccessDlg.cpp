#include "wizard/pages/DevAccessDlg.h"

#include "core/AppLog.h"
#include "core/RequestData.h"
#include "platform/Files.h"
#include "platform/ui/Ui.h"
#include "resources/StringTable.h"
#include "wizard/controls/FilterEdit.h"
#include "wizard/controls/HyperLink.h"
#include "wizard/controls/SummaryText.h"
#include "wizard/pages/GapLink.h"
#include "wizard/Text.h"

#include <optional>

namespace {

enum : int {
    IDC_GROUP = 1008,
    IDC_OUTPUT_LABEL = 1009,
    IDC_BROWSE = 1032,
    IDC_OUTPUT_FILE = 1034,
    IDC_HELP = 1056,
    IDC_PORTAL_LINK = 1077,
};

using enum resources::StringId;

constexpr int kPortalGap = 61; // the blanks the welcome text leaves for the portal's link

constexpr ControlSpec kControls[] = {
    {-1, ControlKind::Picture, "step1", {8, 8, 128, 384}, CS_NONE},
    {IDC_GROUP,
     ControlKind::GroupBox,
     "Step 1: Orvanta Developer Certificates",
     {144, 8, 488, 384},
     CS_NONE},
    {IDC_HELP, ControlKind::SummaryText, "", {152, 28, 472, 200}, CS_NONE},
    {IDC_PORTAL_LINK, ControlKind::HyperLink, "", {160, 150, 300, 18}, CS_NONE},
    {IDC_OUTPUT_LABEL,
     ControlKind::Static,
     "Specify the name of the output file:",
     {152, 244, 204, 24},
     CS_RIGHT},
    {IDC_OUTPUT_FILE, ControlKind::Edit, "", {362, 244, 216, 24}, CS_NONE},
    {IDC_BROWSE, ControlKind::PushButton, "...", {584, 244, 36, 24}, CS_NONE},
};

} // namespace

std::span<const ControlSpec> CDevAccessDlg::Controls() const
{
    return kControls;
}

bool CDevAccessDlg::OnInitDialog()
{
    m_ctlHelp = Item<CSummaryText>(IDC_HELP);
    m_editOutputFile = Item<CFilterEdit>(IDC_OUTPUT_FILE);
    m_linkPortal = Item<CHyperLink>(IDC_PORTAL_LINK);
    m_editOutputFile->SetMode(CFilterEdit::FILTER_ASCII);
    m_strOutputFile.clear();
    OnClicked(IDC_BROWSE, [this] { OnBrowse(); });
    InitTexts();
    return true;
}

int CDevAccessDlg::InitTexts()
{
    SetDlgItemString(this, IDC_GROUP, IDS_STEP1_TITLE);
    SetDlgItemString(this, IDC_OUTPUT_LABEL, IDS_OUTPUT_LABEL);
    SetDlgItemText(IDC_HELP, resources::LoadString(IDS_WELCOME));
    SetDlgItemText(IDC_PORTAL_LINK, resources::LoadString(IDS_PORTAL_ADDRESS));
    if (GetRequestData() != nullptr)
        SetDlgItemText(IDC_OUTPUT_FILE, GetRequestData()->GetCsrPath());
    if (isVisible())
        PlaceLinks();
    return 1;
}

void CDevAccessDlg::PlaceLinks()
{
    PlaceLinkInGap(m_ctlHelp, m_linkPortal, kPortalGap, GapFallback::EmptyLineAfterGap);
}

int CDevAccessDlg::OnEnterPage()
{
    CAppLog::GetInstance()->Log(LOG_INFO, "Entering DevAccess Dialog..");
    return InitTexts();
}

int CDevAccessDlg::ValidatePage()
{
    return ValidateOutputFile();
}

void CDevAccessDlg::OnLeavePage()
{
    // ValidatePage has already told the user about a name that cannot be stored.
    SaveOutputFile();
    CAppLog::GetInstance()->Log(LOG_INFO, "Exiting DevAccess Dialog..");
}

void CDevAccessDlg::OnBrowse()
{
    const platform::ui::FileDialogRequest request{
        resources::LoadString(IDS_CSR_EXTENSION), resources::LoadString(IDS_CSR_PATTERN),
        resources::LoadString(IDS_CSR_FILTER),
        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR};
    const std::optional<std::string> chosen = platform::ui::RunFileDialog(this, request);
    if (!chosen)
        return;
    m_strOutputFile = *chosen;
    SetDlgItemText(IDC_OUTPUT_FILE, m_strOutputFile);
}

void CDevAccessDlg::EnsureCsrExtension(std::string& fileName)
{
    if (fileName.find(".csr") == std::string::npos)
        fileName += ".csr";
}

int CDevAccessDlg::ResolveOutputPaths(const std::string& typed, OutputPaths& paths)
{
    const std::string name = platform::ExpandHomeFolder(TrimWhite(typed));
    const std::size_t slash = name.rfind('/');
    // A name with an empty folder part ("/x") would put the file into the root folder.
    if (name.empty() || slash == 0)
        return IDS_SELECT_OUTPUT;
    std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
    // Only the file name counts for the extension rules: a folder such as "my.csr.d" must
    // neither stop ".csr" from being appended nor take the ".cnf" file's place.
    if (fileName.empty() || fileName.rfind('.') == 0)
        return IDS_SELECT_OUTPUT;
    EnsureCsrExtension(fileName);

    // A relative name without a known working directory has no place to go.
    const std::optional<std::string> absolute = platform::AbsolutePath(name);
    if (!absolute)
        return IDS_SELECT_OUTPUT;
    const std::string folder = absolute->substr(0, absolute->rfind('/'));
    if (folder.size() + 1 + fileName.size() > CRequestData::kBufferSize - 1)
        return IDS_OUTPUT_PATH_TOO_LONG;
    const std::string shortFolder = EnsureShortFolder(folder);
    if (shortFolder.empty())
        return IDS_OUTPUT_FOLDER_FAILED;
    paths.csr = shortFolder + "/" + fileName;
    if (paths.csr.size() > CRequestData::kBufferSize - 1)
        return IDS_OUTPUT_PATH_TOO_LONG;
    paths.cnf = paths.csr.substr(0, paths.csr.rfind('.')) + ".cnf";
    // Finish saves both files whole over whatever file stands there; a folder, FIFO or device
    // cannot be replaced, and finding that out at Finish would come after the new key.
    if (platform::IsNonFileItem(paths.csr) || platform::IsNonFileItem(paths.cnf))
        return IDS_OUTPUT_NOT_A_FILE;
    return 0;
}

int CDevAccessDlg::ValidateOutputFile()
{
    m_strOutputFile = TrimWhite(GetDlgItemText(IDC_OUTPUT_FILE));
    OutputPaths paths;
    if (const int refusal = ResolveOutputPaths(m_strOutputFile, paths); refusal != 0) {
        ShowError(this, refusal);
        SetFocus(IDC_OUTPUT_FILE);
        return 0;
    }
    m_strOutputFile = paths.csr;
    return 1;
}

int CDevAccessDlg::SaveOutputFile()
{
    OutputPaths paths;
    if (ResolveOutputPaths(GetDlgItemText(IDC_OUTPUT_FILE), paths) != 0)
        return 0;
    m_strOutputFile = paths.csr;
    if (GetRequestData() != nullptr) {
        GetRequestData()->SetCsrPath(paths.csr.c_str());
        GetRequestData()->SetCnfPath(paths.cnf.c_str());
    }
    CAppLog::GetInstance()->Log(LOG_INFO, "Developer access dialog field data is saved");
    return 1;
}
