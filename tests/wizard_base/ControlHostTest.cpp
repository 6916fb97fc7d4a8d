// The dialog base by control id on real widgets: creation from the table, texts, the
// notifications and what must not notify, shown/hidden state, and the keys a page ignores.
#include "support/FakeUi.h"
#include "support/PaintWatch.h"
#include "wizard/base/ComboBox.h"
#include "wizard/base/DialogPage.h"
#include "wizard/base/ListBox.h"
#include "wizard/base/StepPicture.h"
#include "wizard/controls/FilterEdit.h"
#include "wizard/controls/HyperLink.h"
#include "wizard/controls/SummaryText.h"

#include <gtest/gtest.h>
#include <memory>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <string>
#include <vector>

namespace {

// Control ids for the table below; the creation test expects each one to become its widget's
// object name, as QString::number(id).
enum : int {
    kLabel = 1001,
    kEdit = 1002,
    kPassword = 1003,
    kReadOnly = 1004,
    kSummary = 1005,
    kResult = 1006,
    kLink = 1007,
    kButton = 1008,
    kCheck = 1009,
    kRadioYes = 1010,
    kRadioNo = 1011,
    kRadioLeft = 1012,
    kRadioRight = 1013,
    kList = 1014,
    kCombo = 1015,
    kHiddenLabel = 1016,
    kDisabledButton = 1017,
    kGroup = 1018,
    kTallLabel = 1019,
};

// One row per control: id, kind, text, geometry, styles. The picture has id -1, so no id finds it,
// and its text 'step3' gives its step. Each CS_GROUPSTART begins a new radio group, so Yes/No and
// Left/Right form two separate groups.
constexpr ControlSpec kControls[] = {
    {kLabel, ControlKind::Static, "&Name:", {10, 10, 80, 20}, CS_NONE},
    {kEdit, ControlKind::Edit, "initial", {100, 10, 150, 22}, CS_NONE},
    {kPassword, ControlKind::Edit, "", {100, 40, 150, 22}, CS_PASSWORD},
    {kReadOnly, ControlKind::Edit, "fixed", {100, 70, 150, 22}, CS_READONLY},
    {kSummary, ControlKind::SummaryText, "help", {10, 100, 240, 60}, CS_NONE},
    {kResult, ControlKind::ResultText, "", {10, 170, 240, 60}, CS_NONE},
    {kLink, ControlKind::HyperLink, "https://example.org/", {10, 240, 240, 20}, CS_NONE},
    {kButton, ControlKind::PushButton, "&Browse", {260, 10, 80, 24}, CS_NONE},
    {kCheck, ControlKind::CheckBox, "Check", {260, 40, 120, 22}, CS_NONE},
    {kRadioYes, ControlKind::RadioButton, "Yes", {260, 70, 60, 22}, CS_GROUPSTART},
    {kRadioNo, ControlKind::RadioButton, "No", {320, 70, 60, 22}, CS_NONE},
    {kRadioLeft, ControlKind::RadioButton, "Left", {260, 100, 60, 22}, CS_GROUPSTART},
    {kRadioRight, ControlKind::RadioButton, "Right", {320, 100, 60, 22}, CS_NONE},
    {kList, ControlKind::ListBox, "", {260, 130, 120, 100}, CS_SORTED},
    {kCombo, ControlKind::ComboBox, "", {260, 240, 120, 24}, CS_SORTED},
    {-1, ControlKind::Picture, "step3", {400, 10, 80, 200}, CS_NONE},
    {kHiddenLabel, ControlKind::Static, "hidden", {10, 270, 80, 20}, CS_HIDDEN},
    {kDisabledButton, ControlKind::PushButton, "Off", {100, 270, 80, 24}, CS_DISABLED},
    // Listed last but drawn behind the controls inside it.
    {kGroup, ControlKind::GroupBox, "Group", {0, 0, 390, 300}, CS_NONE},
    {kTallLabel, ControlKind::Static, "a long text that wraps", {10, 310, 100, 60}, CS_NONE},
};

// Page over the table that counts how often the base calls its init, OK and cancel hooks, so tests
// can see which keys reached them.
class TestPage : public CDialogPage {
public:
    int initCount = 0;
    int okCount = 0;
    int cancelCount = 0;

protected:
    std::span<const ControlSpec> Controls() const override { return kControls; }
    // Returns true; the creation test expects exactly one call, made while the page is created.
    bool OnInitDialog() override
    {
        ++initCount;
        return true;
    }
    void OnOK() override { ++okCount; }
    void OnCancel() override { ++cancelCount; }
};

// A page on a frame window, created but not shown.
class PageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = std::make_unique<QDialog>();
        m_frame->resize(520, 400);
        // Created without a parent; the creation test expects Create to make the frame its parent.
        m_page = new TestPage;
        ASSERT_TRUE(m_page->Create(m_frame.get()));
    }

    // Shows frame and page and waits until the frame is the active window (focus needs it).
    void ShowActive()
    {
        m_page->show();
        m_frame->show();
        m_frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    }

    TestPage& Page() { return *m_page; }
    // Returns the control with that id as a T, so tests can reach Qt properties that the base does
    // not wrap.
    template <class T> T* Control(int id) { return m_page->Item<T>(id); }

    std::unique_ptr<QDialog> m_frame;
    TestPage* m_page = nullptr; // owned by the frame
};

