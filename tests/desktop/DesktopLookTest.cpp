// The wizard's look and pointer behaviour on a real X server (run through with-x-server.sh,
// with and without a window manager): the real frame on the xcb platform, the real pointer
// moved with QCursor::setPos, the installed fonts.
#include "core/Capabilities.h"
#include "platform/ui/Ui.h"
#include "support/FakeUi.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "wizard/base/DialogPage.h"
#include "wizard/controls/BalloonTip.h"
#include "wizard/pages/CertExtensionDlg.h"
#include "wizard/pages/ImeiEditorDlg.h"
#include "wizard/VantrelDlg.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <sstream>
#include <string>
#include <utility>

namespace {

using vantrel_test::FakeUi;

// Waits for `condition` while the event loop runs; false when the deadline passed first.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// True when `condition` held at every look during `milliseconds` of running event loop.
bool HoldsFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < milliseconds) {
        if (!condition())
            return false;
        QTest::qWait(20);
    }
    return condition();
}

// Moves the real pointer and waits until the X server reports it there.
void MovePointer(const QPoint& global)
{
    QCursor::setPos(global);
    EXPECT_TRUE(WaitFor([&] { return QCursor::pos() == global; })) << "pointer did not move";
}

// Counts the events of one type that reach a widget.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type) : m_type(type)
    {
        watched->installEventFilter(this);
    }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == m_type)
            ++m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int m_count = 0;
};

// Why `link` does not sit in the run of exactly `gapLength` blanks that `text` leaves for it:
// the link must lie on the run's line, between the word before the run and the word after
// it, so that the sentence reads on through the link. Empty when it sits there.
std::string LinkGapProblem(QPlainTextEdit* text, QWidget* link, int gapLength)
{
    const QString shown = text->toPlainText();
    const QString blanks(gapLength, QLatin1Char(' '));
    qsizetype gap = -1;
    for (qsizetype at = shown.indexOf(blanks); at >= 0; at = shown.indexOf(blanks, at + 1)) {
        const bool startsRun = at == 0 || shown[at - 1] != u' ';
        const bool endsRun = at + gapLength >= shown.size() || shown[at + gapLength] != u' ';
        if (startsRun && endsRun) {
            gap = at;
            break;
        }
    }
    if (gap < 0)
        return "the text has no run of " + std::to_string(gapLength) + " blanks";
    QTextCursor cursor(text->document());
    cursor.setPosition(static_cast<int>(gap));
    const QRect begin = text->cursorRect(cursor);
    cursor.setPosition(static_cast<int>(gap + gapLength));
    const QRect end = text->cursorRect(cursor);
    const QRect place(text->viewport()->mapFrom(link->parentWidget(), link->pos()), link->size());

    std::ostringstream why;
    if (!link->isVisible())
        why << "the link is hidden; ";
    // Blanks that do not fit hang past the line's end and the next word starts the next line:
    // the room then reaches the line's end.
    const bool sameLine = begin.top() == end.top();
    if (!sameLine && end.top() != begin.bottom() + 1)
        why << "the text after the run does not start the next line; ";
    const int roomEnd = sameLine ? end.left() : text->viewport()->width();
    if (place.left() < begin.left() || place.right() > roomEnd)
        why << "the link [" << place.left() << ", " << place.right() << "] leaves the run's room ["
            << begin.left() << ", " << roomEnd << "]; ";
    if (place.center().y() < begin.top() || place.center().y() > begin.bottom())
        why << "the link's middle " << place.center().y() << " is off the run's line ["
            << begin.top() << ", " << begin.bottom() << "]; ";
    if (!text->viewport()->rect().contains(place))
        why << "the link leaves the text; ";
    return why.str();
}

// Runs an X tool (xprop, xdotool) to its end; its standard output.
std::string RunTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit)
        ADD_FAILURE() << program.toStdString() << " did not finish";
    return tool.readAllStandardOutput().toStdString();
}

// Whether a window manager manages the screen: it names its check window on the root.
bool WindowManagerRuns()
{
    return RunTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
           std::string::npos;
}

