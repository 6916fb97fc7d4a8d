/*
 * Shows and stores the request's subject fields (country, state, city, company, division, common
 * name) against the page's settings section. On entry the fields are loaded from that section or,
 * when an ACS Publisher ID is in use, cleared, filled from the ACS certificate's subject and
 * disabled. If the certificate cannot be read, the fields show the not-available text. Leaving the
 * page saves back to the section only after validation passes, storing the country as the code
 * found in the app store's country section. The state is stored under ST, or under S when the
 * section has no ST entry.
 */
#include "wizard/pages/PersonalDlg.h"

#include "core/AcsCertificate.h"
#include "core/AppLog.h"
#include "core/AppStore.h"
#include "core/ConfigObject.h"
#include "core/RequestData.h"
#include "core/SettingsNames.h"
#include "platform/ui/Ui.h"
#include "resources/StringTable.h"
#include "wizard/base/ComboBox.h"
#include "wizard/controls/FilterEdit.h"
#include "wizard/controls/SummaryText.h"
#include "wizard/Text.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// Control ids of the page template; kControls places them, and the handlers and checks below refer
// to them.
enum : int {
    IDC_GROUP = 1012,
    IDC_COMPANY = 1015,
    IDC_DIVISION = 1016,
    IDC_COMMON_NAME = 1017,
    IDC_ACS_ID_LABEL = 1019,
    IDC_ACS_ID = 1020,
    IDC_COUNTRY_LABEL = 1021,
    IDC_STATE_LABEL = 1022,
    IDC_CITY_LABEL = 1023,
    IDC_EMAIL_LABEL = 1024,
    IDC_COMPANY_LABEL = 1025,
    IDC_DIVISION_LABEL = 1026,
    IDC_COMMON_NAME_LABEL = 1027,
    IDC_DOMAIN_HINT = 1028,
    IDC_STATE = 1029,
    IDC_CITY = 1030,
    IDC_EMAIL = 1031,
    IDC_REQUIRED_NOTE = 1032,
    IDC_COUNTRY = 1033,
    IDC_HELP = 1059,
    IDC_CLEAR_ALL = 1099,
};

using enum resources::StringId;

// Rows of the page: label column and field column.
constexpr int kLabelX = 152;
// Labels sit right-aligned in one column, and the fields start 8 units past the label column's
// right edge (152 + 150 = 302, fields at 310).
constexpr int kLabelWidth = 150;
constexpr int kFieldX = 310;
constexpr int kFieldWidth = 250;
constexpr int kRowHeight = 24;
constexpr int kFirstRow = 132;
constexpr int kRowStep = 32;

// The top of row `index`: Row(0) = 132 and Row(5) = 132 + 5 * 32 = 292, so 8 units lie between one
// 24-high row and the next.
constexpr int Row(int index)
{
    return kFirstRow + index * kRowStep;
}

constexpr QRect LabelAt(int row)
{
    return {kLabelX, Row(row), kLabelWidth, kRowHeight};
}

constexpr QRect FieldAt(int row)
{
    return {kFieldX, Row(row), kFieldWidth, kRowHeight};
}

