/*
 * Builds a window's controls from a table of specs and serves the id-based getters, setters and
 * notifications that the pages and dialogs use. CreateControls makes each widget through
 * MakeControl, records those with an id, puts runs of radio buttons into groups and wires each
 * edit's text changes to the change-handler map. It then sets label buddies and tab order from
 * table order. Multi-line texts keep their exact bytes in widget properties beside the shown form.
 * Each connected handler checks a shared alive flag that the destructor clears.
 */
#include "wizard/base/ControlHost.h"

#include "platform/ui/Ui.h"
#include "wizard/base/ComboBox.h"
#include "wizard/base/ListBox.h"
#include "wizard/base/StepPicture.h"
#include "wizard/controls/FilterEdit.h"
#include "wizard/controls/HyperLink.h"
#include "wizard/controls/ResultText.h"
#include "wizard/controls/SummaryText.h"
#include "wizard/Text.h"

#include <algorithm>
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTextOption>
#include <QVariant>
#include <utility>
#include <vector>

namespace {

// A multi-line text keeps its exact bytes here, beside the form it is shown in.
constexpr const char* kExactText = "vantrelExactText";
// Holds the QString as it was shown; MultiLineText compares it with the current text to decide
// whether the stored exact bytes still apply.
constexpr const char* kShownText = "vantrelShownText";

// CR CR LF (the string table's line break) and CR LF show as one line break; a lone CR shows
// nothing, so a text with stray carriage returns shows no empty lines between its lines.
QString DisplayForm(const std::string& text)
{
    // Trace: "a\r\r\nb\rc\r\n" becomes "a\nbc\n". The first CR run counts as one break, the lone
    // CR after b is dropped, and the final CR LF gives one break.
    std::string shown;
    shown.reserve(text.size());
    // The runs between carriage returns are taken whole (a summary holds megabytes of them).
    for (std::size_t i = 0; i < text.size(); ++i) {
        // std::min turns npos into the end, so the rest after the last CR is appended in one step
        // and the loop stops.
        const std::size_t cr = std::min(text.find('\r', i), text.size());
        shown.append(text, i, cr - i);
        i = cr;
        if (i == text.size())
            break;
        // compare clips the count at the end of the text, so a CR in the last two places just
        // fails to match and reads nothing out of range.
        if (text.compare(i, 3, "\r\r\n") == 0) {
            shown += '\n';
            // Together with the loop's ++i, this skips all three characters; the same holds for
            // the two of CR LF below.
            i += 2;
        } else if (text.compare(i, 2, "\r\n") == 0) {
            shown += '\n';
            i += 1;
        }
    }
    return ToQt(shown);
}

void SetMultiLineText(QPlainTextEdit* edit, const std::string& text)
{
    const QString shown = DisplayForm(text);
    // Kept as bytes so that GetDlgItemText can return the text exactly as it was set, carriage
    // returns included.
    edit->setProperty(kExactText, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    edit->setProperty(kShownText, shown);
    if (auto* result = qobject_cast<CResultText*>(edit))
        result->ShowText(shown);
    else
        edit->setPlainText(shown);
}

std::string MultiLineText(const QPlainTextEdit* edit)
{
    const auto* result = qobject_cast<const CResultText*>(edit);
    const QString current = result != nullptr ? result->Text() : edit->toPlainText();
    const QVariant shown = edit->property(kShownText);
    // An invalid property means the text was never set through SetMultiLineText; a different text
    // means someone changed it. In both cases the shown text, with '\n' line ends only, is
    // returned.
    if (shown.isValid() && shown.toString() == current) {
        const QByteArray exact = edit->property(kExactText).toByteArray();
        return {exact.constData(), static_cast<std::size_t>(exact.size())};
    }
    return FromQt(current); // changed behind our back: what it shows is all there is
}

void RunHandler(const std::map<int, std::function<void()>>& handlers, int id)
{
    const auto found = handlers.find(id);
    // An id without a handler, or with an empty one, is silently ignored.
    if (found == handlers.end() || !found->second)
        return;
    // Without the copy, a handler that calls OnChange for its own id would destroy the function
    // object it is running in.
    const std::function<void()> handler = found->second; // it may re-register itself
    handler();
}

// Tells the page when a control takes or loses the focus. For the page, a control keeps the
// focus while a popup menu over it is open: the focus changes Qt reports for the menu
// (PopupFocusReason) are not passed on.
class FocusWatcher : public QObject {
public:
    // Parented to the control, so it is deleted with it; the shared flag outlives the host, so the
    // check below stays valid.
    FocusWatcher(QWidget* control, std::shared_ptr<bool> alive, std::function<void(bool)> handler)
        : QObject(control), m_pAlive(std::move(alive)), m_handler(std::move(handler))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && *m_pAlive) {
            const auto* focus = static_cast<QFocusEvent*>(event);
            if (focus->reason() != Qt::PopupFocusReason && m_handler)
                m_handler(type == QEvent::FocusIn);
        }
        // Never consumes the event: the control handles its focus change as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    std::shared_ptr<bool> m_pAlive;
    std::function<void(bool)> m_handler;
};

QLabel* MakeStatic(QWidget* parent, const ControlSpec& control)
{
    auto* label = new QLabel(ToQt(control.text != nullptr ? control.text : ""), parent);
    label->setTextFormat(Qt::PlainText);
    Qt::Alignment horizontal = Qt::AlignLeft;
    if ((control.style & CS_RIGHT) != 0)
        horizontal = Qt::AlignRight;
    else if ((control.style & CS_CENTER) != 0)
        horizontal = Qt::AlignHCenter;
    // Example: with a line spacing of 13 px, a static 26 px high wraps and sits at the top, while
    // one 25 px high stays a single line centred vertically. CS_RIGHT wins over CS_CENTER.
    const bool severalLines = control.geometry.height() >= 2 * label->fontMetrics().lineSpacing();
    label->setWordWrap(severalLines);
    label->setAlignment(horizontal | (severalLines ? Qt::AlignTop : Qt::AlignVCenter));
    return label;
}

QPlainTextEdit* MakeSummaryText(QWidget* parent, const ControlSpec& control)
{
    auto* summary = new CSummaryText(parent);
    summary->setTabChangesFocus(true); // in a dialog, Tab always goes to the next control
    // A fixed text shows no caret or focus frame: focus there would swallow what is typed.
    summary->setFocusPolicy(Qt::NoFocus);
    if ((control.style & CS_NOSCROLL) != 0) {
        summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        summary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    if ((control.style & CS_CENTER) != 0) {
        QTextOption option = summary->document()->defaultTextOption();
        option.setAlignment(Qt::AlignHCenter);
        summary->document()->setDefaultTextOption(option);
    }
    return summary;
}

// A null text counts as empty for every kind.
QWidget* MakeControl(QWidget* parent, const ControlSpec& control, bool inModalDialog)
{
    const QString text = ToQt(control.text != nullptr ? control.text : "");
    switch (control.kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, parent);
        // autoDefault off keeps a focused button from becoming the default. A page is no QDialog,
        // so none of its buttons is ever the default.
        button->setAutoDefault(false);
        button->setDefault(inModalDialog && (control.style & CS_DEFAULT) != 0);
        return button;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(text, parent);
    case ControlKind::RadioButton:
        return new QRadioButton(text, parent);
    case ControlKind::Static:
        return MakeStatic(parent, control);
    case ControlKind::GroupBox:
        return new QGroupBox(text, parent);
    case ControlKind::Edit: {
        auto* edit = new CFilterEdit(parent);
        // Set before CreateControls connects textChanged, so the initial text runs no change
        // handler.
        edit->setText(text);
        if ((control.style & CS_PASSWORD) != 0)
            edit->setEchoMode(QLineEdit::Password);
        edit->setReadOnly((control.style & CS_READONLY) != 0);
        return edit;
    }
    case ControlKind::SummaryText: {
        QPlainTextEdit* summary = MakeSummaryText(parent, control);
        SetMultiLineText(summary, control.text != nullptr ? control.text : "");
        return summary;
    }
    case ControlKind::ResultText: {
        auto* result = new CResultText(parent);
        SetMultiLineText(result, control.text != nullptr ? control.text : "");
        return result;
    }
    case ControlKind::HyperLink: {
        auto* link = new CHyperLink(parent);
        link->setText(text);
        return link;
    }
    case ControlKind::ListBox:
        return new CListBox(parent, (control.style & CS_SORTED) != 0,
                            (control.style & CS_MULTISELECT) != 0);
    case ControlKind::ComboBox:
        return new CComboBox(parent, (control.style & CS_SORTED) != 0);
    case ControlKind::Picture:
        return new CStepPicture(parent, control.text != nullptr ? control.text : "");
    }
    // Reached only for a value outside the enum; a plain widget still takes the geometry and
    // visibility that CreateControls sets.
    return new QWidget(parent);
}

bool TakesTabFocus(const QWidget* widget)
{
    // True for the TabFocus, StrongFocus and WheelFocus policies, since each contains the TabFocus
    // bit.
    return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

// A label's "&" letter moves the focus to the control after it, as a dialog's static does.
void GiveLabelsTheirBuddies(const std::vector<std::pair<ControlKind, QWidget*>>& created)
{
    // A label's buddy is the first later control in the table that takes Tab focus, skipping other
    // labels and group boxes; a label with none after it gets no buddy.
    for (std::size_t i = 0; i < created.size(); ++i) {
        if (created[i].first != ControlKind::Static)
            continue;
        auto* label = static_cast<QLabel*>(created[i].second);
        for (std::size_t next = i + 1; next < created.size(); ++next) {
            if (TakesTabFocus(created[next].second)) {
                label->setBuddy(created[next].second);
                break;
            }
        }
    }
}

// Only focusable widgets are chained, in table order; the rest keep their place outside the chain.
void SetTabOrder(const std::vector<std::pair<ControlKind, QWidget*>>& created)
{
    QWidget* previous = nullptr;
    for (const auto& [kind, widget] : created) {
        if (!TakesTabFocus(widget))
            continue;
        if (previous != nullptr)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void SetRadioChecked(QRadioButton* radio, bool checked)
{
    if (checked) {
        radio->setChecked(true);
        return;
    }
    // An exclusive group refuses to leave every button unchecked; code may do so.
    QButtonGroup* group = radio->group();
    if (group != nullptr) {
        // The earlier exclusivity is restored after the uncheck, so the user's clicks keep
        // behaving as before.
        const bool exclusive = group->exclusive();
        group->setExclusive(false);
        radio->setChecked(false);
        group->setExclusive(exclusive);
    } else {
        const bool exclusive = radio->autoExclusive();
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(exclusive);
    }
}

} // namespace

CControlHost::CControlHost(QWidget* self) : m_pSelf(self)
{
}

// Every lambda and FocusWatcher holds this flag and does nothing once it is false.
CControlHost::~CControlHost()
{
    *m_pAlive = false;
}

void CControlHost::CreateControls(std::span<const ControlSpec> controls)
{
    // Only a QDialog host gets a default push button.
    const bool inModalDialog = dynamic_cast<QDialog*>(m_pSelf) != nullptr;
    std::vector<std::pair<ControlKind, QWidget*>> created;
    std::vector<QWidget*> groupBoxes;
    QButtonGroup* radioGroup = nullptr;
    for (const ControlSpec& control : controls) {
        QWidget* widget = MakeControl(m_pSelf, control, inModalDialog);
        widget->setGeometry(control.geometry);
        // id -1 is never registered. For a duplicate id, emplace keeps the first widget, so later
        // ones cannot be reached by id.
        if (control.id != -1) {
            widget->setObjectName(QString::number(control.id));
            m_controls.emplace(control.id, widget);
        }
        if ((control.style & CS_DISABLED) != 0)
            widget->setEnabled(false);
        // Shown or hidden explicitly, so that its own state is known before the window shows.
        widget->setVisible((control.style & CS_HIDDEN) == 0);

        // Consecutive radio buttons share a group; any other control, or CS_GROUPSTART, ends it.
        // Example: radio, radio, static, radio gives two groups.
        if (control.kind == ControlKind::RadioButton) {
            if (radioGroup == nullptr || (control.style & CS_GROUPSTART) != 0)
                radioGroup = new QButtonGroup(m_pSelf);
            radioGroup->addButton(static_cast<QRadioButton*>(widget));
        } else {
            radioGroup = nullptr;
        }
        if (control.kind == ControlKind::GroupBox)
            groupBoxes.push_back(widget);
        // The handler is looked up in the map when the signal fires, so OnChange may be called
        // after CreateControls and may replace it later.
        if (control.kind == ControlKind::Edit && control.id != -1) {
            QObject::connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, widget,
                             [this, alive = m_pAlive, id = control.id] {
                                 if (*alive)
                                     RunHandler(m_changeHandlers, id);
                             });
        }
        created.emplace_back(control.kind, widget);
    }
    // Lowered to the bottom of the sibling stack, so a frame created after its controls still
    // draws behind them.
    for (QWidget* groupBox : groupBoxes)
        groupBox->lower();
    GiveLabelsTheirBuddies(created);
    SetTabOrder(created);
}

// Unknown ids give nullptr. qobject_cast of null is null, so every id-based method below does
// nothing or returns false or empty for them.
QWidget* CControlHost::GetDlgItem(int id) const
{
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

// Types are tried in order, the first match wins; a widget of none of these types gives an empty
// string. A combo gives its selected item's text.
std::string CControlHost::GetDlgItemText(int id) const
{
    QWidget* widget = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return FromQt(edit->text());
    if (auto* multiLine = qobject_cast<QPlainTextEdit*>(widget))
        return MultiLineText(multiLine);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return FromQt(button->text());
    if (auto* groupBox = qobject_cast<QGroupBox*>(widget))
        return FromQt(groupBox->title());
    if (auto* label = qobject_cast<QLabel*>(widget))
        return FromQt(label->text());
    if (auto* combo = qobject_cast<CComboBox*>(widget))
        return combo->GetWindowText();
    return {};
}

// An edit's change handler runs exactly once either way: through the textChanged connection when
// the text differs, directly when it does not. A combo box or list box is left unchanged.
void CControlHost::SetDlgItemText(int id, const std::string& text)
{
    QWidget* widget = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        const QString value = ToQt(text);
        if (edit->text() == value)
            RunHandler(m_changeHandlers, id); // Qt sends no change for an unchanged text
        else
            edit->setText(value);
    } else if (auto* multiLine = qobject_cast<QPlainTextEdit*>(widget)) {
        SetMultiLineText(multiLine, text);
        RunHandler(m_changeHandlers, id);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(ToQt(text));
    } else if (auto* groupBox = qobject_cast<QGroupBox*>(widget)) {
        groupBox->setTitle(ToQt(text));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(ToQt(text));
    }
}

int CControlHost::GetWindowTextLength(int id) const
{
    // Bytes of the 8-bit text; for a multi-line text this counts the exact stored line ends, CRs
    // included.
    return static_cast<int>(GetDlgItemText(id).size());
}

bool CControlHost::IsDlgButtonChecked(int id) const
{
    const auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return button != nullptr && button->isChecked();
}

// setChecked sends no clicked signal, so OnClicked handlers do not run.
void CControlHost::CheckDlgButton(int id, bool checked)
{
    QWidget* widget = GetDlgItem(id);
    if (auto* radio = qobject_cast<QRadioButton*>(widget))
        SetRadioChecked(radio, checked);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setChecked(checked);
}

void CControlHost::EnableWindow(int id, bool enable)
{
    if (QWidget* widget = GetDlgItem(id))
        widget->setEnabled(enable);
}

bool CControlHost::IsWindowEnabled(int id) const
{
    // The control's own state, whatever its window's.
    const QWidget* widget = GetDlgItem(id);
    // Example: a control that is itself enabled, on a disabled page, reports true.
    return widget != nullptr && widget->isEnabledTo(widget->parentWidget());
}

void CControlHost::ShowWindow(int id, bool show)
{
    if (QWidget* widget = GetDlgItem(id))
        widget->setVisible(show);
}

bool CControlHost::IsWindowVisible(int id) const
{
    const QWidget* widget = GetDlgItem(id);
    // A control not hidden itself reports true even while its page is still hidden.
    return widget != nullptr && !widget->isHidden();
}

void CControlHost::MoveWindow(int id, const QRect& geometry)
{
    if (QWidget* widget = GetDlgItem(id))
        widget->setGeometry(geometry);
}

void CControlHost::SetFocus(int id)
{
    if (QWidget* widget = GetDlgItem(id))
        widget->setFocus(Qt::OtherFocusReason);
}

bool CControlHost::HasFocus(int id) const
{
    const QWidget* widget = GetDlgItem(id);
    return widget != nullptr && widget->hasFocus();
}

void CControlHost::SelectAllText(int id)
{
    QWidget* widget = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->selectAll();
    else if (auto* multiLine = qobject_cast<QPlainTextEdit*>(widget))
        multiLine->selectAll();
}

void CControlHost::UpdateWindow(int id)
{
    // Only what changed is drawn: the updates waiting for the control's window are delivered
    // now. A full repaint of every control is a round trip to the display server each.
    QWidget* widget = GetDlgItem(id);
    // isVisible also checks the ancestors, so nothing is done for a control on a hidden page.
    if (widget == nullptr || !widget->isVisible())
        return;
    if (auto* list = qobject_cast<CListBox*>(widget))
        list->LayOutNow();
    // Delivers only the pending update requests of the top-level window, which paints just the
    // dirty regions.
    QCoreApplication::sendPostedEvents(widget->window(), QEvent::UpdateRequest);
}

int CControlHost::MessageBox(const std::string& text, const std::string& caption,
                             unsigned style) const
{
    return platform::ui::MessageBox(m_pSelf, text, caption, style);
}

// Each call connects another slot: registering twice runs both handlers, unlike OnChange, which
// replaces. Ids of non-buttons are ignored.
void CControlHost::OnClicked(int id, std::function<void()> handler)
{
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    if (button == nullptr)
        return;
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [alive = m_pAlive, handler = std::move(handler)] {
                         if (*alive && handler)
                             handler();
                     });
}

void CControlHost::OnChange(int id, std::function<void()> handler)
{
    // Replaces any earlier handler for this id.
    m_changeHandlers[id] = std::move(handler);
}

void CControlHost::OnSelChange(int id, std::function<void()> handler)
{
    QWidget* widget = GetDlgItem(id);
    auto guarded = [alive = m_pAlive, handler = std::move(handler)] {
        if (*alive && handler)
            handler();
    };
    // CListBox is tried before QComboBox. QComboBox::activated comes only from the user, and
    // SetCurSel also blocks signals. A handler for any other widget is dropped.
    if (auto* list = qobject_cast<CListBox*>(widget))
        QObject::connect(list, &CListBox::selChange, list, std::move(guarded));
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        QObject::connect(combo, &QComboBox::activated, combo, std::move(guarded));
}

void CControlHost::OnFocus(int id, std::function<void(bool)> handler)
{
    // Each call adds one more watcher; it is deleted with its control.
    if (QWidget* widget = GetDlgItem(id))
        new FocusWatcher(widget, m_pAlive, std::move(handler));
}

bool DispatchDialogKey(QWidget* window, QKeyEvent* event, const std::function<void()>& onOk,
                       const std::function<void()>& onCancel)
{
    // Both Return and keypad Enter count. A focused button that is disabled or outside the window
    // runs onOk instead. Other keys stay unaccepted for the caller's base class.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (button != nullptr && window->isAncestorOf(button) && button->isEnabled())
            button->click();
        else
            onOk();
        event->accept();
        return true;
    }
    case Qt::Key_Escape:
        onCancel();
        event->accept();
        return true;
    default:
        return false;
    }
}

