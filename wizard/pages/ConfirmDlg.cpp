#include "wizard/pages/ConfirmDlg.h"

#include "core/AppLog.h"
#include "core/AppStore.h"
#include "core/RequestData.h"
#include "core/RequestFinish.h"
#include "core/SettingsNames.h"
#include "core/SslStore.h"
#include "platform/Files.h"
#include "platform/ui/Ui.h"
#include "resources/StringTable.h"
#include "wizard/controls/HyperLink.h"
#include "wizard/controls/SummaryText.h"
#include "wizard/pages/GapLink.h"
#include "wizard/Text.h"

#include <cstdio>
#include <memory>
#include <QRect>
#include <string_view>
#include <vector>

namespace {

using enum resources::StringId;

// The blanks in the info text leave room for the portal link.
constexpr int kLinkGapLength = 103;
// A summary line ends as the string table's line breaks do.
constexpr const char* kSummaryLineEnd = "\r\r\n";
// The summary's lines besides the IMEI list: paths, names and capabilities.
constexpr std::size_t kSummaryRoom = 8192;
// The bytes of the contents file read at a time.
constexpr std::size_t kContentsReadBlock = std::size_t{1} << 16;

// The text's three lines are joined by runs of blanks; each run is shown as the line break it
// stands for (BreakAtBlankRuns), so the lines break there at any width of the result area.
constexpr const char* kCnfErrorText = "There were problems creating"
                                      "                                             "
                                      "Request File. Please Check the"
                                      "                                                   "
                                      "        "
                                      "details you entered";

constexpr ControlSpec kControls[] = {
    {-1, ControlKind::Picture, "step5", QRect(8, 8, 128, 384), CS_NONE},
    {CConfirmDlg::IDC_GROUP, ControlKind::GroupBox, "", QRect(144, 8, 488, 384), CS_NONE},
    // The blanks before the link would otherwise widen the text past its control.
    {CConfirmDlg::IDC_INFO_TEXT, ControlKind::SummaryText, "", QRect(156, 30, 464, 94),
     CS_NOSCROLL},
    {CConfirmDlg::IDC_PORTAL_LINK, ControlKind::HyperLink, "", QRect(156, 104, 300, 18), CS_HIDDEN},
    {CConfirmDlg::IDC_RESULT, ControlKind::ResultText, "", QRect(156, 130, 464, 212), CS_NONE},
    {CConfirmDlg::IDC_VIEW_CSR, ControlKind::CheckBox, "", QRect(156, 352, 300, 24), CS_NONE},
};

CAppLog* Log()
{
    return CAppLog::GetInstance();
}

const std::string& Text(int id)
{
    return resources::LoadString(id);
}

// The text with each run of two or more blanks turned into a line break.
std::string BreakAtBlankRuns(const std::string& text)
{
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t runEnd = text.find_first_not_of(' ', i);
        const std::size_t run = (runEnd == std::string::npos ? text.size() : runEnd) - i;
        if (run >= 2) {
            lines += "\r\n";
            i += run - 1;
        } else {
            lines += text[i];
        }
    }
    return lines;
}

void AppendLabelValue(std::string& text, const std::string& label, const std::string& value)
{
    text += label;
    text += ' ';
    text += TrimWhiteView(value);
    text += kSummaryLineEnd;
}

} // namespace

std::span<const ControlSpec> CConfirmDlg::Controls() const
{
    return kControls;
}

bool CConfirmDlg::OnInitDialog()
{
    m_ctlInfoText = Item<CSummaryText>(IDC_INFO_TEXT);
    m_ctlPortalLink = Item<CHyperLink>(IDC_PORTAL_LINK);
    InitTexts();
    return true;
}

void CConfirmDlg::InitTexts()
{
    SetDlgItemString(this, IDC_VIEW_CSR, IDS_VIEW_CSR);
    SetDlgItemString(this, IDC_GROUP, IDS_STEP5_TITLE);
    SetDlgItemText(IDC_INFO_TEXT, Text(IDS_STEP5_INFO));
}

void CConfirmDlg::resizeEvent(QResizeEvent* event)
{
    CDialogPage::resizeEvent(event);
    PlaceLinks();
}

void CConfirmDlg::PlaceLinks()
{
    if (m_ctlInfoText != nullptr && m_ctlPortalLink != nullptr && !m_ctlPortalLink->isHidden())
        PlaceLinkInGap(m_ctlInfoText, m_ctlPortalLink, kLinkGapLength, GapFallback::BelowText);
}

