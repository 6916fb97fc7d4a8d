// The real file dialogs, driven with the keyboard on a real X server with a window manager:
// an ACS Publisher ID certificate and an IMEI file whose names have no dot are picked and used
// as they are, and the IMEI export asks for its file in a save dialog.
#include "desktop/support/WizardWalk.h"
#include "desktop/support/XInput.h"
#include "wizard_step5/Step5Support.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>

namespace vantrel_desktop {
namespace {

constexpr const char* kAcsPassPhrase = "Acs-Desk-Phrase-7";
constexpr const char* kSecondImei = "356938035643809";

class FileDialogs : public WizardWalkTest {
protected:
    // In the file dialog that is up: the name typed over what its name field offers, then Enter.
    static bool ChooseInFileDialog(const QString& name)
    {
        if (!WaitForModal("QFileDialog"))
            return false;
        return Keys("ctrl+a") && Type(name) && Keys("Return");
    }

    static QFileDialog::AcceptMode FileDialogMode()
    {
        return OnGui([] {
            const auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return dialog != nullptr ? dialog->acceptMode() : QFileDialog::AcceptOpen;
        });
    }
};

TEST_F(FileDialogs, NamesWithoutADotAreUsedAsPickedAndTheExportSaves)
{
    step5_test::WriteAcsIdentity(Path("mycert"), Path("acs.key"), kAcsPassPhrase);
    WriteBytes(Path("imeis"), std::string(kImei) + "\n" + kSecondImei + "\n");

    RunProgram([this] {
        ASSERT_TRUE(OutputFileThenNext("out/request"));

        // Step 2 with an ACS Publisher ID: the certificate through the browse dialog.
        ASSERT_TRUE(WaitForFocus(ACS_YES));
        ASSERT_TRUE(KeysToFocus("Tab Tab", BROWSE_CERT));
        ASSERT_TRUE(Keys("Return"));
        EXPECT_TRUE(WaitForModal("QFileDialog"));
        EXPECT_EQ(FileDialogMode(), QFileDialog::AcceptOpen);
        ASSERT_TRUE(ChooseInFileDialog("mycert"));
        ASSERT_TRUE(WaitForNoModal());
        ASSERT_TRUE(WaitForText(ACS_CERT, Path("mycert")));
        ASSERT_TRUE(KeysToFocus("Tab", ACS_KEY));
        ASSERT_TRUE(TypeInto(ACS_KEY, "acs.key"));
        // Past "...", the "No password" box: unticked, it lets the password in.
        ASSERT_TRUE(KeysToFocus("Tab Tab", ACS_NO_PASSWORD));
        ASSERT_TRUE(Keys("space"));
        ASSERT_TRUE(KeysToFocus("shift+Tab", ACS_PASSWORD));
        ASSERT_TRUE(Type(kAcsPassPhrase));
        ASSERT_TRUE(Keys("alt+n"));

        // Step 3 comes from the certificate.
        ASSERT_TRUE(WaitForStep(3));
        EXPECT_EQ(Text(COMPANY), "Acme Publishing");
        ASSERT_TRUE(Keys("alt+n"));
        ASSERT_TRUE(WaitForStep(4));

        // The IMEI editor: Import, a file without a dot.
        ASSERT_TRUE(WaitForFocus(EDIT_IMEIS));
        ASSERT_TRUE(Keys("Return"));
        ASSERT_TRUE(WaitForModal("CImeiEditorDlg"));
        ASSERT_TRUE(KeysToFocus("Tab Tab Tab", IMEI_IMPORT));
        ASSERT_TRUE(Keys("Return"));
        ASSERT_TRUE(ChooseInFileDialog("imeis"));
        ASSERT_TRUE(WaitForModal("QMessageBox"));
        EXPECT_EQ(ModalTitle(), "Success!");
        EXPECT_NE(ModalText().indexOf("Added         [2]"), -1) << ModalText().toStdString();
        ASSERT_TRUE(Keys("Return"));
        ASSERT_TRUE(WaitForText(IMEI_ADDED, "Added [2]"));

        // Export: a save dialog; the new name gets the filter's extension.
        ASSERT_TRUE(KeysToFocus("Tab", IMEI_EXPORT));
        ASSERT_TRUE(Keys("Return"));
        ASSERT_TRUE(WaitForModal("QFileDialog"));
        EXPECT_EQ(FileDialogMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(ModalXTitle(), "Save As");
        ASSERT_TRUE(ChooseInFileDialog("exported"));
        ASSERT_TRUE(WaitForModal("QMessageBox"));
        EXPECT_EQ(ModalText(), "IMEI export file created. Would like like to view the file?");
        ASSERT_TRUE(Keys("Escape")); // No: nothing is opened
        ASSERT_TRUE(WaitForModal("CImeiEditorDlg"));
        ASSERT_TRUE(Keys("alt+o"));
        ASSERT_TRUE(WaitForNoModal());
        EXPECT_EQ(Text(IMEIS), std::string(kSecondImei) + "," + kImei);

        ASSERT_TRUE(KeysToFocus("Tab", CAP_AVAILABLE));
        ASSERT_TRUE(KeysToFocus("Tab", CAP_ADD));
        ASSERT_TRUE(Keys("Return"));
        ASSERT_TRUE(Keys("alt+n"));
        ASSERT_TRUE(WaitForStep(5));
        ASSERT_TRUE(Keys("alt+f"));
        ASSERT_TRUE(AnswerMessage("Return"));
        ASSERT_TRUE(WaitUntil([] { return Step() == 6; }));
        ASSERT_TRUE(ExitWithKeys());
    });

    EXPECT_EQ(ReadBytes(Path("exported.txt")), std::string("# Exported IMEI Count : 2\r\n\r\n") +
                                                   kSecondImei + "\r\n" + kImei + "\r\n");
    const std::string request = ReadBytes(Path("out/request.csr"));
    EXPECT_NE(request.find("-----BEGIN CERTIFICATE-----"), std::string::npos);
    const std::string verified = step5_test::VerifyRequest(Path("out/request.csr"));
    EXPECT_NE(verified.find("verify OK"), std::string::npos) << verified;
    EXPECT_NE(verified.find("O = Acme Publishing"), std::string::npos) << verified;
}

} // namespace
} // namespace vantrel_desktop
