/*
 * Gives the step pages shared access to the two stores, their own template section and the request
 * record through pointers it does not own. It also supplies static helpers for control text, error
 * boxes and empty-field checks, and free functions that move items, with their item data, out of
 * and into list boxes. With a null section or record, the section reads and writes do nothing and
 * the record's flags read as false.
 */
#include "wizard/PageContext.h"

#include "core/Capabilities.h"
#include "core/ConfigObject.h"
#include "core/RequestData.h"
#include "platform/ui/Ui.h"
#include "resources/StringTable.h"
#include "wizard/base/ControlHost.h"
#include "wizard/base/ListBox.h"
#include "wizard/Text.h"

#include <utility>

CPageContext::CPageContext(CRequestData* requestData, CSslStore* sslStore, CAppStore* appStore,
                           CConfigObject* section)
    : m_pSslStore(sslStore), m_pAppStore(appStore), m_pSection(section), m_pRequestData(requestData)
{
}

void CPageContext::GetSectionValue(std::string& value, const char* key) const
{
    if (m_pSection == nullptr || key == nullptr)
        return;
    // Only an existing entry is read, so a value placed in `value` before the call acts as the
    // default.
    if (const CConfigEntry* entry = m_pSection->FindEntry(key))
        value = entry->GetValue();
}

void CPageContext::SetSectionValue(std::string value, const char* key)
{
    if (m_pSection == nullptr || key == nullptr)
        return;
    if (CConfigEntry* entry = m_pSection->FindEntry(key))
        entry->GetValue() = std::move(value);
}

int CPageContext::SetDlgItemString(CControlHost* dialog, int controlId, int stringId)
{
    if (dialog != nullptr && dialog->GetDlgItem(controlId) != nullptr)
        dialog->SetDlgItemText(controlId, resources::LoadString(stringId));
    return 1;
}

bool CPageContext::HasAcsPubId() const
{
    return m_pRequestData != nullptr && m_pRequestData->HasAcsPubId();
}

void CPageContext::ShowError(QWidget* owner, int messageId, unsigned style)
{
    platform::ui::MessageBox(owner, resources::LoadString(messageId),
                             resources::LoadString(resources::IDS_ERROR), MB_OK | style);
}

int CPageContext::CheckNotEmpty(QWidget* owner, std::string& text, int messageId)
{
    // The trimmed text is written back even when the check passes. For example, "  abc " becomes
    // "abc" and the result is 1, while "   " becomes "" and the error is shown.
    text = TrimWhite(text);
    if (!text.empty())
        return 1;
    ShowError(owner, messageId);
    return 0;
}

std::string CPageContext::CapabilityNamesFromBits(const std::string& bits) const
{
    // Without a record both flags are false, so the set in force is the one for no ACS Publisher
    // ID and no manufacturer capabilities.
    const bool acsPubId = HasAcsPubId();
    const bool manufacturerCaps =
        m_pRequestData != nullptr && m_pRequestData->GetManufacturerCaps();
    return capabilities::NamesFromBits(bits, capabilities::SetInForce(acsPubId, manufacturerCaps));
}

long long TakeListBoxItem(CListBox* list, std::string& text)
{
    if (list == nullptr)
        return -1;
    if (!text.empty()) {
        // A named item only: when it is missing, nothing else may be taken in its place.
        const int found = list->FindStringExact(0, text);
        if (found < 0)
            return -1;
        const long long data = list->GetItemData(found);
        list->DeleteString(found);
        return data;
    }
    // The selected item; an item whose text happens to be empty is not meant.
    const int selected = list->GetCurSel();
    if (selected < 0)
        return -1;
    text = list->GetText(selected);
    const long long data = list->GetItemData(selected);
    list->DeleteString(selected);
    // After the removal, the selection and caret go back to index 0, not to the removed item's
    // neighbour.
    list->setFocus(Qt::OtherFocusReason);
    list->SetCurSel(0);
    list->SetCaretIndex(0);
    return data;
}

void AddListBoxItem(CListBox* list, long long data, const std::string& text)
{
    if (list == nullptr)
        return;
    // The index that AddString returns is used so that the data lands on the new item even when a
    // sorted list placed it elsewhere.
    const int index = list->AddString(text);
    list->SetItemData(index, data);
}
