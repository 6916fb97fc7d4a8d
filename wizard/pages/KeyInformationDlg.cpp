#include "wizard/pages/KeyInformationDlg.h"

#include "core/AppLog.h"
#include "core/RequestData.h"
#include "core/RequestFinish.h"
#include "core/SecretText.h"
#include "platform/Files.h"
#include "platform/ui/Ui.h"
#include "resources/StringTable.h"
#include "wizard/controls/FilterEdit.h"
#include "wizard/controls/HyperLink.h"
#include "wizard/controls/SummaryText.h"
#include "wizard/pages/GapLink.h"
#include "wizard/Text.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <QLineEdit>

namespace {

enum : int {
    IDC_GROUP = 1012,
    IDC_KEY_PASSWORD = 1019,
    IDC_ACS_KEY = 1020,
    IDC_KEY_FILE = 1021,
    IDC_ACS_CERT = 1022,
    IDC_ACS_PASSWORD = 1023,
    IDC_BROWSE_KEY = 1027,
    IDC_BROWSE_CERT = 1028,
    IDC_BROWSE_ACS_KEY = 1029,
    IDC_KEY_FILE_LABEL = 1047,
    IDC_ACS_CERT_LABEL = 1048,
    IDC_KEY_PASSWORD_LABEL = 1049,
    IDC_ACS_KEY_LABEL = 1050,
    IDC_ACS_PASSWORD_LABEL = 1051,
    IDC_HELP = 1061,
    IDC_ACS_NOTE = 1062,
    IDC_ACS_YES = 1065,
    IDC_ACS_NO = 1066,
    IDC_ACS_QUESTION = 1067,
    IDC_CA_LINK = 1073,
    IDC_PORTAL_LINK = 1075,
    IDC_VERIFY_LABEL = 1078,
    IDC_VERIFY = 1079,
    IDC_ACS_NO_PASSWORD = 1092,
    IDC_KEY_NO_PASSWORD = 1093,
};

using enum resources::StringId;

constexpr int kAuthorityGap = 45; // the blanks of the ACS note left for the authority's link
constexpr int kPortalGap = 59;    // and for the portal's link
constexpr std::size_t kMinPasswordLength = 4;

// Rows of the page: label column, field column, button column. The verify field shares the
// private key password's row with the private key's "No password" box: only one of them is
// shown at a time.
constexpr int kLabelX = 152;
constexpr int kLabelWidth = 160;
constexpr int kFieldX = 316;
constexpr int kFileWidth = 264;
constexpr int kPasswordWidth = 112;
constexpr int kBesidePasswordX = kFieldX + kPasswordWidth + 8;
constexpr int kButtonX = 586;
constexpr int kRowHeight = 22;
constexpr int kRow1 = 244; // the ACS question
constexpr int kRow2 = 268; // ACS certificate
constexpr int kRow3 = 292; // ACS key
constexpr int kRow4 = 316; // ACS password
constexpr int kRow5 = 344; // private key file
constexpr int kRow6 = 367; // private key password, and the verify password of a new key
// The private key's "No password" box sits beside the private key password; the table puts it
// beside the ACS one, and the page moves it when it is created.
constexpr QRect kKeyNoPasswordPlace{kBesidePasswordX, kRow6, 120, kRowHeight};

constexpr ControlSpec kControls[] = {
    {-1, ControlKind::Picture, "step2", {8, 8, 128, 384}, CS_NONE},
    {IDC_GROUP, ControlKind::GroupBox, "Step 2: Key File Information", {144, 8, 488, 384}, CS_NONE},
    {IDC_HELP, ControlKind::SummaryText, "", {152, 24, 472, 110}, CS_NONE},
    {IDC_ACS_NOTE, ControlKind::SummaryText, "", {152, 134, 472, 108}, CS_NONE},
    {IDC_CA_LINK, ControlKind::HyperLink, "Static", {156, 150, 200, 16}, CS_NONE},
    {IDC_PORTAL_LINK, ControlKind::HyperLink, "Static", {156, 170, 200, 16}, CS_NONE},
    {IDC_ACS_QUESTION,
     ControlKind::Static,
     " ACS Pub ID file available:",
     {kLabelX, kRow1, kLabelWidth, kRowHeight},
     CS_RIGHT},
    {IDC_ACS_YES, ControlKind::RadioButton, "Yes", {kFieldX, kRow1, 60, kRowHeight}, CS_GROUPSTART},
    {IDC_ACS_NO, ControlKind::RadioButton, "No", {kFieldX + 70, kRow1, 60, kRowHeight}, CS_NONE},
    {IDC_ACS_CERT_LABEL,
     ControlKind::Static,
     "ACS Pub ID:",
     {kLabelX, kRow2, kLabelWidth, kRowHeight},
     CS_RIGHT},
    {IDC_ACS_CERT, ControlKind::Edit, "", {kFieldX, kRow2, kFileWidth, kRowHeight}, CS_NONE},
    {IDC_BROWSE_CERT, ControlKind::PushButton, "...", {kButtonX, kRow2, 34, kRowHeight}, CS_NONE},
    {IDC_ACS_KEY_LABEL,
     ControlKind::Static,
     "ACS private key file",
     {kLabelX, kRow3, kLabelWidth, kRowHeight},
     CS_RIGHT},
    {IDC_ACS_KEY, ControlKind::Edit, "", {kFieldX, kRow3, kFileWidth, kRowHeight}, CS_NONE},
    {IDC_BROWSE_ACS_KEY,
     ControlKind::PushButton,
     "...",
     {kButtonX, kRow3, 34, kRowHeight},
     CS_NONE},
    {IDC_ACS_PASSWORD_LABEL,
     ControlKind::Static,
     "ACS private key password:",
     {kLabelX, kRow4, kLabelWidth, kRowHeight},
     CS_RIGHT},
    {IDC_ACS_PASSWORD,
     ControlKind::Edit,
     "",
     {kFieldX, kRow4, kPasswordWidth, kRowHeight},
     CS_PASSWORD},
    {IDC_ACS_NO_PASSWORD,
     ControlKind::CheckBox,
     "No password",
     {kBesidePasswordX, kRow4, 120, kRowHeight},
     CS_NONE},
    {-1, ControlKind::GroupBox, "", {148, kRow5 - 4, 480, 50}, CS_NONE},
    {IDC_KEY_FILE_LABEL,
     ControlKind::Static,
     "Private key file",
     {kLabelX, kRow5, kLabelWidth, kRowHeight},
     CS_RIGHT},
    {IDC_KEY_FILE, ControlKind::Edit, "", {kFieldX, kRow5, kFileWidth, kRowHeight}, CS_NONE},
    {IDC_BROWSE_KEY, ControlKind::PushButton, "...", {kButtonX, kRow5, 34, kRowHeight}, CS_NONE},
    {IDC_KEY_PASSWORD_LABEL,
     ControlKind::Static,
     "Private key file password",
     {kLabelX, kRow6, kLabelWidth, kRowHeight},
     CS_RIGHT},
    {IDC_KEY_PASSWORD,
     ControlKind::Edit,
     "",
     {kFieldX, kRow6, kPasswordWidth, kRowHeight},
     CS_PASSWORD},
    {IDC_KEY_NO_PASSWORD,
     ControlKind::CheckBox,
     "Gets dynamically moved",
     {kBesidePasswordX + 124, kRow4, 60, kRowHeight},
     CS_HIDDEN | CS_DISABLED},
    {IDC_VERIFY_LABEL,
     ControlKind::Static,
     "Verify Password",
     {kBesidePasswordX - 6, kRow6, 100, kRowHeight},
     CS_RIGHT},
    {IDC_VERIFY,
     ControlKind::Edit,
     "",
     {kBesidePasswordX + 98, kRow6, 524 - kBesidePasswordX, kRowHeight},
     CS_PASSWORD},
};

// The rows of the developer's own key, and those of the ACS Publisher ID: the ACS answer
// turns one group on and the other off.
constexpr int kOwnKeyRows[] = {IDC_KEY_FILE, IDC_KEY_PASSWORD, IDC_BROWSE_KEY, IDC_VERIFY,
                               IDC_KEY_NO_PASSWORD};
constexpr int kAcsRows[] = {IDC_ACS_CERT,       IDC_BROWSE_CERT,  IDC_ACS_KEY,
                            IDC_BROWSE_ACS_KEY, IDC_ACS_PASSWORD, IDC_ACS_NO_PASSWORD};

} // namespace

