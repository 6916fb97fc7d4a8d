/*
 * Runs step 4 of the wizard, where the user picks the phones' IMEIs and the application
 * capabilities for the request. The full IMEI list lives in theImeiList; the read-only IMEIs field
 * shows only its first items. OnEnterPage loads the list and the stored capability bits from the
 * config section into two list boxes, one for available and one for selected capabilities.
 * OnLeavePage turns the selected names back into a bit string and writes it and the list to the
 * section. ValidatePage requires a non-blank list within the limits and at least one capability.
 * BeginBusy, EndBusy and Repaint show a wait cursor and draw the controls at once while long work
 * keeps the event loop waiting.
 */
#include "wizard/pages/CertExtensionDlg.h"

#include "core/AppLog.h"
#include "core/Capabilities.h"
#include "core/ConfigObject.h"
#include "core/RequestData.h"
#include "core/SettingsNames.h"
#include "resources/StringTable.h"
#include "wizard/base/ListBox.h"
#include "wizard/controls/BalloonTip.h"
#include "wizard/controls/FilterEdit.h"
#include "wizard/pages/ImeiEditorDlg.h"
#include "wizard/Text.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <utility>
#include <vector>

// Holds the whole IMEI list as stored under oids::kImeiList. This page reads, counts, edits and
// saves this string, never the text of the IMEIs field.
std::string theImeiList;

