// The IMEI editor: a modal dialog in which the developer types, edits, removes, imports and
// exports the IMEIs of the phones for which the certificate is requested.
#pragma once

#include "platform/ui/Ui.h"
#include "wizard/base/ModalDialog.h"
#include "wizard/PageContext.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

class CFilterEdit;
class CFramePacer;
class CListBox;
class CRequestData;
class CSummaryText;
class QLabel;

class CImeiEditorDlg : public CModalDialog, public virtual CPageContext {
    Q_OBJECT
public:
    // Control ids of the dialog.
    enum : int {
        IDC_IMEI_HINT = 286,
        IDC_IMEI_ENTRY = 1081,
        IDC_IMEI_LIST = 1082,
        IDC_IMEI_ADD = 1083,
        IDC_IMEI_EDIT = 1084,
        IDC_IMEI_REMOVE = 1085,
        IDC_IMEI_IMPORT = 1086,
        IDC_IMEI_EXPORT = 1087,
        IDC_IMEI_ADDED = 1088,
        IDC_IMEI_LABEL = 1089,
        IDC_IMEI_CHARS = 1090,
        IDC_IMEI_REMOVE_ALL = 1091,
        IDC_IMEI_LIMIT = 1098,
    };

    // `unlimited`: the Step 4 box "Enable Phone Manufacturer Caps/unlimited IMEIs" is checked.
    CImeiEditorDlg(QWidget* parent, CRequestData* record, bool unlimited);
    ~CImeiEditorDlg() override;

    int SetImeiList(std::string imeis);
    std::string GetImeiList() const { return m_strImeis; }

    // 1 without an ACS Publisher ID, else kUnlimited (-1) when unlimited, else 1000.
    int GetImeiLimit() const;
    // The IMEI syntax rule (imei::IsValidImei); `duplicate` is set (never cleared) for a
    // valid text the list holds.
    bool ValidateImei(const std::string& text, bool& duplicate) const;

    int FillImeiList();
    int CollectImeiList();
    void UpdateControls();
    void UpdateAddedCounter();
    int InitTexts();

    // Handlers.
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnRemoveAll();
    void OnImeiChange();
    void OnImeiFocus();
    void OnImport();
    void OnExport();

    // Import and export.
    int ImportImeiFile(const std::string& path, int& added, int& duplicates, int& overflowed,
                       int& corrupt, int& lines);
    bool WriteImportLog(const std::string& importPath, int added, int duplicates, int overflowed,
                        int corrupt, int lines);
    // The import report: "IMEI_Log.txt" in the user's own cache folder of the program.
    static std::string GetReportFolder();
    static std::string GetReportPath();

    // The lines of the last import that were not taken, as "<line>#<text>".
    const std::vector<std::string>& GetDuplicates() const { return m_arrDuplicates; }
    const std::vector<std::string>& GetCorrupt() const { return m_arrCorrupt; }
    const std::vector<std::string>& GetOverflowed() const { return m_arrOverflowed; }
    bool IsBusy() const { return m_bBusy; }

protected:
    std::span<const ControlSpec> Controls() const override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void BeginBusy();
    void EndBusy();
    // The pressed import or export button drawn, then the wait cursor and the pause.
    void BeginFileWork(int buttonId);
    // The controls brought up to date, then `messageId` captioned "Error".
    void ShowFileError(int messageId);
    // Draws what changed in the nine controls (and the count of the list) while a long loop
    // keeps the event loop waiting, when the loop's pacer says a frame is due.
    void RepaintControls(CFramePacer& frames);

    // A valid IMEI of an import file on its way into the list, with its line number.
    struct PendingImei {
        std::string text;
        int line;
    };
    // Puts the pending IMEIs into the list, or counts and reports them as duplicates (of the
    // list or of an earlier line), as they would have been one line after another.
    // Frames fall due on the way as in the loop that reads the lines.
    void JoinPending(std::vector<PendingImei>& pending, int& added, int& duplicates,
                     CFramePacer& frames);

    std::vector<std::string> m_arrDuplicates;
    std::vector<std::string> m_arrCorrupt;
    std::vector<std::string> m_arrOverflowed;
    bool m_bUnlimited;
    std::string m_strImeis;
    bool m_bBusy = false;
    std::optional<platform::ui::WaitCursor> m_waitCursor;
    QLabel* m_ctlCharCount = nullptr;
    CFilterEdit* m_ctlImei = nullptr;
    CListBox* m_ctlImeiList = nullptr;
    CSummaryText* m_ctlLimit = nullptr;
};