std::span<const ControlSpec> CKeyInformationDlg::Controls() const
{
    return kControls;
}

bool CKeyInformationDlg::OnInitDialog()
{
    m_ctlAcsNote = Item<CSummaryText>(IDC_ACS_NOTE);
    m_ctlHelp = Item<CSummaryText>(IDC_HELP);
    m_editPassword = Item<CFilterEdit>(IDC_KEY_PASSWORD);
    m_editKeyFile = Item<CFilterEdit>(IDC_KEY_FILE);
    m_editAcsCert = Item<CFilterEdit>(IDC_ACS_CERT);
    m_editAcsKey = Item<CFilterEdit>(IDC_ACS_KEY);
    m_editAcsPassword = Item<CFilterEdit>(IDC_ACS_PASSWORD);
    m_linkCa = Item<CHyperLink>(IDC_CA_LINK);
    m_linkPortal = Item<CHyperLink>(IDC_PORTAL_LINK);
    m_editVerify = Item<CFilterEdit>(IDC_VERIFY);

    m_editKeyFile->SetMode(CFilterEdit::FILTER_ASCII);
    m_editPassword->SetMode(CFilterEdit::FILTER_NO_BLANK);
    m_editVerify->SetMode(CFilterEdit::FILTER_NO_BLANK);
    // The record holds 1023 characters a field; longer texts cannot be typed.
    for (QLineEdit* edit :
         std::initializer_list<QLineEdit*>{m_editPassword, m_editKeyFile, m_editAcsCert,
                                           m_editAcsKey, m_editAcsPassword, m_editVerify})
        edit->setMaxLength(static_cast<int>(CRequestData::kBufferSize - 1));

    CheckDlgButton(IDC_ACS_YES, true);
    CheckDlgButton(IDC_ACS_NO, false);
    if (GetRequestData() != nullptr)
        GetRequestData()->SetAcsPubId(true);
    for (int id : {IDC_KEY_FILE, IDC_KEY_PASSWORD, IDC_BROWSE_KEY})
        EnableWindow(id, false);
    CheckDlgButton(IDC_ACS_NO_PASSWORD, true);
    EnableWindow(IDC_ACS_PASSWORD, false);
    MoveWindow(IDC_KEY_NO_PASSWORD, kKeyNoPasswordPlace);
    EnableWindow(IDC_KEY_NO_PASSWORD, false);
    SetDlgItemText(IDC_KEY_NO_PASSWORD, "No password");
    ShowWindow(IDC_KEY_NO_PASSWORD, false);
    CheckDlgButton(IDC_KEY_NO_PASSWORD, false);

    OnClicked(IDC_BROWSE_KEY, [this] { OnBrowseKeyFile(); });
    OnClicked(IDC_BROWSE_CERT, [this] { OnBrowseAcsCert(); });
    OnClicked(IDC_BROWSE_ACS_KEY, [this] { OnBrowseAcsKey(); });
    OnClicked(IDC_ACS_NO, [this] { OnAcsNo(); });
    OnClicked(IDC_ACS_YES, [this] { OnAcsYes(); });
    OnChange(IDC_KEY_FILE, [this] { OnKeyFileChange(); });
    OnFocus(IDC_KEY_PASSWORD, [this](bool gotFocus) {
        if (gotFocus)
            OnKeyFileChange();
    });
    OnClicked(IDC_ACS_NO_PASSWORD, [this] { OnAcsNoPassword(); });
    OnClicked(IDC_KEY_NO_PASSWORD, [this] { OnKeyNoPassword(); });
    return true;
}

