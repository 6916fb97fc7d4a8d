// The program's dialogs on a real X server, with and without a window manager (suites named
// *AnyDesktop run both ways): Enter presses the focused push button of a page, a question
// without a caption has a blank title, the file dialog gives back a new name with the
// extension of its filter, and after each dialog the keys reach the frame again.
#include "desktop/support/WizardWalk.h"
#include "desktop/support/XInput.h"

#include <gtest/gtest.h>
#include <QDir>

namespace vantrel_desktop {
namespace {

class DialogsAnyDesktop : public WizardWalkTest {};

TEST_F(DialogsAnyDesktop, FirstKeyInTheFileFieldAndEnterOnItsBrowseButton)
{
    RunProgram([this] {
        ASSERT_TRUE(WaitForStep(1));
        ASSERT_TRUE(PointerAwayFromTheProgram());
        ASSERT_TRUE(TypeInto(OUTPUT_FILE, "x"));
        // Enter on the focused "..." opens the real file dialog; a new name typed there gets
        // the extension of the filter's pattern.
        ASSERT_TRUE(KeysToFocus("Tab", BROWSE_OUTPUT));
        ASSERT_TRUE(Keys("Return"));
        ASSERT_TRUE(WaitForModal("QFileDialog"));
        ASSERT_TRUE(Type("named"));
        ASSERT_TRUE(Keys("Return"));
        ASSERT_TRUE(WaitForNoModal());
        EXPECT_TRUE(WaitForText(OUTPUT_FILE, Path("named.csr"))) << Text(OUTPUT_FILE);
        // The keyboard is back on "...".
        ASSERT_TRUE(WaitForFocus(BROWSE_OUTPUT));
        ASSERT_TRUE(ExitWithKeys());
    });
}

TEST_F(DialogsAnyDesktop, AQuestionWithoutCaptionHasABlankTitle)
{
    RunProgram([this] {
        ASSERT_TRUE(WaitForStep(1));
        ASSERT_TRUE(PointerAwayFromTheProgram());
        ASSERT_TRUE(OutputFileThenNext("request"));
        ASSERT_TRUE(NewKeyThenNext("dev"));
        ASSERT_TRUE(ChooseCountry("GERMANY"));
        // Enter on the focused Clear All asks its question.
        ASSERT_TRUE(KeysToFocus("Tab Tab Tab Tab Tab Tab", PERSONAL_CLEAR_ALL));
        ASSERT_TRUE(Keys("Return"));
        ASSERT_TRUE(WaitForModal("QMessageBox"));
        EXPECT_EQ(ModalText(), "Are you sure you want to clear all details?");
        EXPECT_EQ(ModalTitle(), " ");
        // What the X server holds, and so what a window manager shows.
        EXPECT_EQ(ModalXTitle(), " ");
        // No is the default button.
        ASSERT_TRUE(Keys("Return"));
        ASSERT_TRUE(WaitForNoModal());
        EXPECT_EQ(Text(COUNTRY), "GERMANY");
        // The keyboard is back on Clear All: Shift+Tab goes on from there.
        ASSERT_TRUE(WaitForFocus(PERSONAL_CLEAR_ALL));
        ASSERT_TRUE(KeysToFocus("shift+Tab", COMMON_NAME));
        ASSERT_TRUE(ExitWithKeys());
    });
}

} // namespace
} // namespace vantrel_desktop