// The template's order, which is the tab order: the fields top to bottom.
constexpr ControlSpec kControls[] = {
    {IDC_ACS_ID, ControlKind::Edit, "", FieldAt(6), CS_HIDDEN},
    {IDC_COUNTRY, ControlKind::ComboBox, "", FieldAt(0), CS_SORTED},
    {IDC_CITY, ControlKind::Edit, "", FieldAt(1), CS_NONE},
    {IDC_STATE, ControlKind::Edit, "", FieldAt(2), CS_NONE},
    {IDC_COMPANY, ControlKind::Edit, "", FieldAt(3), CS_NONE},
    {IDC_DIVISION, ControlKind::Edit, "", FieldAt(4), CS_NONE},
    {IDC_COMMON_NAME, ControlKind::Edit, "", FieldAt(5), CS_NONE},
    {IDC_EMAIL, ControlKind::Edit, "", FieldAt(6), CS_HIDDEN},
    {IDC_ACS_ID_LABEL, ControlKind::Static, "ACS Identifier:", LabelAt(6), CS_HIDDEN | CS_RIGHT},
    {IDC_COUNTRY_LABEL, ControlKind::Static, "Country:", LabelAt(0), CS_RIGHT},
    {IDC_STATE_LABEL, ControlKind::Static, "State:", LabelAt(2), CS_RIGHT},
    {IDC_CITY_LABEL, ControlKind::Static, "City:", LabelAt(1), CS_RIGHT},
    {IDC_COMPANY_LABEL, ControlKind::Static, "Company", LabelAt(3), CS_RIGHT},
    {IDC_DIVISION_LABEL, ControlKind::Static, "Division", LabelAt(4), CS_RIGHT},
    {IDC_COMMON_NAME_LABEL, ControlKind::Static, "Common Name:", LabelAt(5), CS_RIGHT},
    {IDC_EMAIL_LABEL, ControlKind::Static, "EMail:", LabelAt(6), CS_HIDDEN | CS_RIGHT},
    {IDC_DOMAIN_HINT,
     ControlKind::Static,
     " ( Enter your domain name )",
     {kFieldX, Row(5) + kRowHeight, kFieldWidth, 18},
     CS_HIDDEN},
    {IDC_GROUP, ControlKind::GroupBox, "Step 3: Personal Information", {144, 8, 488, 384}, CS_NONE},
    {IDC_HELP, ControlKind::SummaryText, "", {152, 28, 472, 96}, CS_NONE},
    {-1, ControlKind::Picture, "step3", {8, 8, 128, 384}, CS_NONE},
    {IDC_CLEAR_ALL, ControlKind::PushButton, "Clear All", {kFieldX, Row(6) + 8, 100, 26}, CS_NONE},
    {IDC_REQUIRED_NOTE, ControlKind::Static, "Required Field *", {kLabelX, 356, 200, 20}, CS_NONE},
};

// The edit fields that EnableFields and SetAllFields touch; the country combo box is handled apart
// because it holds a list, not text.
constexpr int kTextFields[] = {IDC_STATE, IDC_CITY, IDC_COMPANY, IDC_DIVISION, IDC_COMMON_NAME};

// The fields that hold one subject key each; the state's key and the country's code need
// their own handling.
struct SubjectField {
    int controlId;
    const char* key;
};
// Used three ways: to load values from the section, to map a certificate's subject type to its
// field in ReadSubjectEntry, and to clear values in OnClearAll.
constexpr SubjectField kSubjectFields[] = {
    {IDC_CITY, "L"}, {IDC_COMPANY, "O"}, {IDC_DIVISION, "OU"}, {IDC_COMMON_NAME, "CN"}};

// A subject value the IA5String subject of the request can carry and a settings line can
// hold: printable ASCII only. Typing is filtered to ASCII, but paste is not.
bool IsPlainValue(const std::string& value)
{
    for (const char c : value) {
        // The byte is taken as unsigned so the check is one plain range, 0x20 to 0x7E: a space
        // passes, while a tab (0x09), DEL (0x7F) and any byte from 0x80 up fail.
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code >= 0x7F)
            return false;
    }
    // An empty value passes; ValidateFields checks the required fields for emptiness separately.
    return true;
}

} // namespace

std::span<const ControlSpec> CPersonalDlg::Controls() const
{
    return kControls;
}

