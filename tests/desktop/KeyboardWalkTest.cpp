// The five pages with the keyboard alone, on a real X server with a window manager and without
// one, the pointer resting outside the program: every page takes the first typed key in its
// first input control, Tab moves between fields, mnemonics and Enter on focused buttons do the
// rest, the keys reach the program again after each message box and the IMEI editor, and the
// request that comes out passes openssl.
#include "desktop/support/WizardWalk.h"
#include "desktop/support/XInput.h"
#include "support/LogSupport.h"
#include "wizard_step5/Step5Support.h"

#include <gtest/gtest.h>

namespace vantrel_desktop {
namespace {

class KeyboardWalkAnyDesktop : public WizardWalkTest {};

TEST_F(KeyboardWalkAnyDesktop, FivePagesToAVerifiedRequest)
{
    RunProgram([this] {
        ASSERT_TRUE(WaitForStep(1));
        ASSERT_TRUE(PointerAwayFromTheProgram());
        // Step 1: Next on the empty field shows an error box; once Enter has closed it, the
        // first key lands in the output file field.
        ASSERT_TRUE(WaitForFocus(OUTPUT_FILE));
        ASSERT_TRUE(Keys("alt+n"));
        ASSERT_TRUE(WaitForModal("QMessageBox"));
        EXPECT_EQ(ModalTitle(), "Error");
        EXPECT_EQ(ModalText(), "Select an output file.");
        ASSERT_TRUE(Keys("Return"));
        ASSERT_TRUE(WaitForStep(1));
        ASSERT_TRUE(WaitForFocus(OUTPUT_FILE));
        ASSERT_TRUE(Type("o"));
        ASSERT_TRUE(WaitForText(OUTPUT_FILE, "o"));
        ASSERT_TRUE(Type("ut/request"));
        ASSERT_TRUE(WaitForText(OUTPUT_FILE, "out/request"));
        ASSERT_TRUE(Keys("alt+n"));
        ASSERT_TRUE(WaitForStep(2));

        // Step 2: the first key moves the ACS answer to No.
        ASSERT_TRUE(NewKeyThenNext("dev"));

        // Step 3: the first keys choose the country.
        ASSERT_TRUE(ChooseCountry("GERMANY"));
        for (const auto& [field, text] : {std::pair{CITY, "Munich"},
                                          {STATE, "Bavaria"},
                                          {COMPANY, "Acme"},
                                          {DIVISION, "Phones"},
                                          {COMMON_NAME, "acme.example"}}) {
            ASSERT_TRUE(KeysToFocus("Tab", field));
            ASSERT_TRUE(TypeInto(field, text));
        }
        ASSERT_TRUE(Keys("alt+n"));
        ASSERT_TRUE(WaitForStep(4));

        // Step 4: the first key, Enter, presses "..."; the rest in the IMEI editor, and back on
        // the page with Tab.
        ASSERT_TRUE(OneImeiAndCapabilities());
        ASSERT_TRUE(Keys("alt+n"));
        ASSERT_TRUE(WaitForStep(5));

        // Step 5: the first key ticks "View Certificate Request File".
        ASSERT_TRUE(WaitForFocus(VIEW_CSR));
        ASSERT_TRUE(Keys("space"));
        ASSERT_TRUE(WaitUntil([] { return IsChecked(VIEW_CSR); }));
        ASSERT_TRUE(Keys("alt+f"));
        ASSERT_TRUE(WaitForModal("QMessageBox"));
        EXPECT_EQ(ModalTitle(), "Success!");
        ASSERT_TRUE(Keys("Return"));
        ASSERT_TRUE(WaitUntil([] { return Step() == 6; }));

        // The frame's Close mnemonic reaches it after the Success box.
        ASSERT_TRUE(ExitWithKeys());
    });

    const std::string verified = step5_test::VerifyRequest(Path("out/request.csr"));
    EXPECT_NE(verified.find("verify OK"), std::string::npos) << verified;
    for (const char* part :
         {"C = DE", "ST = Bavaria", "L = Munich", "O = Acme", "OU = Phones", "CN = acme.example"})
        EXPECT_NE(verified.find(part), std::string::npos) << part << "\n" << verified;
    EXPECT_TRUE(step5_test::KeyOpensWith(Path("dev.key"), kPassPhrase));
    const auto log = vantrel_test::LogTexts();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Vantrel App being closed..!");
    EXPECT_TRUE(step5_test::Contains(log, "Certficate Creation Successful"));
}

} // namespace
} // namespace vantrel_desktop
