/*
 * A modal editor for a comma-separated IMEI list. SetImeiList hands in the text, OnInitDialog
 * splits it into the sorted list box, and OnOK joins the list back into m_strImeis before the
 * dialog closes. Every change to the entry field, its focus or the list runs UpdateControls.
 * UpdateControls enables the buttons from the item count, the limit for the record's ACS state and
 * the unlimited flag, and whether the entry field has the focus. Joining a long list marks the
 * dialog busy under a wait cursor and redraws chosen controls when the frame pacer says a frame is
 * due.
 */
#include "wizard/pages/ImeiEditorDlg.h"

#include "core/Capabilities.h"
#include "core/ImeiFiles.h"
#include "core/StringFunctions.h"
#include "resources/StringTable.h"
#include "wizard/base/FramePacer.h"
#include "wizard/base/ListBox.h"
#include "wizard/controls/FilterEdit.h"
#include "wizard/controls/SummaryText.h"
#include "wizard/Text.h"

#include <QLabel>

namespace {

using enum resources::StringId;

constexpr int kMinImeiLength = static_cast<int>(imei::kMinLength);
// Serves both as the entry field's maximum length and as the per-item size when the joined list's
// room is reserved.
constexpr int kMaxImeiLength = static_cast<int>(imei::kMaxLength);
// Redraws are only considered on every hundredth item; whether one happens is left to the frame
// pacer.
constexpr int kRepaintEvery = 100;
// Shown for an IMEI that passes the format check but is already listed.
constexpr const char* kDuplicateText = "Duplicate IMEI!";

// The editor's controls; their order is the tab order, so the OK button, the first tab
// stop, has the focus when the dialog opens.
constexpr ControlSpec kControls[] = {
    {IDOK, ControlKind::PushButton, "&OK", QRect(268, 328, 80, 26), CS_DEFAULT},
    {IDCANCEL, ControlKind::PushButton, "&Cancel", QRect(356, 328, 80, 26), CS_NONE},
    {CImeiEditorDlg::IDC_IMEI_ENTRY, ControlKind::Edit, "", QRect(64, 12, 196, 24), CS_NONE},
    {CImeiEditorDlg::IDC_IMEI_LIST, ControlKind::ListBox, "", QRect(12, 44, 336, 176), CS_SORTED},
    {CImeiEditorDlg::IDC_IMEI_ADD, ControlKind::PushButton, "&Add", QRect(356, 11, 80, 26),
     CS_NONE},
    {CImeiEditorDlg::IDC_IMEI_EDIT, ControlKind::PushButton, "&Edit", QRect(356, 44, 80, 26),
     CS_NONE},
    {CImeiEditorDlg::IDC_IMEI_REMOVE, ControlKind::PushButton, "&Remove", QRect(356, 76, 80, 26),
     CS_NONE},
    {CImeiEditorDlg::IDC_IMEI_LABEL, ControlKind::Static, "IMEI", QRect(12, 14, 48, 20), CS_RIGHT},
    {CImeiEditorDlg::IDC_IMEI_ADDED, ControlKind::Static,
     "IMEIs Selected:", QRect(12, 224, 200, 20), CS_NONE},
    {CImeiEditorDlg::IDC_IMEI_CHARS, ControlKind::Static, "[0]", QRect(266, 14, 82, 20), CS_NONE},
    {CImeiEditorDlg::IDC_IMEI_HINT, ControlKind::SummaryText, "", QRect(12, 244, 424, 52),
     CS_NOSCROLL},
    {CImeiEditorDlg::IDC_IMEI_IMPORT, ControlKind::PushButton, "Import", QRect(356, 154, 80, 26),
     CS_NONE},
    {CImeiEditorDlg::IDC_IMEI_EXPORT, ControlKind::PushButton, "Export", QRect(356, 186, 80, 26),
     CS_NONE},
    {CImeiEditorDlg::IDC_IMEI_LIMIT, ControlKind::SummaryText, "", QRect(12, 298, 424, 24),
     CS_CENTER | CS_NOSCROLL},
    {CImeiEditorDlg::IDC_IMEI_REMOVE_ALL, ControlKind::PushButton, "Remove All",
     QRect(356, 108, 80, 26), CS_NONE},
};

// The controls that a long loop draws itself, in this order.
constexpr int kRepaintedControls[] = {
    CImeiEditorDlg::IDC_IMEI_LIST,
    CImeiEditorDlg::IDC_IMEI_IMPORT,
    CImeiEditorDlg::IDC_IMEI_EXPORT,
    IDOK,
    IDCANCEL,
    CImeiEditorDlg::IDC_IMEI_REMOVE_ALL,
    CImeiEditorDlg::IDC_IMEI_REMOVE,
    CImeiEditorDlg::IDC_IMEI_EDIT,
    CImeiEditorDlg::IDC_IMEI_ADD,
};

} // namespace