bool CPersonalDlg::OnInitDialog()
{
    m_editState = Item<CFilterEdit>(IDC_STATE);
    m_editDivision = Item<CFilterEdit>(IDC_DIVISION);
    m_editCompany = Item<CFilterEdit>(IDC_COMPANY);
    m_editEmail = Item<CFilterEdit>(IDC_EMAIL);
    m_editCommonName = Item<CFilterEdit>(IDC_COMMON_NAME);
    m_editCity = Item<CFilterEdit>(IDC_CITY);
    m_editAcsId = Item<CFilterEdit>(IDC_ACS_ID);
    m_ctlHelp = Item<CSummaryText>(IDC_HELP);
    m_comboCountry = Item<CComboBox>(IDC_COUNTRY);

    // Only the typed input is filtered this way; CheckPlainFields catches non-ASCII text that
    // arrives by paste.
    for (CFilterEdit* edit : {m_editState, m_editDivision, m_editCompany, m_editEmail,
                              m_editCommonName, m_editCity, m_editAcsId})
        edit->SetMode(CFilterEdit::FILTER_ASCII);
    SetDlgItemText(IDC_HELP, resources::LoadString(IDS_STEP3_HELP));

    OnClicked(IDC_CLEAR_ALL, [this] { OnClearAll(); });
    // Changes to the country and the five text fields all feed OnFieldChange, which keeps Clear
    // All enabled or disabled to match.
    OnSelChange(IDC_COUNTRY, [this] { OnFieldChange(); });
    for (int id : {IDC_CITY, IDC_STATE, IDC_COMPANY, IDC_DIVISION, IDC_COMMON_NAME})
        OnChange(id, [this] { OnFieldChange(); });
    return true;
}

// "S" only when a section exists and has no ST entry; without a section, the key is "ST".
const char* CPersonalDlg::StateKey() const
{
    CConfigObject* section = GetSection();
    return section != nullptr && section->FindEntry("ST") == nullptr ? "S" : "ST";
}

// Turns the out-parameter getter into a return value, starting from an empty string.
std::string CPersonalDlg::SectionValue(const char* key) const
{
    std::string value;
    GetSectionValue(value, key);
    return value;
}

int CPersonalDlg::OnEnterPage()
{
    CAppLog::GetInstance()->Log(LOG_INFO, "Entering Personal Dialog..");
    InitTexts();
    // Labels come first so the page is fully labelled before any error message from the ACS branch
    // of LoadFromStore.
    return LoadFromStore();
}

int CPersonalDlg::ValidatePage()
{
    return ValidateFields();
}

void CPersonalDlg::OnLeavePage()
{
    // Validation can show a message here too, and an invalid page is left without saving anything.
    if (ValidateFields() == 1)
        SaveToStore();
    CAppLog::GetInstance()->Log(LOG_INFO, "Exiting Personal Dialog..");
}

int CPersonalDlg::InitTexts()
{
    // The asterisk marks exactly the three fields ValidateFields requires: country, state and
    // company.
    SetDlgItemText(IDC_COUNTRY_LABEL, "* " + resources::LoadString(IDS_COUNTRY_LABEL));
    SetDlgItemText(IDC_STATE_LABEL, "* " + resources::LoadString(IDS_STATE_LABEL));
    SetDlgItemText(IDC_COMPANY_LABEL, "* " + resources::LoadString(IDS_COMPANY_LABEL));
    SetDlgItemString(this, IDC_GROUP, IDS_STEP3_TITLE);
    SetDlgItemString(this, IDC_CITY_LABEL, IDS_CITY_LABEL);
    SetDlgItemString(this, IDC_DIVISION_LABEL, IDS_DIVISION_LABEL);
    SetDlgItemString(this, IDC_COMMON_NAME_LABEL, IDS_COMMON_NAME_LABEL);
    SetDlgItemString(this, IDC_DOMAIN_HINT, IDS_DOMAIN_HINT);
    EnableWindow(IDC_CLEAR_ALL, !HasAcsPubId());
    return 1;
}

void CPersonalDlg::EnableFields(bool enable)
{
    EnableWindow(IDC_COUNTRY, enable);
    for (int id : kTextFields)
        EnableWindow(id, enable);
}

void CPersonalDlg::SetAllFields(const std::string& text)
{
    for (int id : kTextFields)
        SetDlgItemText(id, text);
}