int CKeyInformationDlg::OnEnterPage()
{
    CAppLog::GetInstance()->Log(LOG_INFO, "Entering Key Information Dialog..");
    return InitTexts();
}

void CKeyInformationDlg::OnLeavePage()
{
    if (ValidateFields() == 1)
        SaveToRequestData();
    CAppLog::GetInstance()->Log(LOG_INFO, "Exiting Key Information Dialog..");
}

int CKeyInformationDlg::ValidatePage()
{
    return ValidateFields();
}

int CKeyInformationDlg::InitTexts()
{
    SetDlgItemString(this, IDC_KEY_FILE_LABEL, IDS_KEY_FILE_LABEL);
    SetDlgItemString(this, IDC_KEY_PASSWORD_LABEL, IDS_KEY_PASSWORD_LABEL);
    SetDlgItemString(this, IDC_VERIFY_LABEL, IDS_VERIFY_LABEL);
    SetDlgItemString(this, IDC_ACS_CERT_LABEL, IDS_ACS_CERT_LABEL);
    SetDlgItemString(this, IDC_ACS_KEY_LABEL, IDS_ACS_KEY_LABEL);
    SetDlgItemString(this, IDC_ACS_QUESTION, IDS_ACS_QUESTION);
    SetDlgItemString(this, IDC_ACS_YES, IDS_YES);
    SetDlgItemString(this, IDC_ACS_NO, IDS_NO);

    ShowWindow(IDC_VERIFY_LABEL, false);
    ShowWindow(IDC_VERIFY, false);
    m_bNewKey = false;

    SetDlgItemText(IDC_HELP, resources::LoadString(IDS_STEP2_HELP));
    SetDlgItemText(IDC_ACS_NOTE, resources::LoadString(IDS_ACS_NOTE));
    SetDlgItemText(IDC_CA_LINK, resources::LoadString(IDS_AUTHORITY_ADDRESS));
    SetDlgItemText(IDC_PORTAL_LINK, resources::LoadString(IDS_PORTAL_ADDRESS));

    if (const CRequestData* record = GetRequestData()) {
        if (record->GetKeyPassword()[0] != '\0')
            SetDlgItemText(IDC_KEY_PASSWORD, record->GetKeyPassword());
        SetDlgItemText(IDC_KEY_FILE, record->GetKeyFile()); // runs OnKeyFileChange
        SetDlgItemText(IDC_ACS_CERT, record->GetAcsCertFile());
        SetDlgItemText(IDC_ACS_KEY, record->GetAcsKeyFile());
        if (record->GetAcsKeyPassword()[0] != '\0')
            SetDlgItemText(IDC_ACS_PASSWORD, record->GetAcsKeyPassword());
    }
    if (!GetDlgItemText(IDC_KEY_FILE).empty())
        OnKeyFileChange();
    if (isVisible())
        PlaceLinks();
    return 1;
}

