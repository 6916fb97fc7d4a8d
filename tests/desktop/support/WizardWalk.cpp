#include "desktop/support/WizardWalk.h"

#include "desktop/support/XInput.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QPoint>
#include <QScreen>
#include <QWidget>

namespace vantrel_desktop {

bool WizardWalkTest::TypeInto(int controlId, const QString& text)
{
    EXPECT_TRUE(WaitForFocus(controlId)) << "no focus on " << controlId;
    return Type(text) && WaitForText(controlId, text.toStdString());
}

bool WizardWalkTest::KeysToFocus(const QString& keys, int controlId)
{
    const bool focused = Keys(keys) && WaitForFocus(controlId);
    EXPECT_TRUE(focused) << keys.toStdString() << " gave no focus to " << controlId << " but to "
                         << FocusName().toStdString();
    return focused;
}

bool WizardWalkTest::AnswerMessage(const QString& keys)
{
    const bool up = WaitForModal("QMessageBox");
    EXPECT_TRUE(up) << "no message box";
    return up && Keys(keys);
}

bool WizardWalkTest::OutputFileThenNext(const QString& name)
{
    if (!WaitForStep(1) || !TypeInto(OUTPUT_FILE, name))
        return false;
    return Keys(QStringLiteral("alt+n")) && WaitForStep(2);
}

bool WizardWalkTest::NewKeyThenNext(const QString& keyFile)
{
    // The checked one of the radio pair is the first control.
    if (!WaitForFocus(ACS_YES) || !KeysToFocus(QStringLiteral("Right"), ACS_NO))
        return false;
    EXPECT_TRUE(IsChecked(ACS_NO));
    if (!KeysToFocus(QStringLiteral("Tab"), KEY_FILE) || !TypeInto(KEY_FILE, keyFile))
        return false;
    // Past "...", the password; the verify field shows for a new key.
    if (!KeysToFocus(QStringLiteral("Tab Tab"), KEY_PASSWORD) || !Type(kPassPhrase) ||
        !KeysToFocus(QStringLiteral("Tab"), KEY_VERIFY) || !Type(kPassPhrase))
        return false;
    return Keys(QStringLiteral("alt+n")) && WaitForStep(3);
}

bool WizardWalkTest::ChooseCountry(const std::string& country)
{
    // A closed list selects the item that the letters typed in a row begin.
    return WaitForFocus(COUNTRY) && Type(QString::fromStdString(country)) &&
           WaitForText(COUNTRY, country);
}

bool WizardWalkTest::OneImeiAndCapabilities()
{
    // Enter presses the focused "..." and opens the editor, whose OK has the focus.
    if (!WaitForFocus(EDIT_IMEIS) || !Keys(QStringLiteral("Return")) ||
        !WaitForModal("CImeiEditorDlg") || !WaitForFocus(EDITOR_OK))
        return false;
    if (!KeysToFocus(QStringLiteral("Tab Tab"), IMEI_ENTRY) || !TypeInto(IMEI_ENTRY, kImei))
        return false;
    // Enter in the entry field adds the IMEI. The one IMEI allowed without an ACS Publisher
    // ID disables the field, and the focus moves on to OK, which Enter presses.
    if (!Keys(QStringLiteral("Return")) || !WaitForText(IMEI_ADDED, "Added [1]"))
        return false;
    EXPECT_TRUE(WaitForFocus(EDITOR_OK)) << FocusName().toStdString();
    if (!Keys(QStringLiteral("Return")) || !WaitForNoModal())
        return false;
    EXPECT_TRUE(WaitForFocus(EDIT_IMEIS)) << FocusName().toStdString();
    EXPECT_EQ(Text(IMEIS), kImei);
    // The available list comes preselected; Add takes them all.
    if (!KeysToFocus(QStringLiteral("Tab"), CAP_AVAILABLE) ||
        !KeysToFocus(QStringLiteral("Tab"), CAP_ADD) || !Keys(QStringLiteral("Return")))
        return false;
    const bool added = WaitUntil([] {
        const std::string counter = Text(CAP_COUNTER);
        return !counter.empty() && counter.rfind("[0]", 0) != 0;
    });
    EXPECT_TRUE(added) << Text(CAP_COUNTER);
    return added;
}

bool WizardWalkTest::ExitWithKeys()
{
    const QString exitKey =
        Text(FRAME_EXIT) == "&Close" ? QStringLiteral("alt+c") : QStringLiteral("alt+x");
    if (!Keys(exitKey) || !WaitForModal("QMessageBox"))
        return false;
    EXPECT_EQ(ModalTitle(), "Confirm");
    // Yes is the default button.
    return Keys(QStringLiteral("Return")) && WaitUntil([] { return ProgramEnded(); });
}

bool WizardWalkTest::PointerAwayFromTheProgram()
{
    const QPoint corner = OnGui([] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? screen->geometry().bottomRight() : QPoint();
    });
    const bool covered = OnGui([corner] { return QApplication::topLevelAt(corner) != nullptr; });
    EXPECT_FALSE(covered) << "a window of the program covers the screen's corner";
    return !corner.isNull() && !covered &&
           XDoTool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                    QString::number(corner.x()), QString::number(corner.y())});
}

void WizardWalkTest::SetClipboard(const QString& text)
{
    OnGui([text] { QGuiApplication::clipboard()->setText(text); });
}

} // namespace vantrel_desktop