// Leaves the country list empty and every text field holding the not-available text;
// ValidateFields and SaveToStore spot this state by comparing the company field with that text.
void CPersonalDlg::ShowNotAvailable()
{
    m_comboCountry->ResetContent();
    SetAllFields(resources::LoadString(IDS_NOT_AVAILABLE));
}

int CPersonalDlg::LoadFromStore()
{
    if (!HasAcsPubId()) {
        EnableFields(true);
        // Without a section the fields stay enabled but unfilled, and the page reports -1 to its
        // caller.
        if (GetSection() == nullptr) {
            CAppLog::GetInstance()->Log(LOG_ERROR, "Error Loading Personal Info..Configuration");
            return -1;
        }
        for (const SubjectField& field : kSubjectFields)
            SetDlgItemText(field.controlId, SectionValue(field.key));
        SetDlgItemText(IDC_STATE, SectionValue(StateKey()));
        // The list is rebuilt every time; a stored code that matches no country leaves nothing
        // selected.
        const int index = FillCountries(SectionValue("C"));
        if (index >= 0)
            m_comboCountry->SetCurSel(index);
    } else {
        // Clearing first means fields missing from the certificate's subject stay empty rather
        // than keeping old text.
        SetAllFields("");
        const int result = FillFromAcsCert();
        // Disabled whatever the outcome, so the ACS case never lets the user edit the subject.
        EnableFields(false);
        if (result != 0) {
            ShowNotAvailable();
            // The message explains what the page shows, so the page is up behind it.
            show();
            // The result is a string id from FillFromAcsCert; the page still returns 0 after the
            // message.
            ShowError(this, result);
            hide();
        }
    }
    CAppLog::GetInstance()->Log(LOG_INFO, "Personal Information dialog data is loaded from file");
    return 0;
}

// Drops both the ST and S entries and adds one empty ST entry, so afterwards StateKey yields "ST".
void CPersonalDlg::MoveStateKeyLast()
{
    CConfigObject* section = GetSection();
    if (section == nullptr)
        return;
    section->RemoveEntry("ST");
    section->RemoveEntry("S");
    section->AddEntry(std::make_unique<CConfigEntry>("ST", ""));
}

// Returns 0, or a string id naming the problem. The plainness check runs before the quotes are
// stripped. A C code that matches no country still returns 0, only leaving the combo unselected.
int CPersonalDlg::ReadSubjectEntry(const std::string& type, std::string value)
{
    if (!IsPlainValue(value))
        return IDS_CERT_BAD_SUBJECT;
    StripQuotes(value);
    if (type == "C") {
        const int index = FillCountries(value);
        if (index >= 0)
            m_comboCountry->SetCurSel(index);
    } else if (type == "ST") {
        SetDlgItemText(IDC_STATE, value);
        MoveStateKeyLast();
    } else {
        const auto* field =
            std::find_if(std::begin(kSubjectFields), std::end(kSubjectFields),
                         [&type](const SubjectField& entry) { return type == entry.key; });
        // Any type other than C, ST, L, O, OU or CN rejects the certificate's subject.
        if (field == std::end(kSubjectFields))
            return IDS_CERT_BAD_SUBJECT;
        SetDlgItemText(field->controlId, value);
    }
    return 0;
}

int CPersonalDlg::FillFromAcsCert()
{
    // Without request data the path is empty, which the reader is left to report as a status.
    const char* path = GetRequestData() != nullptr ? GetRequestData()->GetAcsCertFile() : "";
    const AcsCertificateSubject certificate = ReadAcsCertificateSubject(path);
    switch (certificate.status) {
    case ACS_CERT_READ:
        break;
    case ACS_CERT_CANNOT_OPEN:
        return IDS_CERT_CANNOT_OPEN;
    case ACS_CERT_EMPTY:
        return IDS_CERT_EMPTY;
    default:
        return IDS_CERT_UNREADABLE;
    }
    int result = 0;
    // Stops at the first failing entry; the fields filled before it keep their values.
    for (auto entry = certificate.entries.begin();
         entry != certificate.entries.end() && result == 0; ++entry)
        result =
            entry->readable ? ReadSubjectEntry(entry->type, entry->value) : IDS_CERT_BAD_SUBJECT;
    // An expired certificate reports IDS_CERT_EXPIRED even when every subject entry was read fine,
    // and its fields stay filled.
    return certificate.expired ? IDS_CERT_EXPIRED : result;
}