namespace {

using Dlg = CCertExtensionDlg;
using enum resources::StringId;

// With 45 IMEIs in the list, ShowImeiList puts the first 30 in the field and then kMoreImeis.
constexpr int kShownImeis = 30;
// CountItemsWithProgress repaints at item indices 0, 100, 200 and so on, so a million items cause
// 10,000 repaints.
constexpr int kRepaintEvery = 100;
constexpr const char* kUpdating = "Updating...";
constexpr const char* kMoreImeis = ", ... , ...";
constexpr const char* kImeiTip = "IMEIs [Phone Device IDs]";
// The run of 29 blanks is part of the logged text.
constexpr const char* kNoCapabilitiesLog =
    "Problem retrieving                             Capabilities from Config object";

// The page: the step picture on the left, everything else inside the page's group box.
// Table order is the tab order, top to bottom.
constexpr ControlSpec kControls[] = {
    {Dlg::IDC_PAGE_GROUP, ControlKind::GroupBox, "Step 4: Phones and capabilities",
     QRect(144, 8, 488, 384), CS_NONE},
    {-1, ControlKind::Picture, "step4", QRect(8, 8, 128, 384), CS_NONE},
    {Dlg::IDC_HELP_TEXT, ControlKind::SummaryText, "", QRect(156, 26, 464, 96), CS_NOSCROLL},
    {Dlg::IDC_IMEI_LABEL, ControlKind::Static, "IMEI(s):", QRect(156, 128, 64, 22), CS_RIGHT},
    {Dlg::IDC_IMEIS, ControlKind::Edit, "", QRect(226, 128, 346, 22), CS_READONLY},
    {Dlg::IDC_EDIT_IMEIS, ControlKind::PushButton, "...", QRect(578, 127, 40, 24), CS_NONE},
    {Dlg::IDC_IMEI_COUNTER, ControlKind::Static, "[0] IDs entered", QRect(226, 152, 240, 18),
     CS_NONE},
    {Dlg::IDC_CAP_GROUP, ControlKind::GroupBox, "Apllication Capabilities",
     QRect(156, 174, 464, 176), CS_NONE},
    {Dlg::IDC_CAP_AVAILABLE, ControlKind::ListBox, "", QRect(168, 196, 176, 124),
     CS_SORTED | CS_MULTISELECT},
    {Dlg::IDC_CAP_ADD, ControlKind::PushButton, "&Add", QRect(352, 220, 72, 26), CS_NONE},
    {Dlg::IDC_CAP_REMOVE, ControlKind::PushButton, "&Remove", QRect(352, 254, 72, 26), CS_NONE},
    {Dlg::IDC_CAP_SELECTED, ControlKind::ListBox, "", QRect(432, 196, 176, 124), CS_SORTED},
    {Dlg::IDC_CLEAR_ALL, ControlKind::PushButton, "Clear All", QRect(520, 354, 100, 26), CS_NONE},
    {Dlg::IDC_CAP_COUNTER, ControlKind::Static, "[0] capabilities selected",
     QRect(432, 324, 176, 18), CS_NONE},
    {Dlg::IDC_MANUFACTURER_CAPS, ControlKind::CheckBox,
     "Enable Phone Manufacturer Caps/unlimited IMEIs", QRect(160, 356, 352, 22), CS_NONE},
    // Present for the template's keys, never shown.
    {Dlg::IDC_SUBSCRIBER_LABEL, ControlKind::Static, "Subscriber ID:", QRect(156, 116, 64, 22),
     CS_HIDDEN | CS_RIGHT},
    {Dlg::IDC_SUBSCRIBER_ID, ControlKind::Edit, "", QRect(226, 116, 346, 22),
     CS_HIDDEN | CS_DISABLED},
    {Dlg::IDC_SUBSCRIBER_COUNTER, ControlKind::Static, "[0] IDs entered", QRect(226, 140, 240, 18),
     CS_HIDDEN},
    {Dlg::IDC_ICC_LABEL, ControlKind::Static,
     "Integrated Circuit Card ID:", QRect(156, 116, 64, 22), CS_HIDDEN | CS_RIGHT},
    {Dlg::IDC_ICC_ID, ControlKind::Edit, "", QRect(226, 116, 346, 22), CS_HIDDEN},
    {Dlg::IDC_ICC_COUNTER, ControlKind::Static, "[0] IDs entered", QRect(226, 140, 240, 18),
     CS_HIDDEN},
    {Dlg::IDC_SYSTEM_LABEL, ControlKind::Static, "System ID:", QRect(156, 116, 64, 22),
     CS_HIDDEN | CS_RIGHT},
    {Dlg::IDC_SYSTEM_ID, ControlKind::Edit, "", QRect(226, 116, 346, 22), CS_HIDDEN},
    {Dlg::IDC_SYSTEM_COUNTER, ControlKind::Static, "[0] IDs entered", QRect(226, 140, 240, 18),
     CS_HIDDEN},
    {Dlg::IDC_VENDOR_LABEL, ControlKind::Static, "Vendor ID:", QRect(156, 116, 64, 22),
     CS_HIDDEN | CS_RIGHT},
    {Dlg::IDC_VENDOR_ID, ControlKind::Edit, "", QRect(226, 116, 346, 22), CS_HIDDEN},
    {Dlg::IDC_VENDOR_COUNTER, ControlKind::Static, "[0] IDs entered", QRect(226, 140, 240, 18),
     CS_HIDDEN},
};

// The controls that a repaint draws, after the main window.
constexpr int kRepaintedControls[] = {
    Dlg::IDC_IMEIS,      Dlg::IDC_EDIT_IMEIS,   Dlg::IDC_CAP_AVAILABLE, Dlg::IDC_CAP_SELECTED,
    Dlg::IDC_CAP_ADD,    Dlg::IDC_CAP_REMOVE,   Dlg::IDC_CLEAR_ALL,     Dlg::IDC_HELP_TEXT,
    Dlg::IDC_IMEI_LABEL, Dlg::IDC_IMEI_COUNTER, Dlg::IDC_CAP_GROUP,
};

// The fixed texts of the page's labels and buttons.
struct ControlText {
    int controlId;
    int stringId;
};
// InitTexts replaces the template texts in kControls with these string table entries, control by
// control.
constexpr ControlText kLabelTexts[] = {
    {Dlg::IDC_PAGE_GROUP, IDS_STEP4_TITLE},       {Dlg::IDC_SUBSCRIBER_LABEL, IDS_SUBSCRIBER_LABEL},
    {Dlg::IDC_ICC_LABEL, IDS_ICC_LABEL},          {Dlg::IDC_SYSTEM_LABEL, IDS_SYSTEM_LABEL},
    {Dlg::IDC_VENDOR_LABEL, IDS_VENDOR_LABEL},    {Dlg::IDC_IMEI_LABEL, IDS_IMEI_LABEL},
    {Dlg::IDC_CAP_GROUP, IDS_CAPABILITIES_GROUP}, {Dlg::IDC_CAP_ADD, IDS_CAP_ADD},
    {Dlg::IDC_CAP_REMOVE, IDS_CAP_REMOVE},
};

// The edits whose change updates a counter, with their counters.
struct CounterOf {
    int edit;
    int counter;
};
// OnInitDialog connects each edit's change to UpdateIdCounter for its counter. That method always
// writes the count of theImeiList, whichever edit changed.
constexpr CounterOf kCounters[] = {
    {Dlg::IDC_SUBSCRIBER_ID, Dlg::IDC_SUBSCRIBER_COUNTER},
    {Dlg::IDC_ICC_ID, Dlg::IDC_ICC_COUNTER},
    {Dlg::IDC_SYSTEM_ID, Dlg::IDC_SYSTEM_COUNTER},
    {Dlg::IDC_VENDOR_ID, Dlg::IDC_VENDOR_COUNTER},
    {Dlg::IDC_IMEIS, Dlg::IDC_IMEI_COUNTER},
};

// The names of a comma-separated list, without empty pieces.
std::vector<std::string> SplitNames(const std::string& names)
{
    // Only non-empty pieces are kept, so doubled or trailing commas add no names.
    std::vector<std::string> result;
    for (std::string& piece : SplitAtCommas(names)) {
        if (!piece.empty())
            result.push_back(std::move(piece));
    }
    return result;
}

std::string Counted(int count, int textId)
{
    // No blank is put after the bracket: Counted(3, id) gives "[3]" directly followed by the
    // loaded string.
    return "[" + std::to_string(count) + "]" + resources::LoadString(textId);
}

} // namespace