// Create must build each table row as the widget class for its kind, named after its id, and found
// both by GetDlgItem and by Qt's own child search. Ids -1 and 4711 find nothing. The single
// picture is unnamed and reads step 3 from 'step3', and geometry is taken straight from the table.
TEST_F(PageTest, CreatesEveryControlOfItsKindUnderItsId)
{
    EXPECT_EQ(Page().initCount, 1);
    EXPECT_TRUE(Page().isHidden());
    EXPECT_EQ(Page().parentWidget(), m_frame.get());

    const std::vector<std::pair<int, const char*>> kinds = {
        {kLabel, "QLabel"},         {kEdit, "CFilterEdit"},   {kPassword, "CFilterEdit"},
        {kSummary, "CSummaryText"}, {kResult, "CResultText"}, {kLink, "CHyperLink"},
        {kButton, "QPushButton"},   {kCheck, "QCheckBox"},    {kRadioYes, "QRadioButton"},
        {kList, "CListBox"},        {kCombo, "CComboBox"},    {kGroup, "QGroupBox"},
    };
    for (const auto& [id, className] : kinds) {
        SCOPED_TRACE(id);
        QWidget* widget = Page().GetDlgItem(id);
        ASSERT_NE(widget, nullptr);
        // Class names are compared as strings, so an Edit row must really be a CFilterEdit and not
        // a plain QLineEdit.
        EXPECT_STREQ(widget->metaObject()->className(), className);
        EXPECT_EQ(widget->objectName(), QString::number(id));
        EXPECT_EQ(Page().findChild<QWidget*>(QString::number(id)), widget);
    }
    EXPECT_EQ(Page().GetDlgItem(-1), nullptr);
    EXPECT_EQ(Page().GetDlgItem(4711), nullptr);
    const auto pictures = Page().findChildren<CStepPicture*>();
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_TRUE(pictures.front()->objectName().isEmpty());
    EXPECT_EQ(pictures.front()->GetStep(), 3);
    EXPECT_EQ(Page().GetDlgItem(kEdit)->geometry(), QRect(100, 10, 150, 22));
}