// Only a value both starting and ending with a quote changes: "\"Acme\"" becomes "Acme". A lone
// "\"" becomes empty, which is why the second removal is guarded.
void CPersonalDlg::StripQuotes(std::string& text)
{
    if (text.empty() || text.front() != '"' || text.back() != '"')
        return;
    text.erase(0, 1);
    if (!text.empty())
        text.pop_back();
}

// Each country entry's key is the name shown in the list, and its value is the code matched here
// after trimming. The last match wins, and the method returns -1 when the section is missing or
// nothing matches.
int CPersonalDlg::FillCountries(const std::string& code)
{
    m_comboCountry->ResetContent();
    std::string selected;
    bool matched = false;
    CConfigObject* countries =
        GetAppStore() != nullptr ? GetAppStore()->FindSection(sections::kCountry) : nullptr;
    if (countries != nullptr) {
        const std::string wanted = TrimWhite(code);
        for (CConfigEntry* entry = countries->GetFirstEntry(); entry != nullptr;
             entry = countries->GetNextEntry()) {
            m_comboCountry->AddString(entry->GetKey());
            if (TrimWhite(entry->GetValue()) == wanted) {
                selected = entry->GetKey();
                matched = true;
            }
        }
    }
    CAppLog::GetInstance()->Log(LOG_INFO, "Countries are populated in the combobox");
    if (!matched)
        return -1;
    // The combo box is sorted, so insertion order is not its index, and the selected name is
    // looked up again by text.
    for (int index = 0; index < m_comboCountry->GetCount(); ++index) {
        if (m_comboCountry->GetLBText(index) == selected)
            return index;
    }
    return -1;
}

int CPersonalDlg::ValidateFields()
{
    // A page showing the not-available texts cannot be passed, whatever else the fields hold.
    if (GetDlgItemText(IDC_COMPANY) == resources::LoadString(IDS_NOT_AVAILABLE)) {
        ShowError(this, IDS_PARSE_FAILED_BEFORE);
        return 0;
    }
    struct Required {
        int field;
        int message;
    };
    // Checked in page order, and only the first empty field is reported and focused.
    for (const Required required :
         {Required{IDC_COUNTRY, IDS_SELECT_COUNTRY}, Required{IDC_STATE, IDS_ENTER_STATE},
          Required{IDC_COMPANY, IDS_ENTER_ORGANIZATION}}) {
        std::string text = GetDlgItemText(required.field);
        if (CheckNotEmpty(this, text, required.message) == 0) {
            SetFocus(required.field);
            return 0;
        }
    }
    if (!CheckPlainFields())
        return 0;
    CAppLog::GetInstance()->Log(LOG_INFO, "Personal information fields are validated");
    return 1;
}

// The email and ACS id fields are not checked here.
bool CPersonalDlg::CheckPlainFields()
{
    struct Labelled {
        int field;
        int label; // "City:" and so on
    };
    // Top to bottom, as the page shows them.
    for (const Labelled field :
         {Labelled{IDC_CITY, IDS_CITY_LABEL}, Labelled{IDC_STATE, IDS_STATE_LABEL},
          Labelled{IDC_COMPANY, IDS_COMPANY_LABEL}, Labelled{IDC_DIVISION, IDS_DIVISION_LABEL},
          Labelled{IDC_COMMON_NAME, IDS_COMMON_NAME_LABEL}}) {
        if (IsPlainValue(GetDlgItemText(field.field)))
            continue;
        // The label's trailing colon is dropped before it goes into the message: "City:" gives
        // "City".
        std::string name = resources::LoadString(field.label);
        if (!name.empty() && name.back() == ':')
            name.pop_back();
        std::string message = resources::LoadString(IDS_NOT_PLAIN_ASCII);
        message.replace(message.find("%s"), 2, name);
        MessageBox(message, resources::LoadString(IDS_ERROR), MB_OK);
        SetFocus(field.field);
        return false;
    }
    return true;
}