void CKeyInformationDlg::PlaceLinks()
{
    const bool caOverGap =
        PlaceLinkInGap(m_ctlAcsNote, m_linkCa, kAuthorityGap, GapFallback::BelowText);
    // Two links that both miss their gaps share the line below the note.
    const int indent = caOverGap ? 0 : m_linkCa->width() + 24;
    PlaceLinkInGap(m_ctlAcsNote, m_linkPortal, kPortalGap, GapFallback::BelowText, indent);
}

std::string CKeyInformationDlg::KeyFileName(const std::string& typed)
{
    std::string name = TrimWhite(typed);
    if (name.find(".key") == std::string::npos)
        name += ".key";
    return name;
}

std::string CKeyInformationDlg::FilePath(const std::string& typed, bool keyFile)
{
    return platform::ExpandHomeFolder(keyFile ? KeyFileName(typed) : TrimWhite(typed));
}

bool CKeyInformationDlg::IsKeyField(int fieldId)
{
    return fieldId != IDC_ACS_CERT;
}

std::string CKeyInformationDlg::FieldPath(int fieldId) const
{
    return FilePath(GetDlgItemText(fieldId), IsKeyField(fieldId));
}

bool CKeyInformationDlg::CheckKeyFileExists(const std::string& keyFile)
{
    const bool exists = IsExistingKeyFile(keyFile.c_str());
    if (GetRequestData() != nullptr)
        GetRequestData()->SetKeyExists(exists);
    return exists;
}

