// What every step page and the IMEI editor share: the two stores, the page's own section
// of the template tree (or none) and the request record, held without owning them.
#pragma once

#include <string>

class CAppStore;
class CConfigObject;
class CControlHost;
class CRequestData;
class CSslStore;
class QWidget;

class CPageContext {
public:
    CPageContext(CRequestData* requestData, CSslStore* sslStore, CAppStore* appStore,
                 CConfigObject* section);
    virtual ~CPageContext() = default;

    CConfigObject* GetSection() const { return m_pSection; }
    CRequestData* GetRequestData() const { return m_pRequestData; }
    CSslStore* GetSslStore() const { return m_pSslStore; }
    CAppStore* GetAppStore() const { return m_pAppStore; }
    // Whether the record says that an ACS Publisher ID signs (false without a record).
    bool HasAcsPubId() const;

    // The value of `key` in the page's section; `value` keeps what it held when there is none.
    void GetSectionValue(std::string& value, const char* key) const;
    // Replaces the value of an existing key; never adds one.
    void SetSectionValue(std::string value, const char* key);

    // The control's text := string `stringId`; a missing control is left alone. Returns 1.
    static int SetDlgItemString(CControlHost* dialog, int controlId, int stringId);
    // Shows string `messageId` captioned "Error" (IDS_ERROR) with MB_OK and `style`.
    static void ShowError(QWidget* owner, int messageId, unsigned style = 0);
    // Trims white space from both ends of `text`; when nothing is left, shows string
    // `messageId` captioned "Error" and returns 0, else 1.
    static int CheckNotEmpty(QWidget* owner, std::string& text, int messageId);
    // The names of the capabilities whose bits are set, under the set in force for the record.
    std::string CapabilityNamesFromBits(const std::string& bits) const;

protected:
    CSslStore* m_pSslStore;
    CAppStore* m_pAppStore;
    CConfigObject* m_pSection;
    CRequestData* m_pRequestData;
};

class CListBox;

// Removes the item whose text equals `text` (ignoring case), or with an empty `text` the
// selected item (its text goes into `text`; the list then gets the focus and its first item
// is selected). Returns the removed item's data, or -1 when nothing was removed.
long long TakeListBoxItem(CListBox* list, std::string& text);
// Adds `text` (in order when the list is sorted) with the item data `data`.
void AddListBoxItem(CListBox* list, long long data, const std::string& text);
