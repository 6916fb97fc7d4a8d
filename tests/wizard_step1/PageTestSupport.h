// What the tests of the step pages share: a working directory of their own, scripted message
// boxes and file dialogs, real stores and a record, a window for the page, the log's lines,
// a check that a link lies over blank room of its text, and screenshots.
#pragma once

#include "core/AppLog.h"
#include "core/AppStore.h"
#include "core/RequestData.h"
#include "core/SslStore.h"
#include "platform/Files.h"
#include "support/FakeUi.h"
#include "support/LogSupport.h"
#include "support/TempDir.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QWidget>
#include <string>

namespace vantrel_test {

class PageTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        PrepareLog();
        // The stores bind their files to the working directory when they are made.
        m_ssl = std::make_unique<CSslStore>();
        m_app = std::make_unique<CAppStore>();
        ASSERT_NE(m_ssl->CreateDefaultFile(), nullptr);
        m_app->SetFileName("AppStore.txt");
        ASSERT_NE(m_app->CreateDefaultFile(), nullptr);
        WriteBytes("AppLog.txt", ""); // the page's lines only
        m_frame = std::make_unique<QWidget>();
        m_frame->resize(640, 400);
    }

    void TearDown() override
    {
        m_frame.reset();
        m_app.reset();
        m_ssl.reset();
        TempDirTest::TearDown();
    }

    // Creates the page as the frame does: a hidden child, then shown in its place.
    template <class Page> Page* CreatePage(CConfigObject* section = nullptr)
    {
        auto* page = new Page(&m_record, m_ssl.get(), m_app.get(), section);
        page->Create(m_frame.get());
        return page;
    }

    void ShowFrame(QWidget* page)
    {
        m_frame->show();
        page->show();
        m_frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    }

    // Next as the frame does it on steps 1 to 3.
    template <class Page> bool Next(Page* page)
    {
        if (page->ValidatePage() != 1)
            return false;
        page->OnLeavePage();
        return true;
    }

    // The one message shown since the last Clear: its text, and its caption and style where
    // they are given. Call it under ASSERT_NO_FATAL_FAILURE to stop when there is not one.
    void ExpectOneMessage(const std::string& text,
                          const std::optional<std::string>& caption = std::nullopt,
                          std::optional<unsigned> style = std::nullopt) const
    {
        ASSERT_EQ(m_ui.Messages().size(), 1u);
        const FakeUi::Message& message = m_ui.Messages()[0];
        EXPECT_EQ(message.text, text);
        if (caption) {
            EXPECT_EQ(message.caption, *caption);
        }
        if (style) {
            EXPECT_EQ(message.style, *style);
        }
    }

    static std::string Cwd() { return platform::GetCurrentDir().value_or("(unknown)"); }

    // Saves a picture of the widget into VANTREL_SCREENSHOT_DIR, or "screenshots" beside the
    // test program, checks that it shows the controls (see ExpectPictureShows) and returns the
    // file's path.
    static std::string Screenshot(QWidget* widget, const std::string& name,
                                  std::initializer_list<int> controlIds)
    {
        const std::string path = PicturePath(
            QCoreApplication::applicationDirPath().toStdString() + "/screenshots", name);
        EXPECT_TRUE(GrabToPng(widget, path));
        ExpectPictureShows(widget, path, controlIds);
        return path;
    }

    FakeUi m_ui;
    std::unique_ptr<CSslStore> m_ssl;
    std::unique_ptr<CAppStore> m_app;
    CRequestData m_record;
    std::unique_ptr<QWidget> m_frame;
};

// Types the text key by key, also characters that have no key of their own here.
inline void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.unicode() < 0x80 ? QChar(c).toUpper().unicode() : 0,
                        Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }
}

// True when the link is shown inside the text's window and every point along its middle lies
// over a blank, an empty line or the room after the text: it hides none of the text.
inline bool LinkLiesOverBlankRoom(QPlainTextEdit* text, QWidget* link)
{
    if (link->isHidden() || link->width() < 10)
        return false;
    const QRect area(text->viewport()->mapFromGlobal(link->mapToGlobal(QPoint(0, 0))),
                     link->size());
    if (!text->viewport()->rect().contains(area))
        return false;
    const auto blankRoom = [](QChar c) {
        return c == QLatin1Char(' ') || c == QChar::ParagraphSeparator || c.isNull();
    };
    QTextDocument* document = text->document();
    for (int x = area.left() + 2; x < area.right() - 1; x += 3) {
        const int position = text->cursorForPosition(QPoint(x, area.center().y())).position();
        if (!blankRoom(document->characterAt(position)))
            return false;
        if (position > 0 && !blankRoom(document->characterAt(position - 1)))
            return false;
    }
    return true;
}

} // namespace vantrel_test