bool CKeyInformationDlg::MakeShortPath(std::string& name)
{
    const std::optional<std::string> absolute = platform::AbsolutePath(name);
    if (!absolute)
        return false; // the working directory is unknown: the name keeps its typed form
    name = *absolute;
    const std::size_t slash = name.rfind('/');
    const std::string folder = name.substr(0, slash);
    if (folder.empty())
        return true; // a file in the root folder
    const std::string shortFolder = EnsureShortFolder(folder);
    if (shortFolder.empty())
        return false;
    name = shortFolder + name.substr(slash);
    return true;
}

void CKeyInformationDlg::OnKeyFileChange()
{
    const std::string typed = GetDlgItemText(IDC_KEY_FILE);
    const bool empty = TrimWhite(typed).empty();
    bool exists = false;
    if (empty) {
        if (GetRequestData() != nullptr)
            GetRequestData()->SetKeyExists(false);
    } else {
        exists = CheckKeyFileExists(FilePath(typed, true));
    }
    const bool acs = HasAcsPubId();
    if (exists || empty) {
        m_bNewKey = false;
        ShowWindow(IDC_VERIFY_LABEL, false);
        ShowWindow(IDC_VERIFY, false);
        ShowWindow(IDC_KEY_NO_PASSWORD, true);
        EnableWindow(IDC_KEY_PASSWORD, !IsDlgButtonChecked(IDC_KEY_NO_PASSWORD) && !acs);
    } else {
        m_bNewKey = true;
        ShowWindow(IDC_VERIFY_LABEL, true);
        ShowWindow(IDC_VERIFY, true);
        ShowWindow(IDC_KEY_NO_PASSWORD, false);
        EnableWindow(IDC_KEY_PASSWORD, !acs);
        EnableWindow(IDC_VERIFY, !acs);
    }
}

void CKeyInformationDlg::OnAcsYes()
{
    if (GetRequestData() != nullptr)
        GetRequestData()->SetAcsPubId(true);
    for (int id : kAcsRows)
        EnableWindow(id, true);
    EnableWindow(IDC_ACS_PASSWORD, !IsDlgButtonChecked(IDC_ACS_NO_PASSWORD));
    for (int id : kOwnKeyRows)
        EnableWindow(id, false);
}

void CKeyInformationDlg::OnAcsNo()
{
    if (GetRequestData() != nullptr)
        GetRequestData()->SetAcsPubId(false);
    for (int id : kOwnKeyRows)
        EnableWindow(id, true);
    if (IsDlgButtonChecked(IDC_KEY_NO_PASSWORD) && !IsWindowVisible(IDC_VERIFY))
        EnableWindow(IDC_KEY_PASSWORD, false);
    for (int id : kAcsRows)
        EnableWindow(id, false);
}

void CKeyInformationDlg::OnAcsNoPassword()
{
    EnableWindow(IDC_ACS_PASSWORD, !IsDlgButtonChecked(IDC_ACS_NO_PASSWORD));
}