// The page context gets only the record; the other stores stay null.
CImeiEditorDlg::CImeiEditorDlg(QWidget* parent, CRequestData* record, bool unlimited)
    : CPageContext(record, nullptr, nullptr, nullptr),
      CModalDialog(parent, "IMEI Editor", QSize(448, 364)), m_bUnlimited(unlimited)
{
}

CImeiEditorDlg::~CImeiEditorDlg() = default;

std::span<const ControlSpec> CImeiEditorDlg::Controls() const
{
    return kControls;
}

// Must come before the dialog opens: FillImeiList reads the text during OnInitDialog.
int CImeiEditorDlg::SetImeiList(std::string imeis)
{
    m_strImeis = std::move(imeis);
    return 1;
}

int CImeiEditorDlg::GetImeiLimit() const
{
    // Either capabilities::kUnlimited or a count; callers compare against kUnlimited before
    // comparing counts.
    return capabilities::ImeiLimit(HasAcsPubId(), m_bUnlimited);
}

// `duplicate` is only ever set to true, never cleared, so the caller must start it at false; it is
// left untouched for an invalid IMEI.
bool CImeiEditorDlg::ValidateImei(const std::string& text, bool& duplicate) const
{
    if (!imei::IsValidImei(text))
        return false;
    if (m_ctlImeiList != nullptr && m_ctlImeiList->FindStringExact(-1, text) != -1)
        duplicate = true;
    return true;
}

bool CImeiEditorDlg::OnInitDialog()
{
    m_ctlCharCount = Item<QLabel>(IDC_IMEI_CHARS);
    m_ctlImei = Item<CFilterEdit>(IDC_IMEI_ENTRY);
    m_ctlImeiList = Item<CListBox>(IDC_IMEI_LIST);
    m_ctlLimit = Item<CSummaryText>(IDC_IMEI_LIMIT);

    // The list is no tab stop; it still takes the focus when clicked.
    m_ctlImeiList->setFocusPolicy(Qt::ClickFocus);
    // The filter and the length cap keep typed text short; the format itself is checked only on
    // Add.
    m_ctlImei->SetMode(CFilterEdit::FILTER_IMEI);
    m_ctlImei->setMaxLength(kMaxImeiLength);
    SetDlgItemText(IDC_IMEI_CHARS, "[0 chars]");
    SetDlgItemString(this, IDC_IMEI_HINT, IDS_IMEI_HINT);

    OnChange(IDC_IMEI_ENTRY, [this] { OnImeiChange(); });
    OnFocus(IDC_IMEI_ENTRY, [this](bool) { OnImeiFocus(); });
    OnClicked(IDC_IMEI_REMOVE, [this] { OnRemove(); });
    OnClicked(IDC_IMEI_ADD, [this] { OnAdd(); });
    OnClicked(IDC_IMEI_EDIT, [this] { OnEdit(); });
    OnClicked(IDC_IMEI_IMPORT, [this] { OnImport(); });
    OnClicked(IDC_IMEI_EXPORT, [this] { OnExport(); });
    OnClicked(IDC_IMEI_REMOVE_ALL, [this] { OnRemoveAll(); });

    InitTexts();
    UpdateControls();

    const int limit = GetImeiLimit();
    m_ctlLimit->SetColor(0, 0, 200);
    SetDlgItemText(IDC_IMEI_LIMIT, limit == capabilities::kUnlimited
                                       ? std::string("Current IMEI Limit: Unlimited")
                                       : FormatText("Current IMEI Limit: %d", limit));
    // Focus goes to OK, the first tab stop.
    SetFocus(IDOK);
    return true;
}

