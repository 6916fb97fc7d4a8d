// The program's start and stop through the application object, the About box, and the real
// frame with its real pages.
#include "wizard_step5/Step5Support.h"

#include "core/AppLog.h"
#include "core/RequestData.h"
#include "resources/StringTable.h"
#include "wizard/AboutDlg.h"
#include "wizard/base/DialogPage.h"
#include "wizard/VantrelApp.h"
#include "wizard/VantrelDlg.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

namespace {

using vantrel_test::FakeUi;
using vantrel_test::LogTexts;

// The tests check AppLog.txt, AppStore.txt and SSLStoreDefault.txt under Dir(), so Dir() is where
// the program under test reads and writes those files.
class ApplicationTest : public vantrel_test::TempDirTest {
protected:
    // Message boxes go through ui: AnswerNext queues the answer for the next box and Messages()
    // records each box shown. A test therefore queues IDYES before pressing Exit so the exit
    // question ends the frame.
    FakeUi ui;
};

// Runs `script` inside the frame's modal loop once the program has started, and makes sure
// the loop ends even when the script stopped early.
void WhileRunning(const std::function<void(CVantrelDlg&)>& script)
{
    // A zero-delay timer fires only when an event loop turns, and the first loop to turn here is
    // the frame's modal loop inside InitInstance. So WhileRunning must be called before
    // InitInstance, and the script then sees the frame already shown.
    QTimer::singleShot(0, [script] {
        // The running frame is reached through theApp.m_pMainWnd; a frame of another type gives
        // null, and the ASSERT below leaves only this lambda.
        auto* frame = dynamic_cast<CVantrelDlg*>(theApp.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        script(*frame);
        // When the script clicked Exit and answered Yes, the frame is already hidden; otherwise
        // done(0) ends the modal loop so InitInstance returns instead of waiting forever.
        if (frame->isVisible())
            frame->done(0);
    });
}

TEST_F(ApplicationTest, StartAndStopAreLoggedAndTheCountryFileGoes)
{
    // A line left from an earlier run; the log read after the start begins with the launch line,
    // so the start removed it.
    WriteBytes(Dir() / "AppLog.txt", "a line of an earlier run\r\n");
    std::vector<std::string> atStart;
    bool countryFileWhileRunning = false;
    WhileRunning([&](CVantrelDlg& frame) {
        // Taken while the frame runs, so this is the log as it stands at the end of start-up,
        // before any exit line.
        atStart = LogTexts();
        // The country table exists while the program runs; the check after exit expects it gone.
        countryFileWhileRunning = std::filesystem::exists(Dir() / "AppStore.txt");
        EXPECT_TRUE(frame.isVisible());
        EXPECT_EQ(frame.GetStep(), 1);
        ui.AnswerNext(IDYES);
        frame.Item<QPushButton>(CVantrelDlg::IDC_EXIT)->click();
    });
    // InitInstance returns only after the modal frame has ended, and then returns false with
    // m_pMainWnd cleared.
    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    // ExitInstance returns 0 and writes the closing line checked below.
    EXPECT_EQ(theApp.ExitInstance(), 0);

    // Start-up logs at least three lines: the launch line, the initialization line, and, last, the
    // line reporting the dialog objects as created.
    ASSERT_GE(atStart.size(), 3u);
    EXPECT_EQ(atStart.front(), "Vantrel Application being launched..!");
    EXPECT_EQ(atStart[1], "Initialization started..");
    EXPECT_EQ(atStart.back(), "All Dialog Objects are created");
    EXPECT_TRUE(countryFileWhileRunning);

    const auto log = LogTexts();
    EXPECT_EQ(log.front(), "Vantrel Application being launched..!");
    EXPECT_EQ(log.back(), "Vantrel App being closed..!");
    EXPECT_FALSE(std::filesystem::exists(Dir() / "AppStore.txt"));
    // The request template is left in place at exit while the country table is removed.
    EXPECT_TRUE(std::filesystem::exists(Dir() / "SSLStoreDefault.txt"));
    // The raw file carries each line with its level in brackets and a CRLF end: the launch line at
    // Dbg Max, the initialization line at Info.
    const std::string raw = ReadBytes(Dir() / "AppLog.txt");
    EXPECT_NE(raw.find("[Dbg Max] Vantrel Application being launched..!\r\n"), std::string::npos);
    EXPECT_NE(raw.find("[Info] Initialization started..\r\n"), std::string::npos);
}

// Two full start and exit runs in one folder leave the launch line once, so the second start also
// empties the log instead of appending to it.
TEST_F(ApplicationTest, EverySecondStartEmptiesTheLogToo)
{
    for (int run = 0; run < 2; ++run) {
        WhileRunning([&](CVantrelDlg& frame) {
            ui.AnswerNext(IDYES);
            frame.Item<QPushButton>(CVantrelDlg::IDC_EXIT)->click();
        });
        // The return values are not checked here; only the log after both runs matters.
        theApp.InitInstance();
        theApp.ExitInstance();
    }
    const auto log = LogTexts();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Vantrel Application being launched..!"), 1);
}

TEST_F(ApplicationTest, AboutBoxFromTheFramesContextMenu)
{
    std::string caption;
    std::string maker;
    bool iconShown = false;
    bool okIsDefault = false;
    // Read after the menu and the About box have closed, to show that opening About leaves the
    // wizard on step 1.
    int stepAfter = 0;
    WhileRunning([&](CVantrelDlg& frame) {
        // The menu's one item runs command 0x10, which opens the About box; OK closes it.
        QTimer::singleShot(0, [&] {
            // This timer runs inside the popup menu's own loop, which sendEvent below starts and
            // which blocks until the menu closes, so it has to be queued before that call.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            // Exactly one item, so the frame's menu holds nothing but the About entry.
            ASSERT_EQ(menu->actions().size(), 1);
            EXPECT_EQ(menu->actions()[0]->text(), "&About Vantrel...");
            // Queued before the item is chosen, since choosing it opens the About box's modal loop
            // and blocks until OK; this timer runs inside that loop.
            QTimer::singleShot(0, [&] {
                auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
                ASSERT_NE(about, nullptr);
                caption = about->windowTitle().toStdString();
                maker = about->GetDlgItemText(CAboutDlg::IDC_MAKER);
                // The icon counts as shown when its label holds a non-null pixmap.
                iconShown = !about->Item<QLabel>(CAboutDlg::IDC_ICON)->pixmap().isNull();
                auto* ok = about->Item<QPushButton>(IDOK);
                okIsDefault = ok->isDefault();
                // The box is grabbed to a PNG in the test folder, and ExpectPictureShows is given
                // the icon, maker text and OK ids to check against that picture.
                const std::string picture = vantrel_test::PicturePath(Dir(), "about");
                EXPECT_TRUE(vantrel_test::GrabToPng(about, picture));
                vantrel_test::ExpectPictureShows(about, picture,
                                                 {CAboutDlg::IDC_ICON, CAboutDlg::IDC_MAKER, IDOK});
                // Clicking OK ends the About loop, then the menu loop returns, and only then does
                // sendEvent below return.
                ok->click();
            });
            // Return on the active action triggers it as a user would, which opens the About box.
            menu->setActiveAction(menu->actions()[0]);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // A mouse context request at a point inside the frame, with the matching global position;
        // sendEvent returns only after the menu and the About box have closed.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 440),
                                frame.mapToGlobal(QPoint(20, 440)));
        QApplication::sendEvent(&frame, &event);
        stepAfter = frame.GetStep();
        ui.AnswerNext(IDYES);
        frame.Item<QPushButton>(CVantrelDlg::IDC_EXIT)->click();
    });
    theApp.InitInstance();
    theApp.ExitInstance();
    EXPECT_EQ(caption, "About Vantrel");
    EXPECT_EQ(maker, "Vantrel v2.1 by the Orvanta Developer Program");
    EXPECT_TRUE(iconShown);
    EXPECT_TRUE(okIsDefault);
    EXPECT_EQ(stepAfter, 1);
}

TEST_F(ApplicationTest, SystemCommandOpensTheAboutBox)
{
    // The frame is made and shown without theApp and without a modal loop, so the About box's own
    // loop is the only one that runs.
    CVantrelDlg frame;
    frame.CreateFrame();
    frame.show();
    bool opened = false;
    // Runs inside the About box's modal loop, which OnSysCommand starts and which blocks until the
    // box is closed.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        opened = about != nullptr;
        if (about != nullptr)
            QTest::keyClick(about, Qt::Key_Return); // OK is the default button
    });
    // 0x13 reaches the About box just as 0x10 does.
    frame.OnSysCommand(0x10 | 0x3); // the low four bits do not count
    EXPECT_TRUE(opened);
    EXPECT_EQ(frame.GetStep(), 1);
    // Closing the About box leaves the frame shown and still on step 1.
    EXPECT_TRUE(frame.isVisible());
}

// What a keyboard request for a context menu opened: the frame's About menu (then the About
// box, from its one item), another menu, or nothing.
struct MenuSeen {
    // Set when the popup has exactly one item, and that item carries the About text.
    bool aboutMenu = false;
    // Any other popup, such as a control's own menu.
    bool otherMenu = false;
    // Set when choosing the item made a CAboutDlg the active modal widget.
    bool aboutBox = false;
    // The popup's geometry when the timer saw it, used to check where a keyboard menu opens.
    QRect menuAt;
};

// Runs `ask` and looks at the popup it opens: the frame's menu is answered with its item and
// the About box with OK, any other menu is closed.
MenuSeen AskForMenu(const std::function<void()>& ask)
{
    MenuSeen seen;
    // Queued before ask so it runs inside the popup's loop; when ask opens no popup, it finds none
    // and leaves seen all false.
    QTimer::singleShot(0, [&seen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        seen.menuAt = menu->geometry();
        const QList<QAction*> items = menu->actions();
        seen.aboutMenu = items.size() == 1 && items[0]->text() == "&About Vantrel...";
        seen.otherMenu = !seen.aboutMenu;
        if (!seen.aboutMenu) {
            // Closing any other menu ends its loop so that ask returns.
            menu->close();
            return;
        }
        // Queued before the item is chosen, so it runs inside the About box's modal loop.
        QTimer::singleShot(0, [&seen] {
            auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
            seen.aboutBox = about != nullptr;
            if (about != nullptr)
                about->Item<QPushButton>(IDOK)->click();
        });
        menu->setActiveAction(items[0]);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    ask();
    // Lets a timer that is still pending run now, while seen is alive; the lambdas hold seen by
    // reference and must not fire after this function returns.
    QTest::qWait(0);
    return seen;
}

TEST_F(ApplicationTest, ShiftF10AndTheMenuKeyReachTheAboutBoxFromAControlWithoutAMenu)
{
    CVantrelDlg frame;
    frame.CreateFrame();
    frame.show();
    // Key clicks reach the focused control only once the frame is the active window.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QWidget* browse = frame.GetPage(1)->GetDlgItem(1032); // Step 1's "..." button
    browse->setFocus();
    ASSERT_TRUE(browse->hasFocus());

    // Shift+F10 goes to the focused control, which has no menu of its own, so the frame's menu is
    // what opens.
    const MenuSeen byShiftF10 =
        AskForMenu([&] { QTest::keyClick(browse, Qt::Key_F10, Qt::ShiftModifier); });
    EXPECT_TRUE(byShiftF10.aboutMenu);
    EXPECT_TRUE(byShiftF10.aboutBox);
    // A menu asked for by key opens at the control with the focus, not at the mouse (a menu
    // that would leave the screen is moved left).
    const QPoint middle = browse->mapToGlobal(browse->rect().center());
    // The menu's top edge sits at the control's centre row, and its span still covers the centre
    // column even when moved left.
    EXPECT_EQ(byShiftF10.menuAt.top(), middle.y());
    EXPECT_LE(byShiftF10.menuAt.left(), middle.x());
    EXPECT_GE(byShiftF10.menuAt.right(), middle.x());

    // The Menu key reaches the program as a keyboard request for the context menu.
    const MenuSeen byMenuKey = AskForMenu([&] {
        // Keyboard reason, with the control's centre as local and global position, as a Menu key
        // press would give.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, browse->rect().center(), middle);
        QApplication::sendEvent(browse, &request);
    });
    EXPECT_TRUE(byMenuKey.aboutMenu);
    EXPECT_TRUE(byMenuKey.aboutBox);
    // Neither request moved the wizard off step 1.
    EXPECT_EQ(frame.GetStep(), 1);
}

TEST_F(ApplicationTest, ShiftF10InAnEditShowsTheEditsOwnMenu)
{
    CVantrelDlg frame;
    frame.CreateFrame();
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // Field 1034 of step 1 is an edit; its own popup is the one that opens, and AskForMenu closes
    // it without reaching the frame's menu.
    QWidget* edit = frame.GetPage(1)->GetDlgItem(1034);
    edit->setFocus();
    const MenuSeen seen =
        AskForMenu([&] { QTest::keyClick(edit, Qt::Key_F10, Qt::ShiftModifier); });
    EXPECT_TRUE(seen.otherMenu);
    EXPECT_FALSE(seen.aboutMenu);
}

TEST_F(ApplicationTest, BackFromStepTwoSavesItsFieldsUnchecked)
{
    CVantrelDlg frame;
    frame.CreateFrame();
    frame.show();
    CDialogPage* step1 = frame.GetPage(1);
    // A value in 1034 lets Next leave step 1; the ASSERT confirms the move to step 2.
    step1->SetDlgItemText(1034, "req");
    frame.Item<QPushButton>(CVantrelDlg::IDC_NEXT)->click();
    ASSERT_EQ(frame.GetStep(), 2);
    CDialogPage* step2 = frame.GetPage(2);
    // Step 2's field 1022 gets a certificate file that does not exist.
    step2->SetDlgItemText(1022, "no-such.cer"); // would fail validation
    frame.Item<QPushButton>(CVantrelDlg::IDC_BACK)->click();
    EXPECT_EQ(frame.GetStep(), 1);
    // Back showed no message, so step 2 was not validated.
    EXPECT_TRUE(ui.Messages().empty());
    // The unchecked name still reached the request data, so Back saved step 2's fields as typed.
    EXPECT_EQ(std::string(frame.GetRequestData()->GetAcsCertFile()).find("no-such.cer") !=
                  std::string::npos,
              true);
}

TEST_F(ApplicationTest, FrameKeepsItsSizeAndOffersNoMaximise)
{
    CVantrelDlg frame;
    frame.CreateFrame();
    const QSize size(CVantrelDlg::kWidth, CVantrelDlg::kHeight);
    // Minimum and maximum both equal the fixed size, so the frame cannot be resized.
    EXPECT_EQ(frame.minimumSize(), size);
    EXPECT_EQ(frame.maximumSize(), size);
    EXPECT_FALSE(frame.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(ApplicationTest, FramePicture)
{
    CVantrelDlg frame;
    frame.CreateFrame();
    frame.show();
    // The frame's buttons and notice, and the shown page's title and picture.
    const int kStep1Title = 1008, kOutputFile = 1034, kStep2Title = 1012;
    const std::string step1 = vantrel_test::PicturePath(Dir(), "frame-step1");
    ASSERT_TRUE(vantrel_test::GrabToPng(&frame, step1));
    vantrel_test::ExpectPictureShows(&frame, step1,
                                     {CVantrelDlg::IDC_BACK, CVantrelDlg::IDC_NEXT,
                                      CVantrelDlg::IDC_EXIT, CVantrelDlg::IDC_NOTICE, kStep1Title,
                                      vantrel_test::kStepPicture});
    // Typing into 1034 lets Next pass step 1, so the second picture shows step 2.
    frame.GetPage(1)->SetDlgItemText(kOutputFile, "report");
    frame.Item<QPushButton>(CVantrelDlg::IDC_NEXT)->click();
    const std::string step2 = vantrel_test::PicturePath(Dir(), "frame-step2");
    ASSERT_TRUE(vantrel_test::GrabToPng(&frame, step2));
    vantrel_test::ExpectPictureShows(&frame, step2,
                                     {CVantrelDlg::IDC_BACK, CVantrelDlg::IDC_NEXT,
                                      CVantrelDlg::IDC_EXIT, kStep2Title,
                                      vantrel_test::kStepPicture});
}

} // namespace
