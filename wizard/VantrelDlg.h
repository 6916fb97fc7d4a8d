// The wizard frame: owns the stores, the record and the five step pages of one wizard cycle,
// shows one page at a time above its Back, Next and Exit buttons, and moves between them.
#pragma once

#include "wizard/base/DialogWindow.h"

#include <memory>
#include <QIcon>
#include <span>

class CAppStore;
class CConfigObject;
class CDialogPage;
class CRequestData;
class CSslStore;
class CSummaryText;
class CWizardPage;
class QMenu;

class CVantrelDlg : public CDialogWindow {
    Q_OBJECT
public:
    enum : int {
        IDC_NEXT = 1000,
        IDC_BACK = 1001,
        IDC_EXIT = 1003,
        IDC_NOTICE = 1061,
    };
    // System commands: the About box's menu item and the window's close command.
    static constexpr unsigned IDM_ABOUTBOX = 0x10;
    static constexpr unsigned SC_CLOSE = 0xF060;
    static constexpr int kWidth = 660;
    static constexpr int kHeight = 470;

    explicit CVantrelDlg(QWidget* parent = nullptr);
    ~CVantrelDlg() override;

    // Creates the controls and runs OnInitDialog, the first time only.
    void CreateFrame();
    // CreateFrame, then the modal loop; the result of EndDialog.
    int DoModal();

    // 1 when both stores, the record and the five pages exist, else 0.
    int CreatePages();
    void DestroyPages();
    void InitButtonTexts();
    bool SetDlgItemString(int controlId, int stringId);
    void EnableBack(bool enable);
    void SetNextText(int stringId);
    void SetExitText(int stringId);

    void OnBack();
    void OnNext();
    void OnExit();
    void OnSysCommand(unsigned id, long param = 0);

    // 1 to 5 for the page shown, 6 after a successful generation.
    int GetStep() const { return m_nStep; }
    // The page of a step (1 to 5), or none.
    CDialogPage* GetPage(int step) const;
    bool ArePagesCreated() const { return m_bPagesCreated; }
    CRequestData* GetRequestData() const { return m_pRequestData.get(); }
    bool HasEnded() const { return m_bEnded; }

protected:
    virtual bool OnInitDialog();
    // Enter and Esc do nothing in the frame (Enter still presses a focused button).
    void OnOK() override {}
    void OnCancel() override {}
    // The page object of a step, constructed but not yet created; none when it cannot be made.
    virtual CDialogPage* NewPage(int step, CConfigObject* section);
    // Back's save without validation: Step 2's SaveToRequestData, Steps 3 and 4's SaveToStore.
    virtual void SaveWithoutValidation(int step);
    void EndDialog(int result);

    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::span<const ControlSpec> Controls() const;
    std::unique_ptr<CDialogPage>& PageSlot(int step);
    CWizardPage* Wizard(int step) const;
    void ShowPage(int step);
    void HidePage(int step);
    void OnCreatePagesFailed();
    // Shift+F10: the keyboard's request for the context menu of the control with the focus.
    void OnContextMenuKey();
    // Asks the exit question; true when the dialog was ended.
    bool AskExit();
    // Next on Steps 1 to 4 once the page is valid: leaves it and enters the next one.
    void AdvanceFrom(int step);
    // Back on Steps 2 to 4: saves the page unchecked and enters the one before.
    void ReturnFrom(int step);
    void OnFinish();
    void OnStart();

    QIcon m_hIcon;
    std::unique_ptr<CDialogPage> m_pDevAccessDlg;
    std::unique_ptr<CDialogPage> m_pPersonalDlg;
    std::unique_ptr<CDialogPage> m_pCertExtensionDlg;
    std::unique_ptr<CDialogPage> m_pKeyInformationDlg;
    std::unique_ptr<CDialogPage> m_pConfirmDlg;
    int m_nStep = 0;
    std::unique_ptr<CSslStore> m_pSslStore;
    std::unique_ptr<CAppStore> m_pAppStore;
    std::unique_ptr<CRequestData> m_pRequestData;
    CConfigObject* m_pSslTree = nullptr;
    CConfigObject* m_pAppTree = nullptr;
    CSummaryText* m_ctlNotice = nullptr;
    QMenu* m_pSystemMenu = nullptr;
    bool m_bCreated = false;
    bool m_bPagesCreated = false;
    // Set while a button's handler runs: a press that arrives through a nested loop (the
    // success message of Finish) is ignored.
    bool m_bBusy = false;
    bool m_bEnded = false;
};
