// CHyperLink opens its first-click text with the shell; CSummaryText draws in its colour on
// a transparent background.
#include "support/FakeUi.h"
#include "wizard/controls/HyperLink.h"
#include "wizard/controls/SummaryText.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

namespace {

// Fixture with one link inside a 300 by 100 parent. The tests read the recorded shell opens and
// message boxes from m_ui.
class HyperLinkTest : public testing::Test {
protected:
    HyperLinkTest()
    {
        m_parent.resize(300, 100);
        // m_parent owns the link and deletes it with itself, so the fixture never deletes it.
        m_link = new CHyperLink(&m_parent);
        m_link->setGeometry(10, 10, 200, 20);
    }

    // Declared first, so it is constructed before the parent and its link and destroyed after
    // them.
    vantrel_test::FakeUi m_ui;
    QWidget m_parent;
    CHyperLink* m_link;
};

// A parent whose background is solid red, to see what a child leaves unpainted.
QWidget* RedParent(QWidget& parent)
{
    parent.resize(300, 120);
    QPalette red = parent.palette();
    red.setColor(QPalette::Window, Qt::red);
    parent.setPalette(red);
    // Without auto-fill the parent would not paint its Window colour, and no red would show
    // through a child's unpainted area.
    parent.setAutoFillBackground(true);
    return &parent;
}

// Exact match on the three channels; alpha is not checked.
bool IsRed(const QColor& c)
{
    return c.red() == 255 && c.green() == 0 && c.blue() == 0;
}

} // namespace

TEST_F(HyperLinkTest, OpensTheTextOfItsFirstClickEvenAfterTheTextChanges)
{
    EXPECT_TRUE(m_link->GetURL().empty());
    m_link->setText("https://portal.example/sign");
    QTest::mouseClick(m_link, Qt::LeftButton);
    // The new text comes after the first click, so the second click shows whether the link kept
    // its first address.
    m_link->setText("https://elsewhere.example/");
    QTest::mouseClick(m_link, Qt::LeftButton);
    // Both opens carry the first address, because the address is fixed by the first click.
    EXPECT_EQ(m_ui.ShellOpens(), (std::vector<std::string>{"https://portal.example/sign",
                                                           "https://portal.example/sign"}));
    EXPECT_EQ(m_link->GetURL(), "https://portal.example/sign");
}

