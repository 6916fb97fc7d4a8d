// Step 4 of the wizard: the phones (IMEIs) for which the certificate is requested and the
// capabilities that it shall grant, kept in the template section "[extensions_text]".
#pragma once

#include "platform/ui/Ui.h"
#include "wizard/StepPage.h"

#include <optional>
#include <QPoint>
#include <span>
#include <string>

class CAppStore;
class CBalloonTip;
class CConfigObject;
class CListBox;
class CRequestData;
class CSslStore;

// The Step 4 IMEI list, IMEIs separated by ",": only this page reads and writes it, and it
// mirrors the template key of the IMEI extension.
extern std::string theImeiList;

class CCertExtensionDlg : public CStepPage {
    Q_OBJECT
public:
    enum : int {
        IDC_CAP_ADD = 1033,
        IDC_CAP_REMOVE = 1034,
        IDC_CAP_AVAILABLE = 1035,
        IDC_CAP_SELECTED = 1036,
        IDC_CAP_GROUP = 1037,
        IDC_IMEI_LABEL = 1038,
        IDC_VENDOR_LABEL = 1039,
        IDC_SYSTEM_LABEL = 1040,
        IDC_ICC_LABEL = 1041,
        IDC_SUBSCRIBER_LABEL = 1042,
        IDC_PAGE_GROUP = 1043,
        IDC_SYSTEM_ID = 1013,
        IDC_VENDOR_ID = 1014,
        IDC_IMEIS = 1018,
        IDC_ICC_ID = 1023,
        IDC_SUBSCRIBER_ID = 1044,
        IDC_CAP_COUNTER = 1055,
        IDC_IMEI_COUNTER = 1056,
        IDC_VENDOR_COUNTER = 1057,
        IDC_SYSTEM_COUNTER = 1058,
        IDC_ICC_COUNTER = 1059,
        IDC_SUBSCRIBER_COUNTER = 1060,
        IDC_HELP_TEXT = 1062,
        IDC_EDIT_IMEIS = 1080,
        IDC_CLEAR_ALL = 1086,
        IDC_MANUFACTURER_CAPS = 1094,
    };
    // Commands of the available list's context menu.
    enum : int { ID_SELECT_ALL = 32771, ID_UNSELECT_ALL = 1201 };

    CCertExtensionDlg(CRequestData* record, CSslStore* sslStore, CAppStore* appStore,
                      CConfigObject* section, QWidget* parent = nullptr);
    ~CCertExtensionDlg() override;

    int OnEnterPage() override;
    void OnLeavePage() override;
    int ValidatePage() override;
    // Writes the page into its section without validation (also the frame's Back).
    void SaveToStore();

    // Handlers.
    void OnAddCapability();
    void OnRemoveCapability();
    void OnEditImeis();
    void OnManufacturerCaps();
    void OnClearAll();
    // The capability menu when the position lies over the available list; false elsewhere.
    bool OnContextMenu(const QPoint& screenPos);
    void UpdateIdCounter(int counterId);
    void UpdateControls();

    CListBox* GetAvailableList() const { return m_ctlAvailable; }
    CListBox* GetSelectedList() const { return m_ctlSelected; }
    CBalloonTip* GetBalloonTip() const { return m_pBalloonTip; }
    const std::string& GetCapBits() const { return m_szCapBits; }
    bool IsBusy() const { return m_bBusy; }

protected:
    std::span<const ControlSpec> Controls() const override;
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int InitTexts();
    int LoadFromStore();
    bool CheckImeiLimits(int count);
    int ValidateFields();
    void FillCapabilityList(bool emptySelected);
    void PruneCapabilities();
    void PreselectCapabilities();
    void RebuildCapabilityLists();
    void ShowCapabilityMenu(const QPoint& screenPos);
    void SelectAll();
    void UnselectAll();
    void BeginBusy();
    void EndBusy();
    void Repaint();
    // The IMEI list into the section, when it differs from the one there.
    void SaveImeiList();
    // CountItems that keeps the page drawn on long lists.
    int CountItemsWithProgress(const std::string& text);
    void ShowImeiList();
    const std::string& CapabilitySetInForce() const;

    std::string m_szCapBits;
    CListBox* m_ctlSelected = nullptr;
    CListBox* m_ctlAvailable = nullptr;
    CBalloonTip* m_pBalloonTip = nullptr;
    bool m_bLoaded = false;
    bool m_bBusy = false;
    std::optional<platform::ui::WaitCursor> m_waitCursor;
};