int CImeiEditorDlg::InitTexts()
{
    SetDlgItemString(this, IDC_IMEI_ADD, IDS_IMEI_ADD);
    SetDlgItemString(this, IDC_IMEI_EDIT, IDS_IMEI_EDIT);
    SetDlgItemString(this, IDC_IMEI_REMOVE, IDS_IMEI_REMOVE);
    SetDlgItemString(this, IDC_IMEI_LABEL, IDS_IMEI_ENTRY_LABEL);
    SetDlgItemString(this, IDC_IMEI_ADDED, IDS_IMEIS_SELECTED);
    return FillImeiList();
}

int CImeiEditorDlg::FillImeiList()
{
    // An empty list leaves the list box as it is; it is not cleared.
    if (m_strImeis.empty())
        return 1;
    m_ctlImeiList->ResetContent();
    // Pieces go in as they stand: not trimmed, not checked, empty ones too.
    m_ctlImeiList->AddStrings(SplitAtCommas(m_strImeis), 0);
    return 1;
}

int CImeiEditorDlg::CollectImeiList()
{
    const int count = m_ctlImeiList->GetCount();
    std::string result;
    if (count > 0) {
        // The busy state, the wait cursor and the one-second pause happen only when there is
        // something to join.
        BeginBusy();
        platform::ui::Sleep(1000);
        // Room for every item at full length plus its comma, so the string does not reallocate on
        // long lists.
        result.reserve(static_cast<std::size_t>(count) * (kMaxImeiLength + 1));
    }
    CFramePacer frames;
    for (int index = 0; index < count; ++index) {
        if (index % kRepaintEvery == 0)
            RepaintControls(frames);
        const std::string item = m_ctlImeiList->GetText(index);
        // Empty items sort first and leave no trace while the result is still empty.
        if (!result.empty())
            result += ',';
        result += item;
    }
    if (count > 0)
        EndBusy();
    // With no items this leaves m_strImeis empty, dropping whatever SetImeiList gave.
    m_strImeis = std::move(result);
    return 1;
}

void CImeiEditorDlg::UpdateAddedCounter()
{
    SetDlgItemText(IDC_IMEI_ADDED, FormatText("Added [%d]", m_ctlImeiList->GetCount()));
}

void CImeiEditorDlg::UpdateControls()
{
    UpdateAddedCounter();
    const int count = m_ctlImeiList->GetCount();
    const int limit = GetImeiLimit();
    // Example: limit 5 with 5 items gives false, so the entry field and Add are disabled until an
    // item is removed.
    const bool belowLimit = limit == capabilities::kUnlimited || count < limit;
    const bool acsPubId = HasAcsPubId();

    // Disabling the focused entry field moves the focus on, so the focus is judged after it.
    EnableWindow(IDC_IMEI_ENTRY, belowLimit);
    const bool typing = HasFocus(IDC_IMEI_ENTRY);
    EnableWindow(IDC_IMEI_ADD, GetWindowTextLength(IDC_IMEI_ENTRY) >= kMinImeiLength && belowLimit);
    // Import is offered only when the record has an ACS public id.
    EnableWindow(IDC_IMEI_IMPORT, acsPubId && belowLimit);
    // Edit stays enabled at exactly the limit (count 5, limit 5) but not above it.
    EnableWindow(IDC_IMEI_EDIT,
                 count > 0 && !typing && (limit == capabilities::kUnlimited || count <= limit));
    EnableWindow(IDC_IMEI_REMOVE, count > 0 && !typing);
    EnableWindow(IDC_IMEI_REMOVE_ALL, count > 0 && !typing);
    EnableWindow(IDC_IMEI_EXPORT, count > 0);
}

