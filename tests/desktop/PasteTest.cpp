// Pasting into single-line fields on a real X server: the clipboard comes in with Ctrl+V; a
// field keeps the first line of what it gets, and Step 3's Next refuses a subject text that is
// not printable ASCII, naming the field and putting the focus back on it.
#include "desktop/support/WizardWalk.h"
#include "desktop/support/XInput.h"

#include <gtest/gtest.h>
#include <string>

namespace vantrel_desktop {
namespace {

class Paste : public WizardWalkTest {
protected:
    // Pastes `text` with Ctrl+V into `field` (which has the focus), types `typed` after it and
    // waits until the field reads `expected`: the typing shows that the paste has been handled.
    static bool PasteThenType(int field, const QString& text, const QString& typed,
                              const std::string& expected)
    {
        if (!WaitForFocus(field))
            return false;
        SetClipboard(text);
        const bool done =
            Keys("ctrl+v") && (typed.isEmpty() || Type(typed)) && WaitForText(field, expected);
        EXPECT_TRUE(done) << field << " reads \"" << Text(field) << "\"";
        return done;
    }
};

TEST_F(Paste, SingleLineFieldsKeepTheFirstLineAndNextRefusesNonAsciiText)
{
    RunProgram([this] {
        // Step 1: a second line never becomes part of the file name.
        ASSERT_TRUE(WaitForStep(1));
        ASSERT_TRUE(PasteThenType(OUTPUT_FILE, "out/request\nrm -rf /", "", "out/request"));
        ASSERT_TRUE(Keys("alt+n"));
        ASSERT_TRUE(WaitForStep(2));
        ASSERT_TRUE(NewKeyThenNext("dev"));

        ASSERT_TRUE(ChooseCountry("GERMANY"));
        ASSERT_TRUE(KeysToFocus("Tab", CITY));
        // A paste that begins with a line break brings nothing.
        ASSERT_TRUE(PasteThenType(CITY, "\nCN=evil", "Munich", "Munich"));
        ASSERT_TRUE(KeysToFocus("Tab", STATE));
        ASSERT_TRUE(PasteThenType(STATE, "Bavaria\r\nL=Elsewhere", "", "Bavaria"));
        ASSERT_TRUE(KeysToFocus("Tab", COMPANY));
        ASSERT_TRUE(PasteThenType(COMPANY, "Acme GmbH\nMain Street 1", "", "Acme GmbH"));
        // Pasted text is not filtered: the 8-bit text arrives, and Next refuses it.
        ASSERT_TRUE(KeysToFocus("Tab", DIVISION));
        ASSERT_TRUE(PasteThenType(DIVISION, "\u00d6y", "", "\xC3\x96y"));
        ASSERT_TRUE(KeysToFocus("Tab", COMMON_NAME));
        ASSERT_TRUE(Keys("alt+n"));
        ASSERT_TRUE(WaitForModal("QMessageBox"));
        EXPECT_EQ(ModalTitle(), "Error");
        EXPECT_EQ(ModalText(), "Error when checking the Division field: only printable ASCII "
                               "characters can be used.");
        ASSERT_TRUE(Keys("Return"));
        ASSERT_TRUE(WaitForFocus(DIVISION));
        EXPECT_EQ(Step(), 3);
        // Select all and type over it.
        ASSERT_TRUE(Keys("ctrl+a"));
        ASSERT_TRUE(Type("Phones"));
        ASSERT_TRUE(WaitForText(DIVISION, "Phones"));
        ASSERT_TRUE(Keys("alt+n"));
        ASSERT_TRUE(WaitForStep(4));

        // Entering Step 5 saves the settings file.
        ASSERT_TRUE(OneImeiAndCapabilities());
        ASSERT_TRUE(Keys("alt+n"));
        ASSERT_TRUE(WaitForStep(5));
        ASSERT_TRUE(ExitWithKeys());
    });

    const std::string settings = ReadBytes("SSLStoreDefault.txt");
    for (const char* line :
         {"\r\nL=Munich\r\n", "\r\nST=Bavaria\r\n", "\r\nO=Acme GmbH\r\n", "\r\nOU=Phones\r\n"})
        EXPECT_NE(settings.find(line), std::string::npos) << line << "\n" << settings;
    for (const char* stray : {"Main Street", "evil", "Elsewhere", "rm -rf"})
        EXPECT_EQ(settings.find(stray), std::string::npos) << stray << "\n" << settings;
    EXPECT_TRUE(std::filesystem::exists(Path("out/request.cnf")));
}

} // namespace
} // namespace vantrel_desktop