CCertExtensionDlg::CCertExtensionDlg(CRequestData* record, CSslStore* sslStore, CAppStore* appStore,
                                     CConfigObject* section, QWidget* parent)
    : CStepPage(record, sslStore, appStore, section), m_szCapBits(capabilities::kBitCount, '0')
{
    // The base page gets no parent; the widget is re-parented only when one is given.
    if (parent != nullptr)
        setParent(parent);
}

CCertExtensionDlg::~CCertExtensionDlg()
{
    // Events of the children that go down with the page no longer reach the popup.
    m_pBalloonTip = nullptr;
}

std::span<const ControlSpec> CCertExtensionDlg::Controls() const
{
    return kControls;
}

bool CCertExtensionDlg::OnInitDialog()
{
    // The IMEI field gets a number-list filter, the ICC and subscriber fields an alphanumeric-list
    // filter, and the system and vendor fields an ASCII filter.
    Item<CFilterEdit>(IDC_IMEIS)->SetMode(CFilterEdit::FILTER_NUMBER_LIST);
    Item<CFilterEdit>(IDC_ICC_ID)->SetMode(CFilterEdit::FILTER_ALNUM_LIST);
    Item<CFilterEdit>(IDC_SUBSCRIBER_ID)->SetMode(CFilterEdit::FILTER_ALNUM_LIST);
    Item<CFilterEdit>(IDC_SYSTEM_ID)->SetMode(CFilterEdit::FILTER_ASCII);
    Item<CFilterEdit>(IDC_VENDOR_ID)->SetMode(CFilterEdit::FILTER_ASCII);
    m_szCapBits.assign(capabilities::kBitCount, '0');
    // These two pointers are stored only here, and every later method uses them without a null
    // check, so OnInitDialog must run before any of them.
    m_ctlAvailable = Item<CListBox>(IDC_CAP_AVAILABLE);
    m_ctlSelected = Item<CListBox>(IDC_CAP_SELECTED);

    OnClicked(IDC_CAP_ADD, [this] { OnAddCapability(); });
    OnClicked(IDC_CAP_REMOVE, [this] { OnRemoveCapability(); });
    for (const CounterOf& pair : kCounters) {
        // The counter id is copied into the lambda because pair is a loop variable that does not
        // outlive the loop.
        const int counter = pair.counter;
        OnChange(pair.edit, [this, counter] { UpdateIdCounter(counter); });
    }
    OnClicked(IDC_EDIT_IMEIS, [this] { OnEditImeis(); });
    OnClicked(IDC_MANUFACTURER_CAPS, [this] { OnManufacturerCaps(); });
    OnClicked(IDC_CLEAR_ALL, [this] { OnClearAll(); });

    InitTexts();

    // The tip is a child of the page. The filter goes on the page and on each child that exists
    // now, except the tip and its descendants, so children created later are not filtered.
    m_pBalloonTip = new CBalloonTip(this);
    m_pBalloonTip->AddTool(GetDlgItem(IDC_IMEIS), kImeiTip);
    // Every event of the page's windows passes the hint popup first.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child != m_pBalloonTip && !m_pBalloonTip->isAncestorOf(child))
            child->installEventFilter(this);
    }
    return true;
}