// Gives SetSectionValue an entry to write into when the section lacks one.
void CPersonalDlg::AppendKeyWhenMissing(const char* key)
{
    CConfigObject* section = GetSection();
    if (section != nullptr && section->FindEntry(key) == nullptr)
        section->AddEntry(std::make_unique<CConfigEntry>(key, ""));
}

// An empty value removes the key from the section rather than storing an empty entry.
void CPersonalDlg::SaveOptionalValue(const char* key, const std::string& value)
{
    if (value.empty()) {
        if (GetSection() != nullptr)
            GetSection()->RemoveEntry(key);
        return;
    }
    AppendKeyWhenMissing(key);
    SetSectionValue(value, key);
}

int CPersonalDlg::SaveToStore()
{
    const std::string company = GetDlgItemText(IDC_COMPANY);
    // Saving nothing keeps the not-available texts out of the section.
    if (company == resources::LoadString(IDS_NOT_AVAILABLE))
        return 0;
    const std::string country = GetDlgItemText(IDC_COUNTRY);
    CConfigEntry* countryEntry = GetAppStore() != nullptr
                                     ? GetAppStore()->FindEntry(sections::kCountry, country.c_str())
                                     : nullptr;
    // The combo box shows names, but the section stores codes. Text with no country entry, such as
    // an empty selection, is stored as it is.
    const std::string code = countryEntry != nullptr ? countryEntry->GetValue() : country;

    SaveOptionalValue("L", GetDlgItemText(IDC_CITY));
    std::string commonName = GetDlgItemText(IDC_COMMON_NAME);
    // An empty common name takes the company's value and is shown in the field: company "Acme"
    // gives CN "Acme".
    if (commonName.empty()) {
        commonName = company;
        SetDlgItemText(IDC_COMMON_NAME, commonName);
        AppendKeyWhenMissing("CN");
    }
    SetSectionValue(commonName, "CN");
    SaveOptionalValue("OU", GetDlgItemText(IDC_DIVISION));
    SetSectionValue(GetDlgItemText(IDC_STATE), StateKey());
    SetSectionValue(company, "O");
    SetSectionValue(code, "C");
    CAppLog::GetInstance()->Log(LOG_INFO, "Personal Information dialog data is saved");
    // Always 0; OnLeavePage ignores the result.
    return 0;
}

void CPersonalDlg::OnClearAll()
{
    // No is the default button, so pressing Enter keeps the details.
    if (MessageBox(resources::LoadString(IDS_CLEAR_DETAILS_QUESTION), "",
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    SetDlgItemText(IDC_STATE, "");
    // The section is emptied at once, not when the page is left.
    SetSectionValue("", StateKey());
    for (const SubjectField& field : kSubjectFields) {
        SetDlgItemText(field.controlId, "");
        SetSectionValue("", field.key);
    }
    m_comboCountry->SetCurSel(-1);
    SetSectionValue("", "C");
    // Nothing is left to clear; OnFieldChange enables the button again once a detail is entered.
    EnableWindow(IDC_CLEAR_ALL, false);
}

void CPersonalDlg::OnFieldChange()
{
    const std::string state = GetDlgItemText(IDC_STATE);
    // A state of "N/A" does not count as a detail.
    bool anyDetail = m_comboCountry->GetCurSel() >= 0 || (!state.empty() && state != "N/A");
    for (int id : {IDC_CITY, IDC_COMPANY, IDC_DIVISION, IDC_COMMON_NAME})
        anyDetail = anyDetail || GetWindowTextLength(id) > 0;
    // The button stays disabled while an ACS ID is in use, matching InitTexts.
    EnableWindow(IDC_CLEAR_ALL, !HasAcsPubId() && anyDetail);
}