// The actions that the window manager allows on a window (_NET_WM_ALLOWED_ACTIONS), once it
// has set them.
std::string AllowedActions(const QWidget* window)
{
    const QString id = QString::number(window->winId());
    std::string actions;
    WaitFor([&] {
        actions = RunTool("xprop", {"-id", id, "_NET_WM_ALLOWED_ACTIONS"});
        return actions.find("_NET_WM_ACTION_") != std::string::npos;
    });
    return actions;
}

// While it lives, runs `inside` on the modal dialog or popup menu that is up, from within its
// own loop, until `inside` returns true.
class WhenModalIsUp {
public:
    explicit WhenModalIsUp(std::function<bool(QWidget*)> inside) : m_inside(std::move(inside))
    {
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* up = QApplication::activePopupWidget() != nullptr
                              ? QApplication::activePopupWidget()
                              : QApplication::activeModalWidget();
            if (up != nullptr && m_inside(up))
                m_poll.stop();
        });
        m_poll.start();
    }

private:
    std::function<bool(QWidget*)> m_inside;
    QTimer m_poll;
};

enum : int {
    OUTPUT_FILE = 1034,
    BROWSE = 1032,
    ACS_NO = 1066,
    KEY_FILE = 1021,
    KEY_PASSWORD = 1019,
    KEY_VERIFY = 1079,
    COUNTRY = 1033,
    STATE = 1029,
    COMPANY = 1015,
    COMMON_NAME = 1017,
    IMEIS = 1018,
    EDIT_IMEIS = 1080,
    CAP_ADD = 1033,
    // The texts with runs of blanks and the links laid over them, page by page.
    WELCOME_TEXT = 1056,
    WELCOME_PORTAL_LINK = 1077,
    ACS_NOTE = 1062,
    AUTHORITY_LINK = 1073,
    ACS_PORTAL_LINK = 1075,
    FINISHED_TEXT = 1064,
    FINISHED_PORTAL_LINK = 1102,
};

class LookAnyDesktop : public vantrel_test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        theImeiList.clear();
        frame = std::make_unique<CVantrelDlg>();
        frame->CreateFrame();
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    void TearDown() override
    {
        frame.reset();
        theImeiList.clear();
        TempDirTest::TearDown();
    }

    CDialogPage* Page(int step) const { return frame->GetPage(step); }

    void Type(int step, int id, const std::string& text)
    {
        QWidget* control = Page(step)->GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        control->setFocus();
        QTest::keyClicks(control, QString::fromStdString(text));
    }

    void Click(int step, int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(Page(step)->GetDlgItem(id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void Next()
    {
        const int before = frame->GetStep();
        QTest::mouseClick(frame->Item<QAbstractButton>(CVantrelDlg::IDC_NEXT), Qt::LeftButton);
        ASSERT_EQ(frame->GetStep(), before + 1)
            << (ui.Messages().empty() ? "" : ui.Messages().back().text);
    }

    // Step 4's editor: one IMEI typed in, then OK.
    void EnterImei(const std::string& imei)
    {
        QTimer::singleShot(0, [imei] {
            auto* editor = qobject_cast<CImeiEditorDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            QWidget* entry = editor->GetDlgItem(CImeiEditorDlg::IDC_IMEI_ENTRY);
            entry->setFocus();
            QTest::keyClicks(entry, QString::fromStdString(imei));
            QTest::mouseClick(editor->Item<QAbstractButton>(CImeiEditorDlg::IDC_IMEI_ADD),
                              Qt::LeftButton);
            QTest::mouseClick(editor->Item<QAbstractButton>(IDOK), Qt::LeftButton);
        });
        Click(4, EDIT_IMEIS);
    }

    // Walks from Step 1 on to `step` (6: after Finish) with a new key and one IMEI.
    void WalkTo(int step)
    {
        const std::function<void()> stages[] = {
            [&] { Type(1, OUTPUT_FILE, "req"); },
            [&] {
                Click(2, ACS_NO);
                Type(2, KEY_FILE, "dev");
                Type(2, KEY_PASSWORD, "Desk-Phrase-1");
                Type(2, KEY_VERIFY, "Desk-Phrase-1");
            },
            [&] {
                Type(3, COUNTRY, "FINLAND");
                Type(3, STATE, "Uusimaa");
                Type(3, COMPANY, "Acme Oy");
                Type(3, COMMON_NAME, "Acme Developer");
            },
            [&] {
                EnterImei("123456789012345");
                Click(4, CAP_ADD);
            },
            [] {},
        };
        for (int from = frame->GetStep(); from < step; ++from) {
            stages[from - 1]();
            Next();
            if (testing::Test::HasFatalFailure())
                return;
        }
    }

    // On Step 4 with one IMEI, the pointer from the page's bare background onto the IMEI
    // field: the point where it rests.
    QPoint RestOnImeiField()
    {
        EnterImei("123456789012345");
        QWidget* field = Page(4)->GetDlgItem(IMEIS);
        MovePointer(field->mapToGlobal(QPoint(field->width() / 2, -30)));
        const QPoint rest = field->mapToGlobal(field->rect().center());
        MovePointer(rest);
        return rest;
    }

    // The real services, taken before the stand-ins replace them.
    const platform::ui::Services real = platform::ui::Current();
    FakeUi ui;
    std::unique_ptr<CVantrelDlg> frame;
};

// What only a window manager does: it runs with one only.
class LookWithWindowManager : public LookAnyDesktop {};

} // namespace

TEST_F(LookAnyDesktop, BalloonStaysWhileThePointerRestsOnTheImeiField)
{
    ASSERT_NO_FATAL_FAILURE(WalkTo(4));
    auto* page = static_cast<CCertExtensionDlg*>(Page(4));
    CBalloonTip* tip = page->GetBalloonTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->IsShown());

    const QPoint rest = RestOnImeiField();
    ASSERT_TRUE(WaitFor([&] { return tip->IsShown(); })) << "no balloon over the field";
    EXPECT_FALSE(tip->frameGeometry().contains(rest)) << "the balloon lies under the pointer";
    EXPECT_TRUE(HoldsFor([&] { return tip->IsShown(); }, 1000)) << "hidden within 1 s";
    EXPECT_EQ(tip->GetTipText(), "123456789012345");

    // Moving off the field still hides it.
    QWidget* field = page->GetDlgItem(IMEIS);
    MovePointer(field->mapToGlobal(QPoint(field->width() / 2, -30)));
    EXPECT_TRUE(WaitFor([&] { return !tip->IsShown(); })) << "the balloon stayed off the field";
}