int CCertExtensionDlg::InitTexts()
{
    for (const ControlText& label : kLabelTexts)
        SetDlgItemString(this, label.controlId, label.stringId);
    for (const int counter : {IDC_SUBSCRIBER_COUNTER, IDC_ICC_COUNTER, IDC_SYSTEM_COUNTER,
                              IDC_VENDOR_COUNTER, IDC_IMEI_COUNTER})
        SetDlgItemString(this, counter, IDS_NO_IDS_ENTERED);
    SetDlgItemString(this, IDC_HELP_TEXT, IDS_STEP4_HELP);
    // Always returns 1.
    return 1;
}

bool CCertExtensionDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The popup reads the field's text on mouse moves only; other events skip the copy.
    if (m_pBalloonTip != nullptr && watched != m_pBalloonTip)
        m_pBalloonTip->RelayEvent(watched, event,
                                  event->type() == QEvent::MouseMove ? GetDlgItemText(IDC_IMEIS)
                                                                     : std::string());
    // Relaying never consumes the event: it always goes on to the base class filter.
    return CDialogPage::eventFilter(watched, event);
}

void CCertExtensionDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // Off the list the request goes on to the frame, whose menu offers the About box.
    event->setAccepted(OnContextMenu(event->globalPos()));
}

const std::string& CCertExtensionDlg::CapabilitySetInForce() const
{
    // The set in force depends on whether an ACS Publisher ID is present and on the manufacturer
    // box. It is returned by reference from the capabilities module.
    return capabilities::SetInForce(HasAcsPubId(), IsDlgButtonChecked(IDC_MANUFACTURER_CAPS));
}

void CCertExtensionDlg::Repaint()
{
    // Draws what is pending in the frame at once, as the event loop is kept waiting.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
    for (const int id : kRepaintedControls)
        UpdateWindow(id);
}

void CCertExtensionDlg::BeginBusy()
{
    m_bBusy = true;
    // The cursor is an optional, so a second BeginBusy before EndBusy keeps the one cursor.
    // EndBusy clears both the flag and the cursor at once, keeping no count of calls.
    if (!m_waitCursor)
        m_waitCursor.emplace();
    Repaint();
}

void CCertExtensionDlg::EndBusy()
{
    m_bBusy = false;
    m_waitCursor.reset();
}

