// The hint popup: line breaking, the show and hide rules, and what it paints.
#include "wizard/controls/BalloonTip.h"

#include <gtest/gtest.h>
#include <memory>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>

TEST(BalloonTipLines, FiftySixCharactersPerLine)
{
    const struct {
        std::size_t length;
        std::vector<std::size_t> lineLengths;
    } cases[] = {
        {0, {}},       {1, {1}},        {55, {55}},         {56, {56}},
        {57, {56, 1}}, {112, {56, 56}}, {113, {56, 56, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text;
        for (std::size_t i = 0; i < c.length; ++i)
            text += static_cast<char>('a' + i % 26);
        const std::vector<std::string> lines = CBalloonTip::BreakLines(text);
        ASSERT_EQ(lines.size(), c.lineLengths.size());
        std::string joined;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(lines[k].size(), c.lineLengths[k]);
            joined += lines[k];
        }
        EXPECT_EQ(joined, text); // cut without regard to words, nothing lost
    }
}

namespace {

class BalloonTipTest : public testing::Test {
protected:
    BalloonTipTest()
    {
        m_page.resize(400, 300);
        m_tool = new QLineEdit(&m_page);
        m_tool->setGeometry(10, 10, 200, 24);
        m_other = new QWidget(&m_page);
        m_other->setGeometry(10, 100, 200, 24);
        m_inner = new QWidget(m_tool);
        m_tip = std::make_unique<CBalloonTip>(&m_page);
        m_tip->AddTool(m_tool, "IMEIs [Phone Device IDs]");
    }

    void Move(QObject* target, QPoint global, const std::string& text)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(5, 5), QPointF(global), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        m_tip->RelayEvent(target, &event, text);
    }

    void Press(QObject* target, Qt::MouseButton button)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), button, button,
                          Qt::NoModifier);
        m_tip->RelayEvent(target, &event, "ignored");
    }

    void Key(QObject* target)
    {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        m_tip->RelayEvent(target, &event, "ignored");
    }

    QWidget m_page;
    QLineEdit* m_tool;
    QWidget* m_other;
    QWidget* m_inner;
    std::unique_ptr<CBalloonTip> m_tip;
};

} // namespace