int CConfirmDlg::OnEnterPage()
{
    Log()->Log(LOG_INFO, "Entered in Confirm dialog ");
    SetDlgItemText(IDC_RESULT, "");
    show();
    setFocus(Qt::OtherFocusReason);
    if (QWidget* mainWindow = window(); mainWindow->isVisible())
        mainWindow->repaint();

    // Finish generates from the saved file: it must hold what the summary shows.
    m_bTemplateSaved = m_pSslStore != nullptr && m_pSslStore->Save();

    const std::string cnfPath = m_pRequestData != nullptr ? m_pRequestData->GetCnfPath() : "";
    if (WriteCnfFile(cnfPath))
        ShowSummary(cnfPath);
    EnableWindow(IDC_VIEW_CSR, true);
    return 1;
}

void CConfirmDlg::OnLeavePage()
{
}

int CConfirmDlg::ValidatePage()
{
    return GenerateRequest();
}

bool CConfirmDlg::WriteCnfFile(const std::string& path)
{
    // A file that is missing or cut short would not say what the request holds.
    if (m_pSslStore != nullptr && m_pSslStore->WriteCnfFile(path))
        return true;
    SetDlgItemText(IDC_RESULT, BreakAtBlankRuns(kCnfErrorText));
    Log()->Log(LOG_ERROR, "Can not access .cnf file");
    return false;
}

void CConfirmDlg::ShowSummary(const std::string& path)
{
    // The summary is built from the tree; the file is only checked to be readable.
    if (!platform::IsReadableFile(path)) {
        const std::string& message = Text(IDS_NO_CNF);
        SetDlgItemText(IDC_RESULT, message);
        Log()->Log(LOG_ERROR, "%s", message.c_str());
        return;
    }

    std::string text;
    CConfigObject* extensions = m_pSslStore->FindSection(sections::kExtensions);
    // Room for the IMEI list (16 MB with a million IMEIs) at once, not by doubling.
    if (const CConfigEntry* imeis =
            extensions != nullptr ? extensions->FindEntry(oids::kImeiList) : nullptr)
        text.reserve(imeis->GetValue().size() + kSummaryRoom);
    const CRequestData* record = m_pRequestData;
    text += Text(IDS_SUMMARY_CSR_FILE) + TrimWhite(record->GetCsrPath()) + kSummaryLineEnd;
    const char* keyFile = record->HasAcsPubId() ? record->GetAcsKeyFile() : record->GetKeyFile();
    text += Text(IDS_SUMMARY_KEY_FILE) + TrimWhite(keyFile) + kSummaryLineEnd;
    if (CConfigObject* subject = m_pSslStore->FindSection(sections::kSubject))
        AppendPersonalSummary(text, subject);
    if (extensions != nullptr)
        AppendExtensionSummary(text, extensions);

    SetDlgItemText(IDC_RESULT, "Updating...");
    UpdateWindow(IDC_RESULT);
    SetDlgItemText(IDC_RESULT, text);
    SelectAllText(IDC_RESULT);
    Log()->Log(LOG_INFO, "Request details entered by the user are displayed on edit box");
}

void CConfirmDlg::AppendPersonalSummary(std::string& text, CConfigObject* section)
{
    if (const CConfigEntry* country = section->FindEntry("C"))
        AppendLabelValue(text, Text(IDS_COUNTRY_LABEL),
                         CountryNameFromCode(TrimWhite(country->GetValue())));
    const char* stateKey = section->FindEntry("ST") != nullptr ? "ST" : "S";
    AppendSummaryLine(text, section, stateKey, Text(IDS_STATE_LABEL));
    AppendSummaryLine(text, section, "L", Text(IDS_CITY_LABEL));
    AppendSummaryLine(text, section, "O", Text(IDS_COMPANY_LABEL));
    AppendSummaryLine(text, section, "OU", Text(IDS_DIVISION_LABEL));
    AppendSummaryLine(text, section, "CN", Text(IDS_COMMON_NAME_LABEL));
}

void CConfirmDlg::AppendExtensionSummary(std::string& text, CConfigObject* section)
{
    AppendSummaryLine(text, section, oids::kImeiList, Text(IDS_SUMMARY_IMEIS));
    if (const CConfigEntry* bits = section->FindEntry(oids::kCapabilities))
        AppendLabelValue(text, Text(IDS_SUMMARY_CAPABILITIES),
                         CapabilityNamesFromBits(TrimWhite(bits->GetValue())));
}

void CConfirmDlg::AppendSummaryLine(std::string& text, CConfigObject* section, const char* key,
                                    const std::string& label)
{
    if (const CConfigEntry* entry = section->FindEntry(key))
        AppendLabelValue(text, label, entry->GetValue());
}