int CCertExtensionDlg::CountItemsWithProgress(const std::string& text)
{
    BeginBusy();
    // The callback receives each item's index; only every kRepaintEvery-th index triggers a
    // repaint.
    const int count = CountItems(text, [this](int index) {
        if (index % kRepaintEvery == 0)
            Repaint();
    });
    EndBusy();
    return count;
}

void CCertExtensionDlg::ShowImeiList()
{
    int total = 0;
    // JoinFirstItems joins at most kShownImeis items and reports the full count through total. A
    // total of 30 shows no marker; 31 appends kMoreImeis.
    std::string shown = JoinFirstItems(theImeiList, kShownImeis, total);
    if (total > kShownImeis)
        shown += kMoreImeis;
    SetDlgItemText(IDC_IMEIS, shown);
    // Show the list from its first IMEI.
    Item<QLineEdit>(IDC_IMEIS)->setCursorPosition(0);
}

int CCertExtensionDlg::OnEnterPage()
{
    CAppLog::GetInstance()->LogInfo("Entering into CertExtension Dialog..");
    // Loading runs under the wait cursor. The repaint after EndBusy draws the final state, and
    // UpdateControls then sets the buttons and the capability counter.
    BeginBusy();
    LoadFromStore();
    EndBusy();
    Repaint();
    UpdateControls();
    return 1;
}

void CCertExtensionDlg::OnLeavePage()
{
    SaveToStore();
    CAppLog::GetInstance()->LogInfo("Exiting CertExtension Dialog..");
}

int CCertExtensionDlg::LoadFromStore()
{
    const bool acsPubId = HasAcsPubId();
    // Without an ACS Publisher ID the manufacturer box is unchecked, disabled and cleared in the
    // request data, so every later CapabilitySetInForce call on this entry sees it unchecked.
    if (acsPubId) {
        EnableWindow(IDC_MANUFACTURER_CAPS, true);
    } else {
        CheckDlgButton(IDC_MANUFACTURER_CAPS, false);
        EnableWindow(IDC_MANUFACTURER_CAPS, false);
        if (GetRequestData() != nullptr)
            GetRequestData()->SetManufacturerCaps(false);
    }
    // The placeholder is written only into an empty field; ShowImeiList replaces it further down
    // in any case.
    if (GetWindowTextLength(IDC_IMEIS) == 0) {
        SetDlgItemText(IDC_IMEIS, kUpdating);
        SelectAllText(IDC_IMEIS);
    }

    // theImeiList is reloaded from the section on every entry, dropping any copy kept from before.
    GetSectionValue(theImeiList, oids::kImeiList);
    if (!theImeiList.empty()) {
        Repaint();
        const int count = CountItems(theImeiList);
        // m_bLoaded is false only on the first entry. Later entries count the list and show the
        // limit warning, if any, without changing the list.
        if (m_bLoaded) {
            const int warning = capabilities::LimitWarning(
                count, acsPubId, IsDlgButtonChecked(IDC_MANUFACTURER_CAPS), true);
            if (warning != 0)
                MessageBox(resources::LoadString(warning), resources::LoadString(IDS_WARNING),
                           MB_ICONEXCLAMATION | MB_OK);
        } else if (count > 1 && !acsPubId) {
            // A new cycle without an ACS Publisher ID starts from no IMEIs, silently.
            SetSectionValue("", oids::kImeiList);
            GetSectionValue(theImeiList, oids::kImeiList);
        }
    }
    m_bLoaded = true;
    ShowImeiList();

    // Refills the available list from the set in force and empties the selected list. The stored
    // names are then moved across.
    FillCapabilityList(true);
    EnableWindow(IDC_SYSTEM_ID, false);
    EnableWindow(IDC_VENDOR_ID, false);

    std::string bits;
    GetSectionValue(bits, oids::kCapabilities);
    if (bits.empty()) {
        CAppLog::GetInstance()->Log(LOG_ERROR, "%s", kNoCapabilitiesLog);
    } else {
        for (const std::string& name : SplitNames(TrimWhite(CapabilityNamesFromBits(bits)))) {
            // The name is copied because TakeListBoxItem takes it by reference; the original stays
            // as the text added to the selected list.
            std::string found = name;
            const long long itemData = TakeListBoxItem(m_ctlAvailable, found);
            AddListBoxItem(m_ctlSelected, itemData, name);
        }
        CAppLog::GetInstance()->LogInfo("Devices and Capabilities data is loaded from file");
    }
    Repaint();
    // Pruning drops selected names outside the set in force, removes the kept ones from the
    // available list, and then default items are highlighted.
    PruneCapabilities();
    PreselectCapabilities();
    Repaint();
    return 1;
}