void CKeyInformationDlg::OnKeyNoPassword()
{
    EnableWindow(IDC_KEY_PASSWORD, !IsDlgButtonChecked(IDC_KEY_NO_PASSWORD));
}

void CKeyInformationDlg::BrowseInto(int fieldId, int extensionId, int initialNameId, int filterId)
{
    const platform::ui::FileDialogRequest request{
        resources::LoadString(extensionId),
        initialNameId != 0 ? resources::LoadString(initialNameId) : std::string(),
        resources::LoadString(filterId), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR};
    if (const std::optional<std::string> chosen = platform::ui::RunFileDialog(this, request))
        SetDlgItemText(fieldId, *chosen);
}

void CKeyInformationDlg::OnBrowseKeyFile()
{
    BrowseInto(IDC_KEY_FILE, IDS_KEY_EXTENSION, IDS_KEY_PATTERN, IDS_KEY_FILTER);
}

void CKeyInformationDlg::OnBrowseAcsCert()
{
    BrowseInto(IDC_ACS_CERT, IDS_ACS_CERT_EXTENSION, 0, IDS_ACS_CERT_FILTER);
}

void CKeyInformationDlg::OnBrowseAcsKey()
{
    BrowseInto(IDC_ACS_KEY, IDS_KEY_EXTENSION, IDS_KEY_PATTERN, IDS_KEY_FILTER);
}

void CKeyInformationDlg::ShowError(int messageId, unsigned style)
{
    CPageContext::ShowError(this, messageId, style);
}

bool CKeyInformationDlg::RejectField(int fieldId, int messageId, unsigned style, FocusOrder order)
{
    if (order == FocusOrder::BeforeMessage)
        SetFocus(fieldId);
    ShowError(messageId, style);
    if (order == FocusOrder::AfterMessage)
        SetFocus(fieldId);
    return false;
}

bool CKeyInformationDlg::CheckFileField(int fieldId, int messageId)
{
    const std::string name = TrimWhite(GetDlgItemText(fieldId));
    if (!name.empty() && name.rfind('.') != 0)
        return true;
    return RejectField(fieldId, messageId);
}

std::vector<std::filesystem::path> CKeyInformationDlg::OutputLocations(bool contents) const
{
    std::vector<std::filesystem::path> outputs;
    const CRequestData* record = GetRequestData();
    if (record == nullptr)
        return outputs;
    const std::string request = record->GetCsrPath();
    std::vector<std::string> names{request, record->GetCnfPath()};
    if (contents && !request.empty())
        names.push_back(ContentsFilePath(request));
    for (const std::string& name : names) {
        if (!name.empty())
            outputs.push_back(platform::ReadLocation(name));
    }
    return outputs;
}

bool CKeyInformationDlg::IsOutputFile(const std::string& absoluteName) const
{
    const std::vector<std::filesystem::path> outputs = OutputLocations(false);
    return std::ranges::find(outputs, platform::ReadLocation(absoluteName)) != outputs.end();
}

bool CKeyInformationDlg::HasOutputFolder(const std::string& name) const
{
    const std::optional<std::string> absolute = platform::AbsolutePath(name);
    if (!absolute)
        return false; // no folder can be made for it either
    const std::vector<std::filesystem::path> outputs = OutputLocations(true);
    // The folders as MakeShortPath would make them, ".." and links resolved as a read
    // resolves them: a folder made there would stand where Finish writes an output.
    const std::string folder = absolute->substr(0, absolute->rfind('/'));
    return std::ranges::any_of(FolderSteps(folder), [&outputs](const std::string& step) {
        return std::ranges::find(outputs, platform::ReadLocation(step)) != outputs.end();
    });
}

