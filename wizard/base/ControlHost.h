// The dialog base of the pages, the IMEI editor and the About box: it creates a window's
// controls from a table (id, kind, text, place, style), keeps id -> widget (each widget's
// objectName is its id), and offers the operations the pages use by control id.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <QRect>
#include <span>
#include <string>

class QKeyEvent;
class QWidget;

enum class ControlKind {
    PushButton,  // QPushButton, never a default button
    CheckBox,    // QCheckBox (automatic check box)
    RadioButton, // QRadioButton (automatic; style GroupStart begins a new group)
    Static,      // QLabel, plain text
    GroupBox,    // QGroupBox frame with a title (drawn behind the controls)
    Edit,        // CFilterEdit (mode 0 until the page sets one)
    SummaryText, // CSummaryText: read-only multi-line text without border, a fixed text that
                 // takes no focus
    ResultText,  // read-only multi-line text with border and vertical scroll bar
    HyperLink,   // CHyperLink
    ListBox,     // CListBox
    ComboBox,    // CComboBox: drop-down list without typing
    Picture,     // QLabel showing the step picture named by the text (a resource path)
};

// Style bits of a control in the table.
enum ControlStyle : unsigned {
    CS_NONE = 0,
    CS_HIDDEN = 1u << 0,
    CS_DISABLED = 1u << 1,
    CS_PASSWORD = 1u << 2,    // Edit: shows dots
    CS_READONLY = 1u << 3,    // Edit
    CS_SORTED = 1u << 4,      // ListBox, ComboBox: case-insensitive order
    CS_MULTISELECT = 1u << 5, // ListBox
    CS_RIGHT = 1u << 6,       // Static: right-aligned
    CS_CENTER = 1u << 7,      // Static, SummaryText: centred
    CS_GROUPSTART = 1u << 8,  // RadioButton: first of a group
    CS_DEFAULT = 1u << 9,     // PushButton: the default button of a modal dialog
    CS_NOSCROLL = 1u << 10,   // SummaryText: a fixed text that fits its place, no scroll bars
};

// Enter and Esc in a dialog window or page: Enter on a focused, enabled push button inside it
// clicks that button, any other Enter runs `onOk`, Esc runs `onCancel`. True when the key was
// one of them (the event is then accepted).
bool DispatchDialogKey(QWidget* window, QKeyEvent* event, const std::function<void()>& onOk,
                       const std::function<void()>& onCancel);

// As a dialog that gets the focus hands it on: the first control of `host` in tab order that
// takes input gets it (a read-only text only when nothing else does). False when no control
// of `host` can take the focus.
bool FocusFirstControl(QWidget* host);

struct ControlSpec {
    int id; // -1 for a control that no code addresses
    ControlKind kind;
    const char* text; // initial text (8-bit)
    QRect geometry;   // pixels in the parent
    unsigned style;   // ControlStyle bits
};

class CControlHost {
public:
    explicit CControlHost(QWidget* self);
    virtual ~CControlHost();
    CControlHost(const CControlHost&) = delete;
    CControlHost& operator=(const CControlHost&) = delete;

    // Creates the controls as children of the host window, in table order (also the tab order).
    void CreateControls(std::span<const ControlSpec> controls);

    QWidget* GetDlgItem(int id) const;
    template <class T> T* Item(int id) const { return dynamic_cast<T*>(GetDlgItem(id)); }
    QWidget* Window() const { return m_pSelf; }

    // Texts are 8-bit. Setting an edit's text always runs its change handler, also when the
    // text stays the same: every set by code tells the page. Multi-line texts keep their
    // exact line ends for GetDlgItemText and show CR CR LF / CR LF as one line break.
    std::string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    int GetWindowTextLength(int id) const;

    bool IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, bool checked); // no click notification
    void EnableWindow(int id, bool enable);
    bool IsWindowEnabled(int id) const;
    void ShowWindow(int id, bool show);
    bool IsWindowVisible(int id) const; // the control's own shown/hidden state
    void MoveWindow(int id, const QRect& geometry);
    void SetFocus(int id);
    bool HasFocus(int id) const;
    void SelectAllText(int id); // selects the whole text of an edit, by code
    void UpdateWindow(int id);  // draws what changed in the control at once

    // A message box owned by this window (through platform::ui).
    int MessageBox(const std::string& text, const std::string& caption, unsigned style) const;

    // Notifications, by control id. Clicked: a click of a button, by the mouse or a key
    // (checking it by code is none). Change: a change of an edit's text, typed by the user or
    // set by code. SelChange: a change of the selection of a list or combo box by the user,
    // never one made by code. Focus: the edit took (true) or lost (false) the focus.
    void OnClicked(int id, std::function<void()> handler);
    void OnChange(int id, std::function<void()> handler);
    void OnSelChange(int id, std::function<void()> handler);
    void OnFocus(int id, std::function<void(bool)> handler);

private:
    QWidget* m_pSelf;
    std::map<int, QWidget*> m_controls;
    std::map<int, std::function<void()>> m_changeHandlers;
    // False once the host is gone: the controls outlive it by a moment (they are deleted by
    // the window base) and must not call into a half-destroyed page then.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