void CCertExtensionDlg::SaveToStore()
{
    BeginBusy();
    Repaint();
    // The field keeps showing "Updating..." after saving; ShowImeiList on the next entry replaces
    // it.
    SetDlgItemText(IDC_IMEIS, kUpdating);
    SelectAllText(IDC_IMEIS);

    std::vector<std::string> names;
    // The names are read in list order; the selected list is sorted.
    names.reserve(static_cast<std::size_t>(m_ctlSelected->GetCount()));
    for (int index = 0; index < m_ctlSelected->GetCount(); ++index)
        names.push_back(m_ctlSelected->GetText(index));
    // The bit string is built against the same set in force that filled the lists.
    m_szCapBits = capabilities::BuildCapabilityString(names, CapabilitySetInForce());

    SetSectionValue(m_szCapBits, oids::kCapabilities);
    SaveImeiList();
    // The system and vendor fields are disabled on load, but their text is still written back.
    SetSectionValue(GetDlgItemText(IDC_SYSTEM_ID), oids::kSystemId);
    SetSectionValue(GetDlgItemText(IDC_VENDOR_ID), oids::kVendorId);
    CAppLog::GetInstance()->LogInfo("Devices and Capabilities data is saved");
    EndBusy();
}

void CCertExtensionDlg::SaveImeiList()
{
    // Mostly the list is the one loaded: it is not copied again (16 MB with a million IMEIs).
    const CConfigEntry* saved =
        GetSection() != nullptr ? GetSection()->FindEntry(oids::kImeiList) : nullptr;
    // The list is written only when there is no stored entry or the stored value differs.
    // Comparing reads both strings but makes no copy.
    if (saved == nullptr || saved->GetValue() != theImeiList)
        SetSectionValue(theImeiList, oids::kImeiList);
}

int CCertExtensionDlg::ValidatePage()
{
    return ValidateFields();
}

int CCertExtensionDlg::ValidateFields()
{
    // Only whether the list is blank counts: it is not copied (16 MB with a million IMEIs).
    if (TrimWhiteView(theImeiList).empty()) {
        ShowError(this, IDS_IMEI_REQUIRED);
        SetFocus(IDC_IMEIS);
        return 0;
    }
    BeginBusy();
    // The count runs under the wait cursor, since the list may hold up to a million IMEIs.
    const int count = CountItems(theImeiList);
    EndBusy();
    // A true result means a warning was shown, so the page reports failure and the wizard stays
    // here.
    if (CheckImeiLimits(count))
        return 0;
    if (m_ctlSelected->GetCount() == 0) {
        ShowError(this, IDS_CAPABILITY_REQUIRED, MB_ICONEXCLAMATION);
        return 0;
    }
    CAppLog::GetInstance()->LogInfo("All fields Devices and capabilities are validated");
    return 1;
}

// Returns true only when LimitWarning yields a string id and its warning has been shown; 0 means
// the count is within limits.
bool CCertExtensionDlg::CheckImeiLimits(int count)
{
    const int warning = capabilities::LimitWarning(
        count, HasAcsPubId(), IsDlgButtonChecked(IDC_MANUFACTURER_CAPS), false);
    if (warning == 0)
        return false;
    MessageBox(resources::LoadString(warning), resources::LoadString(IDS_WARNING),
               MB_ICONEXCLAMATION | MB_OK);
    return true;
}