TEST_F(LookAnyDesktop, BalloonOutlastsAWindowThatTakesThePointerOverTheField)
{
    ASSERT_NO_FATAL_FAILURE(WalkTo(4));
    auto* page = static_cast<CCertExtensionDlg*>(Page(4));
    CBalloonTip* tip = page->GetBalloonTip();
    const QPoint rest = RestOnImeiField();
    ASSERT_TRUE(WaitFor([&] { return tip->IsShown(); }));

    // A window of someone else's (as a window manager maps its own) appears under the
    // pointer: the field gets Leave although the pointer has not moved.
    QWidget* field = page->GetDlgItem(IMEIS);
    const EventCounter leaves(field, QEvent::Leave);
    QWidget cover(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    cover.setGeometry(QRect(rest - QPoint(20, 20), QSize(40, 40)));
    cover.show();
    ASSERT_TRUE(WaitFor([&] { return leaves.Count() > 0; })) << "the field got no Leave";
    EXPECT_TRUE(HoldsFor([&] { return tip->IsShown(); }, 1000)) << "hidden by the Leave";
    cover.hide();
    EXPECT_TRUE(HoldsFor([&] { return tip->IsShown(); }, 300));
}

TEST_F(LookAnyDesktop, EveryLinkSitsInItsGapWithTheInstalledFonts)
{
    const struct {
        int step;
        int text;
        int link;
        int gapLength;
    } links[] = {
        {1, WELCOME_TEXT, WELCOME_PORTAL_LINK, 61},
        {2, ACS_NOTE, AUTHORITY_LINK, 45},
        {2, ACS_NOTE, ACS_PORTAL_LINK, 59},
        {6, FINISHED_TEXT, FINISHED_PORTAL_LINK, 103},
    };
    for (const auto& expected : links) {
        SCOPED_TRACE(testing::Message() << "step " << expected.step << ", link " << expected.link);
        ASSERT_NO_FATAL_FAILURE(WalkTo(expected.step));
        CDialogPage* page = Page(std::min(expected.step, 5));
        auto* text = page->Item<QPlainTextEdit>(expected.text);
        QWidget* link = page->GetDlgItem(expected.link);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(link, nullptr);
        // The links find their places once the page has been laid out.
        std::string problem;
        EXPECT_TRUE(WaitFor(
            [&] {
                problem = LinkGapProblem(text, link, expected.gapLength);
                return problem.empty();
            },
            2000))
            << problem << "font: " << text->fontInfo().family().toStdString() << " "
            << text->fontInfo().pixelSize() << " px";
    }
}

TEST_F(LookWithWindowManager, TheWindowManagerMayNeitherResizeNorMaximiseTheFrameOrTheImeiEditor)
{
    if (!WindowManagerRuns())
        GTEST_SKIP() << "no window manager: nothing but the program sizes its windows";
    for (const char* resize : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                               "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
        EXPECT_EQ(AllowedActions(frame.get()).find(resize), std::string::npos) << resize;
    }

    ASSERT_NO_FATAL_FAILURE(WalkTo(4));
    std::string editorActions;
    QSize sizeAfterRequest;
    QSize sizeBefore;
    const WhenModalIsUp look([&](QWidget* up) {
        auto* editor = qobject_cast<CImeiEditorDlg*>(up);
        if (editor == nullptr || !editor->isVisible())
            return false;
        editorActions = AllowedActions(editor);
        // A resize asked for through the window manager changes nothing either.
        sizeBefore = editor->size();
        RunTool("xdotool", {"windowsize", QString::number(editor->winId()), "200", "150"});
        QTest::qWait(300);
        sizeAfterRequest = editor->size();
        editor->Item<QAbstractButton>(IDCANCEL)->click();
        return true;
    });
    Click(4, EDIT_IMEIS);
    for (const char* resize : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                               "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
        EXPECT_EQ(editorActions.find(resize), std::string::npos) << resize << editorActions;
    }
    EXPECT_NE(editorActions.find("_NET_WM_ACTION_MOVE"), std::string::npos) << editorActions;
    EXPECT_EQ(sizeAfterRequest, sizeBefore);
    EXPECT_EQ(sizeBefore, QSize(448, 364));
}

TEST_F(LookAnyDesktop, MenuKeyAndShiftF10OnAButtonOpenTheFramesMenu)
{
    QWidget* browse = Page(1)->GetDlgItem(BROWSE);
    browse->setFocus();
    ASSERT_TRUE(WaitFor([&] { return browse->hasFocus(); }));
    for (const char* key : {"Menu", "shift+F10"}) {
        SCOPED_TRACE(key);
        std::string firstItem;
        bool menuSeen = false;
        const WhenModalIsUp look([&](QWidget* up) {
            auto* menu = qobject_cast<QMenu*>(up);
            if (menu == nullptr)
                return false;
            menuSeen = true;
            if (!menu->actions().isEmpty())
                firstItem = menu->actions().front()->text().toStdString();
            menu->close();
            return true;
        });
        RunTool("xdotool", {"key", "--clearmodifiers", key});
        EXPECT_TRUE(WaitFor([&] { return menuSeen; })) << "no menu";
        EXPECT_EQ(firstItem, "&About Vantrel...");
    }
}

TEST_F(LookAnyDesktop, ALinkClickedWithoutABrowserShowsItsAddress)
{
    // No browser and no opener can be found: an empty search path, no browser variables.
    const QString empty = QDir(Dir().string().c_str()).absoluteFilePath("no-programs");
    QDir().mkpath(empty);
    const vantrel_test::ScopedEnv path("PATH", empty.toLocal8Bit().constData());
    const vantrel_test::ScopedEnv browser("BROWSER", nullptr);
    const vantrel_test::ScopedEnv defaultBrowser("DEFAULT_BROWSER", nullptr);
    const platform::ui::ScopedServices realShell({nullptr, nullptr, real.shell, nullptr});

    QWidget* link = Page(1)->GetDlgItem(WELCOME_PORTAL_LINK);
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_NE(ui.Messages()[0].text.find(Page(1)->GetDlgItemText(WELCOME_PORTAL_LINK)),
              std::string::npos)
        << ui.Messages()[0].text;
    EXPECT_EQ(ui.Messages()[0].caption, "Error");
}