TEST_F(HyperLinkTest, WithoutABrowserTheClickShowsTheAddress)
{
    m_link->setText("https://portal.example/sign");
    QTest::mouseClick(m_link, Qt::LeftButton);
    EXPECT_TRUE(m_ui.Messages().empty()) << "a browser was started";

    // With the shell refusing to start, the open is still attempted and the count reaches 2. One
    // message box follows, owned by the link's parent.
    m_ui.shellStarts = false;
    QTest::mouseClick(m_link, Qt::LeftButton);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    const auto& message = m_ui.Messages()[0];
    EXPECT_EQ(message.text, "No web browser could be started to open "
                            "https://portal.example/sign. Please open this address in your "
                            "web browser.");
    EXPECT_EQ(message.caption, "Error");
    EXPECT_EQ(message.style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(message.owner, &m_parent);
    EXPECT_EQ(m_ui.ShellOpens().size(), 2u);
}

TEST_F(HyperLinkTest, OnlyALeftReleaseInsideClicks)
{
    m_link->setText("a");
    QTest::mouseClick(m_link, Qt::RightButton);
    QTest::mousePress(m_link, Qt::LeftButton);
    // (250, 5) lies right of the 200-wide link, so this release is outside it. Neither this nor
    // the right click counts as a click.
    QTest::mouseRelease(m_link, Qt::LeftButton, {}, QPoint(250, 5)); // released outside
    EXPECT_TRUE(m_ui.ShellOpens().empty());
    QTest::mouseClick(m_link, Qt::LeftButton);
    EXPECT_EQ(m_ui.ShellOpens().size(), 1u);
}

TEST_F(HyperLinkTest, ShowsAsAnUnderlinedGreenLinkOfTheDialogsFont)
{
    QFont dialogFont("Arial");
    dialogFont.setPointSize(15);
    // The font is set on the parent after the link exists. The link's size and family follow it,
    // while its own underline stays.
    m_parent.setFont(dialogFont);
    // The packed value keeps red in the low byte: 0x32 = 50, then green 0x8C = 140, then blue 0x64
    // = 100, matching the palette colour checked next.
    EXPECT_EQ(m_link->GetColor(), 0x00648C32u);
    EXPECT_EQ(m_link->palette().color(QPalette::WindowText), QColor(50, 140, 100));
    EXPECT_TRUE(m_link->font().underline());
    EXPECT_EQ(m_link->font().pointSize(), 15);
    EXPECT_EQ(m_link->font().family(), dialogFont.family());
    EXPECT_EQ(m_link->cursor().shape(), Qt::PointingHandCursor);
    // Plain text: an address is never read as markup.
    EXPECT_EQ(m_link->textFormat(), Qt::PlainText);
}

TEST(HyperLinkLook, BackgroundIsTransparent)
{
    QWidget parent;
    CHyperLink link(RedParent(parent));
    link.setGeometry(0, 0, 300, 40);
    link.setText("x");
    // A window colour of its own would show if the link painted its background.
    QPalette green = link.palette();
    green.setColor(QPalette::Window, Qt::green);
    link.setPalette(green);
    const QImage image = parent.grab().toImage();
    // (290, 30) lies inside the link's 300 by 40 area but past its one-character text.
    EXPECT_TRUE(IsRed(image.pixelColor(290, 30)));
}

TEST(SummaryText, DefaultAndChangedColour)
{
    CSummaryText text;
    EXPECT_EQ(text.GetColor(), 0x00648C32u);
    EXPECT_EQ(text.palette().color(QPalette::Text), QColor(50, 140, 100));
    EXPECT_TRUE(text.isReadOnly());
    EXPECT_EQ(text.frameShape(), QFrame::NoFrame);

    // Each channel keeps only its low 8 bits. 266, 532 and 798 give 10, 20 and 30, packed as
    // 0x1E140A. -1 and 0x1FF both give 0xFF.
    const struct {
        int red, green, blue;
        unsigned colorref;
    } cases[] = {
        {0, 0, 200, 0x00C80000u},
        {256 + 10, 512 + 20, 768 + 30, 0x001E140Au}, // only the low 8 bits count
        {-1, 255, 0x1FF, 0x00FFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colorref);
        text.SetColor(c.red, c.green, c.blue);
        EXPECT_EQ(text.GetColor(), c.colorref);
        // Unpacks the expected colour with red in byte 0, green in byte 1 and blue in byte 2.
        const QColor expected(static_cast<int>(c.colorref & 0xFF),
                              static_cast<int>((c.colorref >> 8) & 0xFF),
                              static_cast<int>((c.colorref >> 16) & 0xFF));
        EXPECT_EQ(text.palette().color(QPalette::Text), expected);
    }
    // The single-argument form takes the packed value as is: 0x00102030 is red 0x30, green 0x20,
    // blue 0x10.
    text.SetColor(0x00102030u);
    EXPECT_EQ(text.GetColor(), 0x00102030u);
    EXPECT_EQ(text.palette().color(QPalette::Text), QColor(0x30, 0x20, 0x10));
}

TEST(SummaryText, DrawsItsTextInItsColourOnTheParentsBackground)
{
    QWidget parent;
    auto* text = new CSummaryText(RedParent(parent));
    text->setGeometry(0, 0, 300, 120);
    QFont big = text->font();
    big.setPixelSize(40);
    text->setFont(big);
    text->setPlainText("MMMM");
    text->SetColor(0, 0, 200);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const QImage image = parent.grab().toImage();

    // Scans the top-left 200 by 60 pixels, where the 40-pixel "MMMM" starts. It uses thresholds
    // rather than an exact RGB(0,0,200), since drawn glyph pixels need not match it exactly.
    bool blueInk = false;
    for (int y = 0; y < 60 && !blueInk; ++y) {
        for (int x = 0; x < 200 && !blueInk; ++x) {
            const QColor c = image.pixelColor(x, y);
            blueInk = c.red() < 40 && c.green() < 40 && c.blue() > 150;
        }
    }
    EXPECT_TRUE(blueInk) << "no text in RGB(0,0,200)";
    // (290, 110) lies inside the 300 by 120 widget but away from the text. Red there means the
    // widget left its background unpainted.
    EXPECT_TRUE(IsRed(image.pixelColor(290, 110))) << "background painted over";
    // One 40-pixel line fits in 120 pixels, so no scroll bar is expected.
    EXPECT_FALSE(text->verticalScrollBar()->isVisible());
}