bool CKeyInformationDlg::CheckUsablePath(int fieldId, const std::string& name, int selectId,
                                         int outputId)
{
    // The stored name is absolute and must fit the record (a name that cannot be made
    // absolute is refused); the request's own output files would overwrite the key or
    // certificate that is read or written here.
    const std::optional<std::string> absolute = platform::AbsolutePath(name);
    if (!absolute)
        return RejectField(fieldId, selectId);
    if (absolute->size() > CRequestData::kBufferSize - 1)
        return RejectField(fieldId, IDS_FILE_PATH_TOO_LONG);
    if (IsOutputFile(*absolute))
        return RejectField(fieldId, outputId);
    return true;
}

bool CKeyInformationDlg::CheckPasswordLength(int fieldId, std::size_t length, int messageId)
{
    // The field holds at most 1023 characters, but not every character is one byte.
    if (length <= CRequestData::kBufferSize - 1)
        return true;
    return RejectField(fieldId, messageId, MB_ICONEXCLAMATION);
}

int CKeyInformationDlg::ValidateAcsFields()
{
    if (!CheckFileField(IDC_ACS_CERT, IDS_SELECT_ACS_CERT))
        return 0;
    const std::string certificate = FieldPath(IDC_ACS_CERT);
    if (!CheckUsablePath(IDC_ACS_CERT, certificate, IDS_SELECT_ACS_CERT, IDS_ACS_CERT_IS_OUTPUT))
        return 0;
    // A folder, a FIFO or a device is no certificate or key: it counts as missing.
    if (!platform::IsReadableFile(certificate))
        return RejectField(IDC_ACS_CERT, IDS_ACS_CERT_MISSING, 0, FocusOrder::BeforeMessage);
    if (!CheckFileField(IDC_ACS_KEY, IDS_SELECT_ACS_KEY))
        return 0;
    const std::string key = FieldPath(IDC_ACS_KEY);
    if (!CheckUsablePath(IDC_ACS_KEY, key, IDS_SELECT_ACS_KEY, IDS_ACS_KEY_IS_OUTPUT))
        return 0;
    if (!platform::IsReadableFile(key))
        return RejectField(IDC_ACS_KEY, IDS_ACS_KEY_MISSING, 0, FocusOrder::BeforeMessage);
    if (IsDlgButtonChecked(IDC_ACS_NO_PASSWORD))
        return 1;
    const CSecretText password(GetDlgItemText(IDC_ACS_PASSWORD));
    if (password.Get().empty())
        return RejectField(IDC_ACS_PASSWORD, IDS_ENTER_ACS_PASSWORD);
    return CheckPasswordLength(IDC_ACS_PASSWORD, password.Get().size(), IDS_ENTER_ACS_PASSWORD) ? 1
                                                                                                : 0;
}

int CKeyInformationDlg::ValidateKeyFields()
{
    if (!CheckFileField(IDC_KEY_FILE, IDS_SELECT_KEY_FILE))
        return 0;
    const std::string key = FieldPath(IDC_KEY_FILE);
    if (!CheckUsablePath(IDC_KEY_FILE, key, IDS_SELECT_KEY_FILE, IDS_KEY_IS_OUTPUT))
        return 0;
    // The key's folders are made below (a new key) or already stand (an existing one): either
    // way a folder named like an output would keep Finish from writing that output.
    if (HasOutputFolder(key))
        return RejectField(IDC_KEY_FILE, IDS_KEY_FOLDER_IS_OUTPUT);
    // A folder, FIFO or device is neither a key to load nor a place a new key can be saved.
    if (platform::IsNonFileItem(key))
        return RejectField(IDC_KEY_FILE, IDS_KEY_NOT_A_FILE);
    // The file may have come or gone since the field last changed: the rows must show the
    // state that is checked, so that a new key always has its password verified.
    OnKeyFileChange();
    const CSecretText password(GetDlgItemText(IDC_KEY_PASSWORD));
    if (!m_bNewKey) {
        if (!IsDlgButtonChecked(IDC_KEY_NO_PASSWORD) && password.Get().empty())
            return RejectField(IDC_KEY_PASSWORD, IDS_ENTER_KEY_PASSWORD, MB_ICONEXCLAMATION);
        return CheckPasswordLength(IDC_KEY_PASSWORD, password.Get().size(), IDS_ENTER_KEY_PASSWORD)
                   ? 1
                   : 0;
    }
    if (password.Get().size() < kMinPasswordLength)
        return RejectField(IDC_KEY_PASSWORD, IDS_PASSWORD_TOO_SHORT, MB_ICONEXCLAMATION);
    if (!CheckPasswordLength(IDC_KEY_PASSWORD, password.Get().size(), IDS_PASSWORD_TOO_SHORT))
        return 0;
    const CSecretText verify(GetDlgItemText(IDC_VERIFY));
    if (password.Get() != verify.Get())
        return RejectField(IDC_VERIFY, IDS_PASSWORD_MISMATCH, MB_ICONEXCLAMATION);
    // The new key is written at Finish: its folder must exist by then.
    std::string place = key;
    if (!MakeShortPath(place))
        return RejectField(IDC_KEY_FILE, IDS_KEY_FOLDER_FAILED);
    return 1;
}