namespace {

// Tab reaches an exclusive radio group through its checked button. (Qt moves the Tab stop to a
// radio button only when it gets the focus, not when code checks it.)
bool OffersTabFocus(const QWidget* widget)
{
    // Within an exclusive group that has a checked button, only that button counts; with none
    // checked, every radio counts by its own focus policy.
    const auto* radio = qobject_cast<const QRadioButton*>(widget);
    const QButtonGroup* group = radio != nullptr ? radio->group() : nullptr;
    if (group != nullptr && group->exclusive() && group->checkedButton() != nullptr)
        return radio->isChecked() && radio->focusPolicy() != Qt::NoFocus;
    return TakesTabFocus(widget);
}

bool IsReadOnlyText(const QWidget* widget)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->isReadOnly();
    if (const auto* multiLine = qobject_cast<const QPlainTextEdit*>(widget))
        return multiLine->isReadOnly();
    return false;
}

} // namespace

bool FocusFirstControl(QWidget* host)
{
    QWidget* readOnly = nullptr;
    // Follows the focus chain from the host until it wraps back to it or ends. isVisibleTo allows
    // this while the host itself is still hidden.
    for (QWidget* widget = host->nextInFocusChain(); widget != nullptr && widget != host;
         widget = widget->nextInFocusChain()) {
        if (!host->isAncestorOf(widget) || !widget->isEnabled() || !widget->isVisibleTo(host) ||
            !OffersTabFocus(widget))
            continue;
        // The first enabled, visible, focusable control that takes input wins. Example: a
        // read-only edit followed by a check box gives the check box the focus.
        if (!IsReadOnlyText(widget)) {
            widget->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (readOnly == nullptr)
            readOnly = widget;
    }
    if (readOnly == nullptr)
        return false;
    readOnly->setFocus(Qt::TabFocusReason);
    return true;
}