void CCertExtensionDlg::FillCapabilityList(bool emptySelected)
{
    m_ctlAvailable->ResetContent();
    Repaint();
    // emptySelected is true only on load. A rebuild keeps the selected items and relies on
    // PruneCapabilities to take them back out of the available list.
    if (emptySelected)
        m_ctlSelected->ResetContent();
    for (const capabilities::Capability& item : capabilities::ParseSet(CapabilitySetInForce()))
        m_ctlAvailable->AddString(item.name);
    CAppLog::GetInstance()->LogInfo("Capabilities are loaded into list box");
}

void CCertExtensionDlg::PruneCapabilities()
{
    const std::string& setText = CapabilitySetInForce();
    // Walks backwards so that deleting an item does not shift the indices still to be visited.
    for (int index = m_ctlSelected->GetCount() - 1; index >= 0; --index) {
        const std::string name = m_ctlSelected->GetText(index);
        // The test is a substring search in the set's text, so a name also counts as present when
        // it appears inside a longer one.
        if (setText.find(name) == std::string::npos) {
            m_ctlSelected->DeleteString(index);
            continue;
        }
        // Each kept name is removed from the available list, so no capability shows in both lists.
        const int offered = m_ctlAvailable->FindStringExact(-1, name);
        if (offered != -1)
            m_ctlAvailable->DeleteString(offered);
    }
}

void CCertExtensionDlg::PreselectCapabilities()
{
    // Highlights every item (index -1), then unhighlights the ones that are not preselected.
    m_ctlAvailable->SetSel(true, -1);
    for (int index = 0; index < m_ctlAvailable->GetCount(); ++index) {
        if (!capabilities::IsPreselected(m_ctlAvailable->GetText(index)))
            m_ctlAvailable->SetSel(false, index);
    }
}

void CCertExtensionDlg::RebuildCapabilityLists()
{
    // Order matters: fill, then prune against the selected list, then preselect among what is
    // left.
    FillCapabilityList(false);
    PruneCapabilities();
    PreselectCapabilities();
}

void CCertExtensionDlg::OnAddCapability()
{
    // The highlighted items are read again on each pass, because each deletion shifts the indices
    // after it. An item whose data is -1 leaves the available list but is not added to the
    // selected one.
    while (m_ctlAvailable->GetSelCount() > 0) {
        const std::vector<int> highlighted = m_ctlAvailable->GetSelItems();
        if (highlighted.empty())
            break;
        const int index = highlighted.front();
        const long long itemData = m_ctlAvailable->GetItemData(index);
        const std::string name = m_ctlAvailable->GetText(index);
        m_ctlAvailable->DeleteString(index);
        if (itemData != -1)
            AddListBoxItem(m_ctlSelected, itemData, name);
    }
    UpdateControls();
}

void CCertExtensionDlg::OnRemoveCapability()
{
    std::string name;
    // When TakeListBoxItem returns -1, nothing is added back to the available list.
    const long long itemData = TakeListBoxItem(m_ctlSelected, name);
    if (itemData != -1)
        AddListBoxItem(m_ctlAvailable, itemData, name);
    UpdateControls();
}

bool CCertExtensionDlg::OnContextMenu(const QPoint& screenPos)
{
    // Builds the list's rectangle in screen coordinates, because the event position is global.
    const QRect listRect(m_ctlAvailable->mapToGlobal(QPoint(0, 0)), m_ctlAvailable->size());
    if (!listRect.contains(screenPos))
        return false;
    ShowCapabilityMenu(screenPos);
    return true;
}

