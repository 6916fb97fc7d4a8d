// The result area on a real X server, after Finish with "View Certificate Request File"
// ticked: the keys of a read-only text reach it. Ctrl+End and Ctrl+Home go to the end and the
// start of the printed request, cursor and view; Ctrl+A hands the selection, and Ctrl+C the
// clipboard, the contents file's text.
#include "desktop/support/WizardWalk.h"
#include "desktop/support/XInput.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <string>

namespace vantrel_desktop {
namespace {

class ResultAreaAnyDesktop : public WizardWalkTest {
protected:
    // On the GUI thread: whether the area's cursor is at the start (or the end) of its text,
    // nothing selected, with the view scrolled there.
    static bool CursorAndViewAt(bool end)
    {
        const auto* area = qobject_cast<QPlainTextEdit*>(Control(RESULT));
        if (area == nullptr)
            return false;
        const QTextCursor cursor = area->textCursor();
        const QScrollBar* bar = area->verticalScrollBar();
        return !cursor.hasSelection() && (end ? cursor.atEnd() : cursor.atStart()) &&
               bar->value() == (end ? bar->maximum() : bar->minimum());
    }

    // Steps 1 to 4 with a new key and one IMEI, then Finish with the view ticked.
    bool FinishWithTheRequestShown()
    {
        if (!OutputFileThenNext("out/request") || !NewKeyThenNext("dev") ||
            !ChooseCountry("GERMANY") || !KeysToFocus("Tab", CITY) || !TypeInto(CITY, "Munich") ||
            !KeysToFocus("Tab", STATE) || !TypeInto(STATE, "Bavaria") ||
            !KeysToFocus("Tab", COMPANY) || !TypeInto(COMPANY, "Acme") ||
            !KeysToFocus("Tab", DIVISION) || !TypeInto(DIVISION, "Phones") ||
            !KeysToFocus("Tab", COMMON_NAME) || !TypeInto(COMMON_NAME, "acme.example") ||
            !Keys("alt+n") || !WaitForStep(4) || !OneImeiAndCapabilities() || !Keys("alt+n") ||
            !WaitForStep(5) || !WaitForFocus(VIEW_CSR) || !Keys("space") ||
            !WaitUntil([] { return IsChecked(VIEW_CSR); }) || !Keys("alt+f"))
            return false;
        return AnswerMessage("Return") && WaitUntil([] { return Step() == 6; });
    }
};

TEST_F(ResultAreaAnyDesktop, CtrlEndHomeSelectAllAndCopyInThePrintedRequest)
{
    std::string printed;
    RunProgram([&] {
        ASSERT_TRUE(FinishWithTheRequestShown());
        // The file as read in text mode: LF line ends.
        for (const char c : ReadBytes(Dir() / "out" / "CsrContents.txt")) {
            if (c != '\r')
                printed += c;
        }
        ASSERT_GT(printed.size(), 1000u);
        ASSERT_TRUE(KeysToFocus("Tab", RESULT));

        ASSERT_TRUE(Keys("ctrl+End"));
        EXPECT_TRUE(WaitUntil([] { return CursorAndViewAt(true); }));
        ASSERT_TRUE(Keys("ctrl+Home"));
        EXPECT_TRUE(WaitUntil([] { return CursorAndViewAt(false); }));

        const QString text = QString::fromStdString(printed);
        ASSERT_TRUE(Keys("ctrl+a"));
        EXPECT_TRUE(WaitUntil([] {
            return qobject_cast<QPlainTextEdit*>(Control(RESULT))->textCursor().hasSelection();
        }));
        if (OnGui([] { return QGuiApplication::clipboard()->supportsSelection(); })) {
            EXPECT_TRUE(WaitUntil([&text] {
                return QGuiApplication::clipboard()->text(QClipboard::Selection) == text;
            }));
        }
        SetClipboard("");
        ASSERT_TRUE(Keys("ctrl+c"));
        EXPECT_TRUE(WaitUntil([&text] { return QGuiApplication::clipboard()->text() == text; }));
        ASSERT_TRUE(ExitWithKeys());
    });
}

} // namespace
} // namespace vantrel_desktop