std::string CConfirmDlg::CountryNameFromCode(const std::string& code) const
{
    CConfigObject* countries =
        m_pAppStore != nullptr ? m_pAppStore->FindSection(sections::kCountry) : nullptr;
    if (countries == nullptr)
        return code;
    for (const CConfigEntry* entry = countries->GetFirstEntry(); entry != nullptr;
         entry = countries->GetNextEntry()) {
        if (entry->GetValue() == code)
            return entry->GetKey();
    }
    return code;
}

std::string CConfirmDlg::GetOutputFolder(const std::string& path)
{
    return OutputFolder(path);
}

bool CConfirmDlg::ShowCsrContents(FILE* file)
{
    // The printed request holds the IMEI extension on one line (17 MB with a million IMEIs):
    // the file is read in large blocks, and the runs between line feeds are copied whole.
    std::string text;
    std::vector<char> buffer(kContentsReadBlock);
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        std::string_view block(buffer.data(), got);
        for (std::size_t lineFeed = block.find('\n'); lineFeed != std::string_view::npos;
             lineFeed = block.find('\n')) {
            text.append(block.substr(0, lineFeed));
            text += kSummaryLineEnd;
            block.remove_prefix(lineFeed + 1);
        }
        text.append(block);
    }
    // A read that failed part-way would show a request cut short as the whole one.
    if (std::ferror(file) != 0)
        return false;
    SetDlgItemText(IDC_RESULT, text);
    Log()->Log(LOG_INFO, ".csr file contents are displayed");
    return true;
}

FILE* CConfirmDlg::OpenContentsFile(const std::string& path)
{
    return platform::OpenTextFile(path, "r+");
}

int CConfirmDlg::Fail(int messageId, bool keepCheckBox)
{
    SetDlgItemText(IDC_RESULT, Text(messageId));
    if (!keepCheckBox)
        EnableWindow(IDC_VIEW_CSR, false);
    return 0;
}

int CConfirmDlg::GenerateRequest()
{
    Log()->Log(LOG_INFO, "Ceritication request genaration process started...");
    if (MakeRequest() == 0)
        return 0;
    // The work is done: the message is shown with the arrow cursor.
    MessageBox(Text(IDS_CREATED), Text(IDS_SUCCESS), MB_OK);
    Log()->Log(LOG_INFO, "Confirm dialog has been validated");
    return 1;
}

int CConfirmDlg::MakeRequest()
{
    CRequestData* record = m_pRequestData;
    if (record == nullptr || m_pSslStore == nullptr)
        return Fail(IDS_REQUEST_PROBLEMS, false);
    if (!record->HasAcsPubId())
        record->SetKeyExists(IsExistingKeyFile(record->GetKeyFile()));
    const platform::ui::WaitCursor waitCursor;

    // The file then holds older answers than the summary shows: generating from it would
    // make a request the user did not confirm.
    if (!m_bTemplateSaved) {
        Log()->Log(LOG_ERROR, "answers could not be saved to the template file");
        return Fail(IDS_REQUEST_PROBLEMS, false);
    }
    switch (FinishRequest(m_pSslStore->GetFileName(), *record)) {
    case FinishOutcome::Made:
        return ShowOutcome();
    case FinishOutcome::AcsFailed:
        return Fail(IDS_ACS_FAILED, true);
    case FinishOutcome::Failed:
        break;
    }
    return Fail(IDS_REQUEST_PROBLEMS, false);
}

int CConfirmDlg::ShowOutcome()
{
    const std::unique_ptr<FILE, decltype(&std::fclose)> contents(
        OpenContentsFile(ContentsFilePath(m_pRequestData->GetCsrPath())), &std::fclose);
    if (!contents)
        return Fail(IDS_CONTENTS_NOT_FOUND, true);

    // The printed request is read before the page changes: one that cannot be read whole
    // fails like one that cannot be opened.
    const bool view = IsDlgButtonChecked(IDC_VIEW_CSR);
    if (view && !ShowCsrContents(contents.get()))
        return Fail(IDS_CONTENTS_NOT_FOUND, true);
    EnableWindow(IDC_VIEW_CSR, false);
    SetDlgItemText(IDC_PORTAL_LINK, Text(IDS_PORTAL_ADDRESS));
    SetDlgItemString(this, IDC_GROUP, IDS_CREATED_TITLE);
    if (!view)
        SetDlgItemText(IDC_RESULT, Text(IDS_CREATED));
    ShowWindow(IDC_PORTAL_LINK, true);
    SetDlgItemText(IDC_INFO_TEXT, Text(IDS_CREATED_INFO));
    PlaceLinks();
    return 1;
}