void CCertExtensionDlg::ShowCapabilityMenu(const QPoint& screenPos)
{
    QMenu menu(this);
    QAction* selectAll = menu.addAction("Select All");
    // The command ids travel in each action's data and are read back after exec.
    selectAll->setData(ID_SELECT_ALL);
    QAction* unselectAll = menu.addAction("Unselect All");
    unselectAll->setData(ID_UNSELECT_ALL);
    const int count = m_ctlAvailable->GetCount();
    const int highlighted = m_ctlAvailable->GetSelCount();
    // With 5 items of which all 5 are highlighted, Select All is disabled and Unselect All is
    // enabled; with none highlighted, the reverse.
    selectAll->setEnabled(count > 0 && highlighted < count);
    unselectAll->setEnabled(count > 0 && highlighted > 0);

    const QAction* chosen = menu.exec(screenPos);
    // Dismissing the menu gives a null action, which maps to 0 and runs no command.
    const int command = chosen != nullptr ? chosen->data().toInt() : 0;
    if (command == ID_SELECT_ALL)
        SelectAll();
    else if (command == ID_UNSELECT_ALL)
        UnselectAll();
}

void CCertExtensionDlg::SelectAll()
{
    m_ctlAvailable->SetSel(true, -1);
}

void CCertExtensionDlg::UnselectAll()
{
    m_ctlAvailable->SetSel(false, -1);
}

void CCertExtensionDlg::OnManufacturerCaps()
{
    // Checking the box only shows a note. Unchecking recounts the list under the wait cursor and
    // warns if it is now over the limits. In both cases the lists are rebuilt for the new set in
    // force.
    const bool checked = IsDlgButtonChecked(IDC_MANUFACTURER_CAPS);
    if (GetRequestData() != nullptr)
        GetRequestData()->SetManufacturerCaps(checked);
    if (checked)
        MessageBox(resources::LoadString(IDS_MANUFACTURER_CAPS_NOTE),
                   resources::LoadString(IDS_ATTENTION), MB_ICONEXCLAMATION | MB_OK);
    else
        CheckImeiLimits(CountItemsWithProgress(theImeiList));
    RebuildCapabilityLists();
    Repaint();
    UpdateControls();
}

void CCertExtensionDlg::OnClearAll()
{
    // The default button is the second one (No); any answer but Yes leaves everything unchanged.
    if (MessageBox(resources::LoadString(IDS_CLEAR_EXTENSIONS_QUESTION), "",
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    theImeiList.clear();
    SetDlgItemText(IDC_IMEIS, "");
    // Emptying the selected list first lets the rebuild offer the whole set in force again.
    m_ctlSelected->ResetContent();
    RebuildCapabilityLists();
    UpdateControls();
}

void CCertExtensionDlg::OnEditImeis()
{
    // The frame's window owns the editor, as the application's main window.
    CImeiEditorDlg editor(window(), GetRequestData(), IsDlgButtonChecked(IDC_MANUFACTURER_CAPS));
    // The editor works on a copy of the list; theImeiList changes only when the editor closes with
    // OK.
    editor.SetImeiList(theImeiList);
    if (editor.DoModal() == IDOK) {
        theImeiList = editor.GetImeiList();
        BeginBusy();
        ShowImeiList();
        EndBusy();
    }
    UpdateControls();
}

void CCertExtensionDlg::UpdateControls()
{
    EnableWindow(IDC_CAP_ADD, m_ctlAvailable->GetCount() > 0);
    SetDlgItemText(IDC_CAP_COUNTER, Counted(m_ctlSelected->GetCount(), IDS_CAPABILITIES_COUNTED));
    EnableWindow(IDC_CAP_REMOVE, m_ctlSelected->GetCount() > 0);
    // Clear All stays enabled while either the IMEI list or the selected list has content.
    EnableWindow(IDC_CLEAR_ALL, !theImeiList.empty() || m_ctlSelected->GetCount() > 0);
}

void CCertExtensionDlg::UpdateIdCounter(int counterId)
{
    // Counts the items of theImeiList, not the text of the edit that changed.
    SetDlgItemText(counterId, Counted(CountItems(theImeiList), IDS_IDS_COUNTED));
}