TEST_F(BalloonTipTest, IsANonActivatingPopupOfFixedShape)
{
    EXPECT_TRUE(m_tip->isWindow());
    EXPECT_EQ(m_tip->windowType(), Qt::ToolTip);
    EXPECT_TRUE(m_tip->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(m_tip->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(m_tip->size(), QSize(450, 170));
    EXPECT_EQ(m_tip->minimumSize(), m_tip->maximumSize());
    EXPECT_EQ(m_tip->mask(), QRegion(0, 0, 450, 170));
    EXPECT_FALSE(m_tip->IsShown());
}

TEST_F(BalloonTipTest, MoveOverTheToolShowsTheTrimmedTextBesideThePointer)
{
    Move(m_tool, {300, 200}, "  123,456\t");
    ASSERT_TRUE(m_tip->IsShown());
    EXPECT_EQ(m_tip->pos(),
              CBalloonTip::PlaceBesidePointer({300, 200}, m_tool->screen()->geometry()));
    EXPECT_FALSE(m_tip->geometry().contains(QPoint(300, 200)));
    EXPECT_EQ(m_tip->GetTipText(), "123,456");
    EXPECT_FALSE(QApplication::activeWindow() == m_tip.get());

    // Further moves over the tool take the new text but leave the popup where it is.
    const QPoint first = m_tip->pos();
    Move(m_tool, {320, 210}, "789");
    EXPECT_TRUE(m_tip->IsShown());
    EXPECT_EQ(m_tip->pos(), first);
    EXPECT_EQ(m_tip->GetTipText(), "789");
}

TEST(BalloonTipPlace, BelowThePointerOrAboveItNeverUnderItAndOnTheScreen)
{
    const QRect screen(0, 0, 1280, 1024);
    const struct {
        QPoint pointer;
        QPoint topLeft;
    } cases[] = {
        {{300, 200}, {300, 220}},   // below the pointer's image
        {{300, 834}, {300, 854}},   // the lowest place that still fits below
        {{300, 835}, {300, 661}},   // the screen ends: above, clear of the hot spot
        {{1000, 200}, {830, 220}},  // the right edge pulls it back onto the screen
        {{-20, 200}, {0, 220}},     // and so does the left edge
        {{1279, 1023}, {830, 849}}, // bottom right corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointer.x() << "," << c.pointer.y());
        const QPoint place = CBalloonTip::PlaceBesidePointer(c.pointer, screen);
        EXPECT_EQ(place, c.topLeft);
        const QRect popup(place, QSize(CBalloonTip::kWidth, CBalloonTip::kHeight));
        EXPECT_FALSE(popup.contains(c.pointer));
        EXPECT_TRUE(screen.contains(popup));
    }
    // On a second screen to the right of the first, the edges are that screen's.
    EXPECT_EQ(CBalloonTip::PlaceBesidePointer({1300, 10}, QRect(1280, 0, 800, 600)),
              QPoint(1300, 30));
}

TEST_F(BalloonTipTest, AChildOfTheToolCountsAsTheTool)
{
    Move(m_inner, {50, 60}, "1");
    EXPECT_TRUE(m_tip->IsShown());
}

TEST_F(BalloonTipTest, MovingOffTheToolHides)
{
    Move(m_tool, {300, 200}, "1");
    Move(m_other, {300, 300}, "1");
    EXPECT_FALSE(m_tip->IsShown());
    Move(m_tool, {310, 210}, "1");
    EXPECT_TRUE(m_tip->IsShown());
    EXPECT_EQ(m_tip->pos(),
              CBalloonTip::PlaceBesidePointer({310, 210}, m_tool->screen()->geometry()));
    Move(&m_page, {0, 0}, "1"); // the page itself is no tool either
    EXPECT_FALSE(m_tip->IsShown());
    Move(nullptr, {0, 0}, "1");
    EXPECT_FALSE(m_tip->IsShown());
}

TEST_F(BalloonTipTest, LeavingTheToolHidesLikeAMoveElsewhere)
{
    QCursor::setPos(m_other->mapToGlobal(m_other->rect().center()));
    Move(m_tool, {300, 200}, "1");
    QEvent leave(QEvent::Leave);
    m_tip->RelayEvent(m_other, &leave, "1"); // someone else's leave changes nothing
    EXPECT_TRUE(m_tip->IsShown());
    m_tip->RelayEvent(m_tool, &leave, "1");
    EXPECT_FALSE(m_tip->IsShown());
    Move(m_tool, {300, 200}, "1");
    EXPECT_TRUE(m_tip->IsShown());
}

TEST_F(BalloonTipTest, ALeaveWhileThePointerStaysOverTheToolKeepsThePopup)
{
    // A window manager's window or grab takes the crossing: the tool gets Leave, the pointer
    // has not moved off it.
    const QPoint overTool = m_tool->mapToGlobal(m_tool->rect().center());
    QCursor::setPos(overTool);
    ASSERT_EQ(QCursor::pos(), overTool);
    Move(m_tool, overTool, "1");
    QEvent leave(QEvent::Leave);
    m_tip->RelayEvent(m_tool, &leave, "1");
    EXPECT_TRUE(m_tip->IsShown());
    // It still goes when the pointer really moves off.
    Move(m_other, {0, 0}, "1");
    EXPECT_FALSE(m_tip->IsShown());
}

TEST_F(BalloonTipTest, KeysAndLeftOrRightClicksHideUntilTheMouseLeavesTheTool)
{
    const struct {
        const char* label;
        std::function<void()> hideAction;
    } actions[] = {
        {"left button", [&] { Press(m_tool, Qt::LeftButton); }},
        {"right button", [&] { Press(m_tool, Qt::RightButton); }},
        {"key", [&] { Key(m_tool); }},
        {"left button elsewhere", [&] { Press(m_other, Qt::LeftButton); }},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.label);
        Move(m_other, {0, 0}, "1"); // start away from the tool
        Move(m_tool, {300, 200}, "1");
        ASSERT_TRUE(m_tip->IsShown());
        action.hideAction();
        EXPECT_FALSE(m_tip->IsShown());
        Move(m_tool, {305, 205}, "1");
        EXPECT_FALSE(m_tip->IsShown()) << "came back over the same tool";
        Move(m_other, {0, 0}, "1");
        Move(m_tool, {305, 205}, "1");
        EXPECT_TRUE(m_tip->IsShown()) << "left and came back";
    }
}

TEST_F(BalloonTipTest, MiddleButtonAndOtherEventsChangeNothing)
{
    Move(m_tool, {300, 200}, "1");
    Press(m_tool, Qt::MiddleButton);
    EXPECT_TRUE(m_tip->IsShown());
    QEvent other(QEvent::FocusIn);
    m_tip->RelayEvent(m_tool, &other, "ignored");
    EXPECT_TRUE(m_tip->IsShown());
    EXPECT_EQ(m_tip->GetTipText(), "1");
}

TEST_F(BalloonTipTest, BlankTextShowsNothingAndTheNextMoveTriesAgain)
{
    Move(m_tool, {300, 200}, "");
    EXPECT_FALSE(m_tip->IsShown());
    Move(m_tool, {300, 200}, " \t ");
    EXPECT_FALSE(m_tip->IsShown());
    EXPECT_EQ(m_tip->GetTipText(), "");
    Move(m_tool, {330, 230}, "42");
    EXPECT_TRUE(m_tip->IsShown());
    EXPECT_EQ(m_tip->pos(),
              CBalloonTip::PlaceBesidePointer({330, 230}, m_tool->screen()->geometry()));
}

TEST_F(BalloonTipTest, AToolThatGoesAwayIsForgotten)
{
    Move(m_tool, {300, 200}, "1");
    delete m_tool;
    Move(m_other, {0, 0}, "1");
    EXPECT_FALSE(m_tip->IsShown());
}

namespace {

const QColor kFill(249, 254, 188);
const QColor kBlue(0, 0, 255);

// Whether anything other than the fill colour lies in the rectangle (drawn text).
bool HasInk(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) != kFill)
                return true;
        }
    }
    return false;
}