// Table styles become widget properties: password echo, read-only, hidden and disabled. Both text
// kinds are read-only, the result text keeps a vertical scroll bar and a frame, push buttons never
// become the dialog default, and the 60-high label wraps while the 20-high one does not.
TEST_F(PageTest, AppliesTheStylesOfTheTable)
{
    EXPECT_EQ(Control<QLineEdit>(kPassword)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Control<QLineEdit>(kReadOnly)->isReadOnly());
    EXPECT_FALSE(Control<QLineEdit>(kEdit)->isReadOnly());
    EXPECT_FALSE(Page().IsWindowVisible(kHiddenLabel));
    EXPECT_TRUE(Page().IsWindowVisible(kLabel));
    EXPECT_FALSE(Page().IsWindowEnabled(kDisabledButton));
    EXPECT_TRUE(Page().IsWindowEnabled(kButton));
    EXPECT_TRUE(Control<QPlainTextEdit>(kSummary)->isReadOnly());
    EXPECT_TRUE(Control<QPlainTextEdit>(kResult)->isReadOnly());
    EXPECT_EQ(Control<QPlainTextEdit>(kResult)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_NE(Control<QPlainTextEdit>(kResult)->frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(Control<QPushButton>(kButton)->autoDefault());
    EXPECT_FALSE(Control<QPushButton>(kButton)->isDefault());
    EXPECT_TRUE(Control<QLabel>(kTallLabel)->wordWrap());
    EXPECT_FALSE(Control<QLabel>(kLabel)->wordWrap());
}

// The group box, created last and covering 0..390 by 0..300, must not take the points where the
// edit (150,20) and the Yes radio (270,80) lie.
TEST_F(PageTest, GroupBoxStaysBehindTheControlsInsideIt)
{
    EXPECT_EQ(Page().childAt(QPoint(150, 20)), Page().GetDlgItem(kEdit));
    EXPECT_EQ(Page().childAt(QPoint(270, 80))->objectName(), QString::number(kRadioYes));
}

// '&Name:' gives the label the mnemonic N; because its buddy is the next row, Alt+N pressed while
// the button has focus moves focus to the edit.
TEST_F(PageTest, StaticGetsTheNextControlAsBuddyForItsMnemonic)
{
    EXPECT_EQ(Control<QLabel>(kLabel)->buddy(), Page().GetDlgItem(kEdit));
    ShowActive();
    Page().SetFocus(kButton);
    QTest::keyClick(m_frame.get(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(Page().HasFocus(kEdit));
}

// Each kind's text comes back exactly as set, ampersands included. A group box's text is its
// title, the last row checks an empty edit text, and id 4711 reads as empty.
TEST_F(PageTest, TextsRoundTripOnEveryKind)
{
    const std::vector<std::pair<int, std::string>> cases = {
        {kLabel, "Label &text"},
        {kEdit, "typed value"},
        {kPassword, "secret"},
        {kSummary, "summary"},
        {kResult, "result"},
        {kLink, "https://x.example/"},
        {kButton, "&Next"},
        {kCheck, "View file"},
        {kRadioNo, "No way"},
        {kGroup, "Step 2: Keys"},
        {kEdit, ""},
    };
    for (const auto& [id, text] : cases) {
        SCOPED_TRACE(id);
        Page().SetDlgItemText(id, text);
        EXPECT_EQ(Page().GetDlgItemText(id), text);
        // The length is the byte count of the text just set.
        EXPECT_EQ(Page().GetWindowTextLength(id), static_cast<int>(text.size()));
    }
    EXPECT_EQ(Control<QGroupBox>(kGroup)->title(), "Step 2: Keys");
    EXPECT_EQ(Page().GetDlgItemText(4711), "");
    Page().SetDlgItemText(4711, "nobody"); // a missing control is no fault
}

// The bytes come back exactly, while the widget shows each of '\r\r\n', '\r\n' and '\n' as a
// single break; 'fourth\r\r\n\r\r\nlast' shows as one empty line between fourth and last.
TEST_F(PageTest, MultiLineTextKeepsItsBytesAndShowsOneBreakPerLineEnd)
{
    const std::string exact = "first\r\r\nsecond\r\nthird\nfourth\r\r\n\r\r\nlast";
    for (const int id : {kSummary, kResult}) {
        SCOPED_TRACE(id);
        Page().SetDlgItemText(id, exact);
        EXPECT_EQ(Page().GetDlgItemText(id), exact);
        EXPECT_EQ(Control<QPlainTextEdit>(id)->toPlainText(),
                  "first\nsecond\nthird\nfourth\n\nlast");
    }
    // Text put in behind the base's back is read as shown.
    Control<QPlainTextEdit>(kResult)->setPlainText("direct");
    EXPECT_EQ(Page().GetDlgItemText(kResult), "direct");
}

// Each row pairs the given bytes with the shown text: in '\r\r\r\nnext' the first two returns
// vanish and '\r\n' becomes one break, giving '\nnext'.
TEST_F(PageTest, MultiLineTextShowsNoCarriageReturnOfItsOwn)
{
    // A carriage return that ends no line is not shown; the bytes read back stay as given.
    const std::pair<std::string, QString> rows[] = {
        {"a\rb", "ab"},     {"x\r\ry", "xy"}, {"end\r", "end"}, {"\r\r\r\nnext", "\nnext"},
        {"\r\r\n\r", "\n"}, {"\r", ""},
    };
    for (const auto& [exact, shown] : rows) {
        Page().SetDlgItemText(kResult, exact);
        EXPECT_EQ(Control<QPlainTextEdit>(kResult)->toPlainText(), shown) << exact;
        EXPECT_EQ(Page().GetDlgItemText(kResult), exact);
    }
}

TEST_F(PageTest, EightBitTextSurvivesTheWidgets)
{
    // The two-byte UTF-8 sequences must come back unchanged from both a line edit and a multi-line
    // text.
    const std::string text = "M\xc3\xbcller & S\xc3\xb6hne";
    Page().SetDlgItemText(kEdit, text);
    Page().SetDlgItemText(kSummary, text);
    EXPECT_EQ(Page().GetDlgItemText(kEdit), text);
    EXPECT_EQ(Page().GetDlgItemText(kSummary), text);
}

// The handler runs on each SetDlgItemText, even one that sets the same text again, and on each
// typed character, so typing 'xy' reports 'x' and then 'xy'.
TEST_F(PageTest, EditChangeHandlerRunsOnEverySetAndOnTyping)
{
    std::vector<std::string> seen;
    Page().OnChange(kEdit, [&] { seen.push_back(Page().GetDlgItemText(kEdit)); });

    Page().SetDlgItemText(kEdit, "abc");
    Page().SetDlgItemText(kEdit, "abc"); // unchanged: the handler runs all the same
    Page().SetDlgItemText(kEdit, "");
    EXPECT_EQ(seen, (std::vector<std::string>{"abc", "abc", ""}));

    seen.clear();
    ShowActive();
    Page().SetFocus(kEdit);
    QTest::keyClicks(Page().GetDlgItem(kEdit), "xy");
    EXPECT_EQ(seen, (std::vector<std::string>{"x", "xy"}));
}

// A second OnChange for the same id replaces the first handler instead of adding to it.
TEST_F(PageTest, ChangeHandlerCanBeReplaced)
{
    int first = 0;
    int second = 0;
    Page().OnChange(kEdit, [&] { ++first; });
    Page().OnChange(kEdit, [&] { ++second; });
    Page().SetDlgItemText(kEdit, "new");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// CheckDlgButton changes the state without running any OnClicked handler. A real click runs the
// handler, turns the check box off again, checks Yes and unchecks No in its group.
TEST_F(PageTest, CheckingByCodeNeverNotifiesAClickDoes)
{
    ShowActive();
    std::vector<int> clicks;
    for (const int id : {kCheck, kRadioYes, kRadioNo, kButton})
        Page().OnClicked(id, [&clicks, id] { clicks.push_back(id); });

    Page().CheckDlgButton(kCheck, true);
    Page().CheckDlgButton(kRadioNo, true);
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(Page().IsDlgButtonChecked(kCheck));

    // On the box or the text: Qt's check boxes ignore clicks beside their text.
    for (const int id : {kCheck, kRadioYes, kButton})
        QTest::mouseClick(Page().GetDlgItem(id), Qt::LeftButton, {}, QPoint(8, 11));
    EXPECT_EQ(clicks, (std::vector<int>{kCheck, kRadioYes, kButton}));
    EXPECT_FALSE(Page().IsDlgButtonChecked(kCheck));
    EXPECT_TRUE(Page().IsDlgButtonChecked(kRadioYes));
    EXPECT_FALSE(Page().IsDlgButtonChecked(kRadioNo));
}

// Each row checks one radio and lists the expected state of all four: checking a radio clears its
// partner in the same group and leaves the other group alone. Unchecking No by code leaves its
// group with nothing checked, and Yes can still be checked afterwards.
TEST_F(PageTest, RadioGroupsAreSeparateAndCodeMayClearThem)
{
    struct Case {
        int check;
        bool yes, no, left, right;
    };
    const Case cases[] = {
        {kRadioYes, true, false, false, false},
        {kRadioNo, false, true, false, false},  // checking one unchecks its partner
        {kRadioLeft, false, true, true, false}, // ... but not the other group
        {kRadioRight, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        Page().CheckDlgButton(c.check, true);
        EXPECT_EQ(Page().IsDlgButtonChecked(kRadioYes), c.yes);
        EXPECT_EQ(Page().IsDlgButtonChecked(kRadioNo), c.no);
        EXPECT_EQ(Page().IsDlgButtonChecked(kRadioLeft), c.left);
        EXPECT_EQ(Page().IsDlgButtonChecked(kRadioRight), c.right);
    }
    Page().CheckDlgButton(kRadioNo, false);
    EXPECT_FALSE(Page().IsDlgButtonChecked(kRadioYes));
    EXPECT_FALSE(Page().IsDlgButtonChecked(kRadioNo));
    Page().CheckDlgButton(kRadioYes, true);
    EXPECT_TRUE(Page().IsDlgButtonChecked(kRadioYes));
}

// Setting, clearing, re-adding and deleting by code must run no OnSelChange handler; only the
// user's click on the list and Down key on the combo do.
TEST_F(PageTest, SelectionByCodeNeverNotifiesTheUsersDoes)
{
    ShowActive();
    auto* list = Control<CListBox>(kList);
    auto* combo = Control<CComboBox>(kCombo);
    for (const char* text : {"gamma", "alpha", "Beta"}) {
        list->AddString(text);
        combo->AddString(text);
    }
    std::vector<int> changes;
    Page().OnSelChange(kList, [&] { changes.push_back(kList); });
    Page().OnSelChange(kCombo, [&] { changes.push_back(kCombo); });

    list->SetCurSel(1);
    combo->SetCurSel(1);
    list->ResetContent();
    list->AddString("alpha");
    list->AddString("Beta");
    list->SetCurSel(0);
    list->DeleteString(0);
    EXPECT_TRUE(changes.empty());

    // The click lands on the viewport at the centre of row 0, 'alpha', the first of the two rows
    // left after the reset.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(changes, std::vector<int>{kList});
    EXPECT_EQ(list->GetCurSel(), 0);

    combo->setFocus();
    // The combo sits on row 1 ('Beta' in the order alpha, Beta, gamma) after SetCurSel; Down moves
    // it to 'gamma', and this change does run the handler.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(changes, (std::vector<int>{kList, kCombo}));
    EXPECT_EQ(combo->GetWindowText(), "gamma");
}

// The handler gets true when the edit gains focus and false when it loses it; focus is moved off
// the edit before registering, so the first event is a gain.
TEST_F(PageTest, FocusHandlerSeesEditGetAndLoseFocus)
{
    ShowActive();
    Page().SetFocus(kButton); // the first edit takes the focus when the window shows
    std::vector<bool> events;
    Page().OnFocus(kEdit, [&](bool got) { events.push_back(got); });
    Page().SetFocus(kEdit);
    EXPECT_TRUE(Page().HasFocus(kEdit));
    Page().SetFocus(kButton);
    EXPECT_FALSE(Page().HasFocus(kEdit));
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
}

// IsWindowVisible reports the control's own shown flag, not whether it is on screen: it is true
// for controls of a hidden page and keeps its set value after the page is hidden again.
TEST_F(PageTest, ControlsKeepTheirOwnShownStateWhileThePageIsHidden)
{
    EXPECT_TRUE(Page().isHidden());
    EXPECT_TRUE(Page().IsWindowVisible(kEdit));
    Page().ShowWindow(kEdit, false);
    EXPECT_FALSE(Page().IsWindowVisible(kEdit));
    Page().ShowWindow(kHiddenLabel, true);
    EXPECT_TRUE(Page().IsWindowVisible(kHiddenLabel));

    ShowActive();
    EXPECT_FALSE(Page().GetDlgItem(kEdit)->isVisible());
    EXPECT_TRUE(Page().GetDlgItem(kHiddenLabel)->isVisible());
    Page().hide();
    EXPECT_TRUE(Page().IsWindowVisible(kHiddenLabel));
    EXPECT_FALSE(Page().IsWindowVisible(kEdit));
}

// Disabling the page leaves IsWindowEnabled true for a control that is itself enabled.
TEST_F(PageTest, EnableStateIsTheControlsOwn)
{
    Page().EnableWindow(kEdit, false);
    EXPECT_FALSE(Page().IsWindowEnabled(kEdit));
    Page().EnableWindow(kEdit, true);
    Page().setEnabled(false);
    EXPECT_TRUE(Page().IsWindowEnabled(kEdit));
}

// Escape and Enter on the page's controls go to OnCancel and OnOK (once for Escape, twice for
// Return and keypad Enter), and the frame dialog neither closes nor emits finished.
TEST_F(PageTest, EnterAndEscOnAPageNeitherEndTheFrameNorReachIt)
{
    ShowActive();
    QSignalSpy finished(m_frame.get(), &QDialog::finished);
    Page().SetFocus(kEdit);
    QTest::keyClick(Page().GetDlgItem(kEdit), Qt::Key_Escape);
    QTest::keyClick(Page().GetDlgItem(kEdit), Qt::Key_Return);
    QTest::keyClick(Page().GetDlgItem(kCheck), Qt::Key_Enter);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(Page().cancelCount, 1);
    EXPECT_EQ(Page().okCount, 2);
}

// With a push button of the page focused, Return and keypad Enter click that button and do not
// call OnOK.
TEST_F(PageTest, EnterPressesTheFocusedPushButtonOfThePage)
{
    ShowActive();
    int clicks = 0;
    Page().OnClicked(kButton, [&] { ++clicks; });
    Page().SetFocus(kButton);
    QTest::keyClick(Page().GetDlgItem(kButton), Qt::Key_Return);
    QTest::keyClick(Page().GetDlgItem(kButton), Qt::Key_Enter);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Page().okCount, 0);
    // A push button outside the page is not the page's to press.
    QPushButton outside("outside", m_frame.get());
    outside.show();
    int outsideClicks = 0;
    QObject::connect(&outside, &QPushButton::clicked, [&] { ++outsideClicks; });
    outside.setFocus();
    // The key goes to the page itself while focus is on a button outside it, so the page must call
    // OnOK once and leave that button unpressed.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(m_page, &enter);
    EXPECT_EQ(outsideClicks, 0);
    EXPECT_EQ(Page().okCount, 1);
}

// FocusFirstControl must pick the first enabled input control in table order and skip labels and
// fixed texts; read-only texts come only after every input control, and in a radio group the
// checked button is offered.
TEST_F(PageTest, FocusGoesToTheFirstInputControlNeverToAFixedText)
{
    // Fixed texts take no focus at all, by Tab or by click.
    EXPECT_EQ(Control<QWidget>(kSummary)->focusPolicy(), Qt::NoFocus);
    ShowActive();
    // The page given the focus hands it on: the label and the fixed text are no tab stops.
    Page().setFocus();
    EXPECT_TRUE(Page().HasFocus(kEdit));

    // Read-only texts come after every control that takes input; an exclusive radio group
    // offers its checked button.
    struct Case {
        std::vector<int> disabled;
        int focus;
    };
    // With edit, password, button and check disabled, Yes is offered because nothing in its group
    // is checked; the last row disables every input control, the link included, so only the
    // read-only edit is left.
    const Case cases[] = {
        {{kEdit}, kPassword},
        {{kEdit, kPassword}, kButton},
        {{kEdit, kPassword, kButton, kCheck}, kRadioYes},
        {{kEdit, kPassword, kButton, kCheck, kRadioYes, kRadioNo, kRadioLeft, kRadioRight, kList,
          kCombo, kLink},
         kReadOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        for (int id : c.disabled)
            Page().EnableWindow(id, false);
        Page().SetFocus(kDisabledButton); // nowhere
        EXPECT_TRUE(FocusFirstControl(&Page()));
        EXPECT_TRUE(Page().HasFocus(c.focus));
        for (int id : c.disabled)
            Page().EnableWindow(id, true);
    }
    // Once No is checked, its group offers No instead of Yes.
    Page().CheckDlgButton(kRadioNo, true);
    for (int id : {kEdit, kPassword, kButton, kCheck})
        Page().EnableWindow(id, false);
    EXPECT_TRUE(FocusFirstControl(&Page()));
    EXPECT_TRUE(Page().HasFocus(kRadioNo));
}

// MoveWindow sets the geometry exactly, and SelectAllText selects the whole edit text. MessageBox
// goes through the fake UI with the page as owner and returns the answer queued by AnswerNext.
TEST_F(PageTest, MoveSelectAllAndMessageBoxActOnTheNamedControl)
{
    Page().MoveWindow(kButton, QRect(5, 6, 70, 20));
    EXPECT_EQ(Page().GetDlgItem(kButton)->geometry(), QRect(5, 6, 70, 20));
    Page().SetDlgItemText(kEdit, "select me");
    Page().SelectAllText(kEdit);
    EXPECT_EQ(Control<QLineEdit>(kEdit)->selectedText(), "select me");

    vantrel_test::FakeUi ui;
    ui.AnswerNext(IDYES);
    EXPECT_EQ(Page().MessageBox("Sure?", "", MB_YESNO), IDYES);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].owner, &Page());
    EXPECT_EQ(ui.Messages()[0].text, "Sure?");
}

// About 2000 comma-joined 15-digit numbers in one line. The stored text must come back byte for
// byte, and the widget wraps it into many shown lines. Copying everything still gives one line,
// with '\r\r\n' turned into '\n' and no breaks added by the wrapping.
TEST_F(PageTest, ResultAreaGivesBackAndCopiesALongCommaLineAsSet)
{
    std::string text = "IMEI(s): 350000000000000";
    for (int i = 1; i < 2000; ++i)
        text += "," + std::to_string(350000000000000LL + i);
    const std::string shown = text + "\nEnd\n";
    text += "\r\r\nEnd\r\r\n";
    Page().SetDlgItemText(kResult, text);
    EXPECT_EQ(Page().GetDlgItemText(kResult), text);
    auto* area = Control<QPlainTextEdit>(kResult);
    EXPECT_GT(area->document()->blockCount(), 10); // shown cut into lines that fit
    area->selectAll();
    area->copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), shown);
}

// PaintWatch counts paint events on one widget. Setting text only schedules a repaint.
// UpdateWindow must paint a pending change at once, only once, and not at all for a widget with
// nothing pending.
TEST_F(PageTest, UpdateWindowDrawsAChangeAtOnceAndNothingThatDidNotChange)
{
    ShowActive();
    QApplication::processEvents();
    const vantrel_test::PaintWatch label(Page().GetDlgItem(kLabel));
    const vantrel_test::PaintWatch button(Page().GetDlgItem(kButton));
    Page().SetDlgItemText(kLabel, "Changed");
    EXPECT_EQ(label.Count(), 0); // waiting for the event loop
    Page().UpdateWindow(kLabel);
    EXPECT_EQ(label.Count(), 1);
    Page().UpdateWindow(kLabel);
    Page().UpdateWindow(kButton);
    EXPECT_EQ(label.Count(), 1);
    EXPECT_EQ(button.Count(), 0);

    // A list box shows items added since, without the event loop.
    auto* list = Control<CListBox>(kList);
    const vantrel_test::PaintWatch rows(list->viewport());
    list->AddString("added");
    // For a list box the viewport does the painting, and the new row must already have a place in
    // it right after UpdateWindow.
    Page().UpdateWindow(kList);
    EXPECT_EQ(rows.Count(), 1);
    EXPECT_FALSE(list->visualRect(list->model()->index(0, 0)).isEmpty());
}

// Deleting the page moves focus off the edit, and that loss must not reach the handler; the
// counter must stay at the single gain seen before.
TEST_F(PageTest, NoHandlerRunsWhileThePageIsBeingDestroyed)
{
    ShowActive();
    Page().SetFocus(kButton);
    int focusEvents = 0;
    Page().OnFocus(kEdit, [&](bool) { ++focusEvents; });
    Page().SetFocus(kEdit);
    ASSERT_EQ(focusEvents, 1);
    delete m_page; // the focused edit loses its focus as it goes
    m_page = nullptr;
    EXPECT_EQ(focusEvents, 1);
}

// Tab order follows the table rows, not the positions: control 7 is at the top but comes last.
TEST(TabOrder, FollowsTheTableNotThePlaces)
{
    // Laid out bottom to top, listed top to bottom.
    static constexpr ControlSpec controls[] = {
        {1, ControlKind::Edit, "", {10, 200, 100, 22}, CS_NONE},
        {2, ControlKind::Static, "label", {10, 170, 100, 22}, CS_NONE},
        {3, ControlKind::PushButton, "b", {10, 140, 100, 22}, CS_NONE},
        {4, ControlKind::CheckBox, "c", {10, 110, 100, 22}, CS_NONE},
        {5, ControlKind::ComboBox, "", {10, 80, 100, 22}, CS_NONE},
        {6, ControlKind::ResultText, "", {10, 40, 100, 36}, CS_NONE},
        {7, ControlKind::Edit, "", {10, 10, 100, 22}, CS_NONE},
    };
    class Page : public CDialogPage {
    protected:
        std::span<const ControlSpec> Controls() const override { return controls; }
    };
    QWidget frame;
    auto* page = new Page;
    page->Create(&frame);
    page->show();
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // Starts at control 1, the table's first row, so the walk covers the whole order.
    page->SetFocus(1);
    std::vector<QString> order;
    for (int i = 0; i < 6; ++i) {
        order.push_back(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Six steps from control 1 visit 1, 3, 4, 5, 6, 7: the label 2 is no tab stop, while the
    // result text 6 is one.
    EXPECT_EQ(order, (std::vector<QString>{"1", "3", "4", "5", "6", "7"}));
}

// StepOf reads the step from a name ending in 'stepN' in any case, even inside a resource path, or
// from the listed bitmap numbers ('bitmap 138' and '138' both give 1, '137' gives 2). Any other
// name, the empty one included, gives 0.
TEST(StepPicture, NamesAndBitmapIdsGiveTheStep)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"step1", 1},      {"STEP5", 5},   {":/pictures/step3.png", 3},
        {"bitmap 138", 1}, {"137", 2},     {"134", 3},
        {"135", 4},        {"136", 5},     {"about", 0},
        {"", 0},           {"picture", 0},
    };
    for (const auto& [name, step] : cases)
        EXPECT_EQ(CStepPicture::StepOf(name), step) << name;
}

TEST(StepPicture, PaintsAGradientPanel)
{
    CStepPicture picture(nullptr, "step2");
    picture.resize(90, 240);
    const QImage image = picture.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The top-left and bottom-left pixels must differ, which shows the panel is not a single flat
    // colour.
    EXPECT_NE(image.pixel(1, 1), image.pixel(1, 238));
    // Something is drawn on the panel besides the gradient: the emblem's white lines.
    bool light = false;
    // Any pixel with a grey level above 200 counts as the light drawing, and both loops stop at
    // the first one.
    for (int y = 0; y < image.height() && !light; ++y) {
        for (int x = 0; x < image.width() && !light; ++x)
            light = qGray(image.pixel(x, y)) > 200;
    }
    EXPECT_TRUE(light);
}

} // namespace