int CKeyInformationDlg::ValidateFields()
{
    return IsDlgButtonChecked(IDC_ACS_YES) ? ValidateAcsFields() : ValidateKeyFields();
}

std::string CKeyInformationDlg::SaveFileField(int fieldId)
{
    const std::string typed = TrimWhite(GetDlgItemText(fieldId));
    if (typed.empty())
        return {};
    if (IsKeyField(fieldId)) {
        // The field shows the name that is stored, in its typed form.
        const std::string named = KeyFileName(typed);
        if (named != typed)
            SetDlgItemText(fieldId, named);
    }
    std::string name = FieldPath(fieldId);
    // A folder that cannot be made keeps the name as it is: the file is then not found or
    // not written at Finish, but never put into another folder. Nor is a folder made that
    // would stand where Step 1's outputs go: the name is kept, absolute, and refused on Next.
    if (HasOutputFolder(name))
        name = platform::AbsolutePath(name).value_or(name);
    else
        MakeShortPath(name);
    // A name the record cannot hold whole is not stored at all, rather than cut into
    // the name of another file.
    return name.size() <= CRequestData::kBufferSize - 1 ? name : std::string();
}

int CKeyInformationDlg::SaveToRequestData()
{
    CRequestData* record = GetRequestData();
    if (record == nullptr) {
        CAppLog::GetInstance()->Log(LOG_INFO, "Key infomation dialog data is NOT saved");
        return 1;
    }
    {
        const CSecretText password(GetDlgItemText(IDC_KEY_PASSWORD));
        const CSecretText verify(GetDlgItemText(IDC_VERIFY));
        const std::string keyText = GetDlgItemText(IDC_KEY_FILE);
        const bool existing =
            !TrimWhite(keyText).empty() && IsExistingKeyFile(FilePath(keyText, true).c_str());
        bool keepPassword = false;
        if (existing)
            keepPassword = !IsDlgButtonChecked(IDC_KEY_NO_PASSWORD);
        else
            keepPassword = !password.Get().empty() && password.Get() == verify.Get();
        record->SetKeyPassword(keepPassword ? password.Get().c_str() : "");
    }
    record->SetKeyFile(SaveFileField(IDC_KEY_FILE).c_str());
    record->SetAcsCertFile(SaveFileField(IDC_ACS_CERT).c_str());
    record->SetAcsKeyFile(SaveFileField(IDC_ACS_KEY).c_str());
    {
        const CSecretText acsPassword(IsDlgButtonChecked(IDC_ACS_NO_PASSWORD)
                                          ? std::string()
                                          : GetDlgItemText(IDC_ACS_PASSWORD));
        record->SetAcsKeyPassword(acsPassword.Get().c_str());
    }
    CAppLog::GetInstance()->Log(LOG_INFO, "Key infomation dialog data is saved");
    return 1;
}