// The first row of the rectangle holding ink, or -1.
int FirstInkRow(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (HasInk(image, QRect(area.left(), y, area.width(), 1)))
            return y;
    }
    return -1;
}

} // namespace

TEST_F(BalloonTipTest, PaintsFrameFillAndLinesTwelvePixelsApart)
{
    Move(m_tool, {300, 200}, std::string(56, 'M') + "M");
    const QImage image = m_tip->grab().toImage();
    ASSERT_EQ(image.size(), QSize(450, 170));

    // Frame: 2 pixels at the sides, 1 at top and bottom.
    for (const QPoint p : {QPoint(0, 100), QPoint(1, 100), QPoint(448, 100), QPoint(449, 100),
                           QPoint(200, 0), QPoint(200, 169)})
        EXPECT_EQ(image.pixelColor(p), kBlue) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(2, 160), QPoint(447, 100), QPoint(200, 1), QPoint(200, 168)})
        EXPECT_EQ(image.pixelColor(p), kFill) << p.x() << "," << p.y();

    // Line 0 from y 2, line 1 (one character) from y 14, nothing further down.
    const int firstTop = FirstInkRow(image, QRect(2, 2, 12, 12));
    ASSERT_GE(firstTop, 2);
    EXPECT_EQ(FirstInkRow(image, QRect(2, 14, 12, 12)), firstTop + 12);
    EXPECT_TRUE(HasInk(image, QRect(2, 2, 2, 12))) << "line 0 starts at x 2";
    EXPECT_TRUE(HasInk(image, QRect(400, 2, 40, 12))) << "line 0 runs across the popup";
    EXPECT_FALSE(HasInk(image, QRect(30, 15, 400, 11)));
    EXPECT_FALSE(HasInk(image, QRect(2, 30, 440, 130)));
    EXPECT_FALSE(HasInk(image, QRect(2, 1, 446, 1))); // text starts below the frame

    // A repaint without a move in between draws the same text.
    const std::string before = m_tip->GetTipText();
    EXPECT_EQ(m_tip->grab().toImage(), image);
    EXPECT_EQ(m_tip->GetTipText(), before);
}