void CImeiEditorDlg::OnImeiChange()
{
    SetDlgItemText(IDC_IMEI_CHARS, FormatText("[%d chars]", GetWindowTextLength(IDC_IMEI_ENTRY)));
    UpdateControls();
}

void CImeiEditorDlg::OnImeiFocus()
{
    UpdateControls();
}

void CImeiEditorDlg::OnAdd()
{
    // The text is trimmed before the format and duplicate checks, so blanks around an IMEI do not
    // make it differ.
    const std::string text = TrimWhite(GetDlgItemText(IDC_IMEI_ENTRY));
    bool duplicate = false;
    const bool valid = ValidateImei(text, duplicate);
    if (valid && !duplicate) {
        // New items get item data 0; OnEdit reads -1 as no item taken.
        AddListBoxItem(m_ctlImeiList, 0, text);
        SetDlgItemText(IDC_IMEI_ENTRY, "");
    } else {
        // A valid but listed IMEI gets the duplicate text; any other refusal gets the format help.
        MessageBox(valid ? std::string(kDuplicateText) : resources::LoadString(IDS_IMEI_FORMATS),
                   resources::LoadString(IDS_ERROR), MB_OK | MB_ICONEXCLAMATION);
        SetFocus(IDC_IMEI_ENTRY);
    }
    UpdateControls();
}

void CImeiEditorDlg::OnOK()
{
    // Enter while typing an IMEI adds it; the editor stays open.
    if (IsWindowEnabled(IDC_IMEI_ADD) && HasFocus(IDC_IMEI_ENTRY)) {
        OnAdd();
        return;
    }
    // The list must be joined before the base OnOK closes the dialog.
    CollectImeiList();
    CModalDialog::OnOK();
}

void CImeiEditorDlg::OnEdit()
{
    std::string text;
    // The taken item is gone from the list whether or not its text comes back into the entry
    // field.
    const long long itemData = TakeListBoxItem(m_ctlImeiList, text);
    const int limit = GetImeiLimit();
    // Example: limit 3 and 4 items left after the take gives overLimit, so the entry is emptied
    // and the edit acts as a removal.
    const bool overLimit = limit != capabilities::kUnlimited && m_ctlImeiList->GetCount() > limit;
    SetDlgItemText(IDC_IMEI_ENTRY, (itemData == -1 || overLimit) ? std::string() : text);
    UpdateControls();
}

void CImeiEditorDlg::OnRemove()
{
    std::string text;
    TakeListBoxItem(m_ctlImeiList, text);
    UpdateControls();
}

void CImeiEditorDlg::OnRemoveAll()
{
    // No is the default button; anything but Yes keeps the list.
    if (MessageBox(resources::LoadString(IDS_REMOVE_ALL_QUESTION), "",
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    m_ctlImeiList->ResetContent();
    UpdateControls();
}

void CImeiEditorDlg::BeginBusy()
{
    m_bBusy = true;
    // A second BeginBusy keeps the existing wait cursor instead of stacking another.
    if (!m_waitCursor)
        m_waitCursor.emplace();
}

void CImeiEditorDlg::EndBusy()
{
    m_bBusy = false;
    // One EndBusy ends the busy state, however many BeginBusy calls came before.
    m_waitCursor.reset();
}

void CImeiEditorDlg::RepaintControls(CFramePacer& frames)
{
    // Without a due frame nothing is drawn, not even the counter.
    if (!frames.Due())
        return;
    UpdateAddedCounter();
    // The controls are drawn in kRepaintedControls order, list first.
    for (const int id : kRepaintedControls)
        UpdateWindow(id);
}
