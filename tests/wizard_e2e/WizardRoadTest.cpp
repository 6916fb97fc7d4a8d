// The whole wizard as a person uses it: the real frame and pages in an empty folder, typed
// into and clicked through Steps 1 to 5, with the request checked by openssl.
#include "wizard_step5/Step5Support.h"

#include "core/AppLog.h"
#include "core/RequestData.h"
#include "core/SettingsNames.h"
#include "resources/StringTable.h"
#include "wizard/base/ComboBox.h"
#include "wizard/base/DialogPage.h"
#include "wizard/base/ListBox.h"
#include "wizard/pages/CertExtensionDlg.h"
#include "wizard/pages/ImeiEditorDlg.h"
#include "wizard/VantrelDlg.h"

#include <filesystem>
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using step5_test::Contains;
using vantrel_test::FakeUi;
using vantrel_test::LogTexts;

// The pass phrases are checked later to appear in no file of the test folder, so each must be text
// the wizard would never write for another reason.
constexpr const char* kPassPhrase = "Road-Phrase-42";
constexpr const char* kAcsPassPhrase = "Acs-Road-Phrase-9";
constexpr const char* kImei = "123456789012345";
constexpr const char* kImeiKey = oids::kImeiList;
constexpr const char* kCapsKey = oids::kCapabilities;

// Control ids of the pages, as a person finds them.
enum : int {
    // Ids are looked up through Page(step), so one number can name different controls on different
    // pages: 1033 is COUNTRY on Step 3 and CAP_ADD on Step 4, and 1034 is OUTPUT_FILE on Step 1
    // and CAP_REMOVE on Step 4.
    OUTPUT_FILE = 1034,
    ACS_YES = 1065,
    ACS_NO = 1066,
    KEY_FILE = 1021,
    KEY_PASSWORD = 1019,
    KEY_VERIFY = 1079,
    ACS_CERT = 1022,
    ACS_KEY = 1020,
    ACS_PASSWORD = 1023,
    ACS_NO_PASSWORD = 1092,
    COUNTRY = 1033,
    CITY = 1030,
    STATE = 1029,
    COMPANY = 1015,
    DIVISION = 1016,
    COMMON_NAME = 1017,
    EDIT_IMEIS = 1080,
    CAP_ADD = 1033,
    CAP_REMOVE = 1034,
    CAP_SELECTED = 1036,
    VIEW_CSR = 1004,
    RESULT = 1061,
};

// Each test gets a fresh frame, shown and active, in its own temporary folder, and is driven only
// through key and mouse events. The FakeUi member records the messages the wizard shows; tests
// read them with Messages() and empty them with Clear().
class WizardRoadTest : public vantrel_test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The IMEI list is global, so it is emptied before and after each test; otherwise IMEIs
        // from one test would reach the next test's request.
        theImeiList.clear();
        // Logging is kept whole and at full detail so that LogTexts() can find the wizard's log
        // lines after a run.
        CAppLog::GetInstance()->SetTruncate(false);
        CAppLog::GetInstance()->SetLevel(LOG_DBG_MAX);
        frame = std::make_unique<CVantrelDlg>();
        frame->CreateFrame();
        frame->show();
        frame->activateWindow();
        // Key clicks and mouse clicks reach focused widgets only in an active window, so every
        // later step depends on this wait succeeding.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    void TearDown() override
    {
        frame.reset();
        theImeiList.clear();
        TempDirTest::TearDown();
    }

    CDialogPage* Page(int step) const { return frame->GetPage(step); }

    void Type(int step, int id, const std::string& text)
    {
        // A null control means the id does not exist on that page, and the id is printed with the
        // failure.
        QWidget* control = Page(step)->GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        // Focus is set first so that the typed keys go to this control and not to whichever
        // control had focus before.
        control->setFocus();
        QTest::keyClicks(control, QString::fromStdString(text));
    }

    void Click(int step, int id)
    {
        // The cast yields null for a control that is not a button, which fails here rather than
        // sending a click to the wrong kind of widget.
        auto* button = qobject_cast<QAbstractButton*>(Page(step)->GetDlgItem(id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void Next()
    {
        QTest::mouseClick(frame->Item<QAbstractButton>(CVantrelDlg::IDC_NEXT), Qt::LeftButton);
    }

    // Returns the frame control's text with its mnemonic marker, such as "&Next" or "&Finish".
    std::string Button(int id) const { return frame->GetDlgItemText(id); }

    // Step 4's editor: the IMEIs typed in one by one, then OK.
    void EnterImeis(const std::vector<std::string>& imeis)
    {
        // The editor is modal, so the click below does not return until the editor closes. The
        // zero-delay timer is queued before that click and fires inside the editor's own event
        // loop, where the editor is the active modal widget. It types each IMEI, clicks Add after
        // each one, then clicks OK.
        QTimer::singleShot(0, [imeis] {
            auto* editor = qobject_cast<CImeiEditorDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            for (const std::string& imei : imeis) {
                QWidget* entry = editor->GetDlgItem(CImeiEditorDlg::IDC_IMEI_ENTRY);
                entry->setFocus();
                QTest::keyClicks(entry, QString::fromStdString(imei));
                QTest::mouseClick(editor->Item<QAbstractButton>(CImeiEditorDlg::IDC_IMEI_ADD),
                                  Qt::LeftButton);
            }
            QTest::mouseClick(editor->Item<QAbstractButton>(IDOK), Qt::LeftButton);
        });
        Click(4, EDIT_IMEIS);
    }

    // The subject typed on Step 3.
    void TypeSubject()
    {
        Type(3, COUNTRY, "FINLAND");
        Type(3, STATE, "Uusimaa");
        Type(3, CITY, "Espoo");
        Type(3, COMPANY, "Acme Oy");
        Type(3, DIVISION, "Devices");
        Type(3, COMMON_NAME, "Acme Developer");
    }

    // Step 4: every capability offered highlighted is added, then "Location" is removed.
    void ChooseCapabilities()
    {
        // Add moves the capabilities that are highlighted in the offered list, so with nothing
        // changed this takes the page's default highlighting.
        Click(4, CAP_ADD);
        auto* selected = Page(4)->Item<CListBox>(CAP_SELECTED);
        ASSERT_NE(selected, nullptr);
        int location = -1;
        for (int row = 0; row < selected->GetCount(); ++row) {
            if (selected->GetText(row) == "Location")
                location = row;
        }
        ASSERT_GE(location, 0);
        // The row is clicked at its on-screen centre, as a person would select it, and the
        // selection is checked before Remove so that Remove acts on "Location".
        const QRect place = selected->visualRect(selected->model()->index(location, 0));
        QTest::mouseClick(selected->viewport(), Qt::LeftButton, {}, place.center());
        ASSERT_EQ(selected->GetCurSel(), location);
        Click(4, CAP_REMOVE);
    }

    // Joins a file name to the test's temporary folder, for example "req" becomes the folder path
    // followed by "/req".
    std::string Path(const std::string& name) const { return (Dir() / name).string(); }

    FakeUi ui;
    std::unique_ptr<CVantrelDlg> frame;
};

// The basic set less "Location": bits 2, 4, 5, 7, 8, 12 to 16, 18, 19, first bit highest.
const char* const kBasicCapsLessLocation = "0309002D8FB00000000000";

TEST_F(WizardRoadTest, NewKeyThenASecondCycleThatReusesIt)
{
    // Step 1.
    Type(1, OUTPUT_FILE, "req");
    Next();
    ASSERT_EQ(frame->GetStep(), 2);
    // Step 2: no ACS Publisher ID, a new key.
    Click(2, ACS_NO);
    Type(2, KEY_FILE, "dev");
    Type(2, KEY_PASSWORD, kPassPhrase);
    Type(2, KEY_VERIFY, kPassPhrase);
    Next();
    // On failure this prints the text of the last message the wizard showed, which normally says
    // why the page refused to move on.
    ASSERT_EQ(frame->GetStep(), 3) << (ui.Messages().empty() ? "" : ui.Messages().back().text);
    // Step 3.
    TypeSubject();
    Next();
    ASSERT_EQ(frame->GetStep(), 4) << (ui.Messages().empty() ? "" : ui.Messages().back().text);
    // Step 4.
    EnterImeis({kImei});
    ChooseCapabilities();
    Next();
    ASSERT_EQ(frame->GetStep(), 5) << (ui.Messages().empty() ? "" : ui.Messages().back().text);
    EXPECT_EQ(Button(CVantrelDlg::IDC_NEXT), "&Finish");
    const std::string summary = Page(5)->GetDlgItemText(RESULT);
    EXPECT_NE(summary.find("Country: FINLAND\r\r\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("IMEI(s): 123456789012345\r\r\n"), std::string::npos);
    // Step 5: Finish, with the printed request shown.
    Click(5, VIEW_CSR);
    // Earlier messages are dropped so that the check below counts only what Finish shows: exactly
    // one message, with the caption "Success!".
    ui.Clear();
    Next();
    ASSERT_EQ(frame->GetStep(), 6) << Page(5)->GetDlgItemText(RESULT);
    EXPECT_EQ(Button(CVantrelDlg::IDC_NEXT), "&Start");
    EXPECT_EQ(Button(CVantrelDlg::IDC_EXIT), "&Close");
    EXPECT_FALSE(frame->IsWindowEnabled(CVantrelDlg::IDC_BACK));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].caption, "Success!");
    EXPECT_NE(Page(5)->GetDlgItemText(RESULT).find("Certificate Request:\r\r\n"),
              std::string::npos);

    // The request, as a peer reads it.
    const std::string csr = Path("req.csr");
    const std::string verify = step5_test::VerifyRequest(csr);
    EXPECT_NE(verify.find("verify OK"), std::string::npos) << verify;
    EXPECT_NE(verify.find("Subject: C = FI, ST = Uusimaa, L = Espoo, O = Acme Oy, OU = Devices, "
                          "CN = Acme Developer"),
              std::string::npos)
        << verify;
    EXPECT_NE(verify.find("Signature Algorithm: md5WithRSAEncryption"), std::string::npos);
    const std::string asn1 = step5_test::Asn1Parse(csr);
    EXPECT_EQ(step5_test::ExtensionValueHex(asn1, kImeiKey),
              "30110C0F313233343536373839303132333435")
        << asn1;
    EXPECT_EQ(step5_test::ExtensionValueHex(asn1, kCapsKey), kBasicCapsLessLocation) << asn1;

    // The configuration file: its three sections, CR LF, no pass phrase.
    std::string bits(64, '0');
    for (const int bit : {2, 4, 5, 7, 8, 12, 13, 14, 15, 16, 18, 19})
        bits[static_cast<std::size_t>(bit)] = '1';
    EXPECT_EQ(ReadBytes(Path("req.cnf")),
              "[req]\r\ndefault_bits=1024\r\ndistinguished_name=req_distinguished_name\r\n"
              "prompt=no\r\nreq_extensions=extend\r\n"
              "[req_distinguished_name]\r\nC=FI\r\nST=Uusimaa\r\nL=Espoo\r\nO=Acme Oy\r\n"
              "OU=Devices\r\nCN=Acme Developer\r\n"
              "[extend]\r\n1.2.826.0.1.1796587.1.1.1.1=DER::123456789012345\r\n"
              "1.2.826.0.1.1796587.1.1.1.6=DER::" +
                  bits + "\r\n");
    EXPECT_NE(ReadBytes(Path("CsrContents.txt")).find("Certificate Request:"), std::string::npos);

    // The key: owner-only, and it opens with its pass phrase only.
    const std::string key = Path("dev.key");
    struct stat info {};
    ASSERT_EQ(::stat(key.c_str(), &info), 0);
    // Only the permission bits are compared: 0600 lets the owner read and write and gives no
    // access to anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(step5_test::KeyOpensWith(key, kPassPhrase));
    EXPECT_FALSE(step5_test::KeyOpensWith(key, "not-the-phrase"));
    // The pass phrase must not be written to any file in the folder, including the request, the
    // configuration and the contents file.
    EXPECT_TRUE(step5_test::FilesHolding(Dir(), kPassPhrase).empty());
    // These bytes are kept so that the second cycle can be shown to reuse the key rather than
    // rewrite it.
    const std::string keyBytes = ReadBytes(key);

    // Start: a new cycle with the previous answers and an empty record.
    Next();
    ASSERT_EQ(frame->GetStep(), 1);
    EXPECT_EQ(Page(1)->GetDlgItemText(OUTPUT_FILE), "");
    EXPECT_EQ(Button(CVantrelDlg::IDC_NEXT), "&Next");
    EXPECT_EQ(Button(CVantrelDlg::IDC_EXIT), "&Close");
    const CRequestData* record = frame->GetRequestData();
    EXPECT_STREQ(record->GetCsrPath(), "");
    EXPECT_STREQ(record->GetKeyFile(), "");
    EXPECT_STREQ(record->GetKeyPassword(), "");
    // After the reset the record again reports an ACS Publisher ID, which is why the second cycle
    // clicks ACS_NO once more.
    EXPECT_TRUE(record->HasAcsPubId());

    Type(1, OUTPUT_FILE, "req2");
    Next();
    Click(2, ACS_NO);
    Type(2, KEY_FILE, "dev");
    // dev.key now exists, so Step 2 hides the verify field and asks for the pass phrase only once.
    EXPECT_FALSE(Page(2)->IsWindowVisible(KEY_VERIFY)); // an existing key asks no verify text
    Type(2, KEY_PASSWORD, kPassPhrase);
    Next();
    ASSERT_EQ(frame->GetStep(), 3);
    EXPECT_EQ(Page(3)->GetDlgItemText(STATE), "Uusimaa");
    EXPECT_EQ(Page(3)->GetDlgItemText(COMMON_NAME), "Acme Developer");
    EXPECT_EQ(Page(3)->Item<CComboBox>(COUNTRY)->GetWindowText(), "FINLAND");
    Next();
    ASSERT_EQ(frame->GetStep(), 4);
    // The IMEI entered in the first cycle is expected to show on Step 4 without being entered
    // again.
    EXPECT_EQ(Page(4)->GetDlgItemText(1018), kImei);
    Next();
    ASSERT_EQ(frame->GetStep(), 5) << (ui.Messages().empty() ? "" : ui.Messages().back().text);
    Next();
    ASSERT_EQ(frame->GetStep(), 6) << Page(5)->GetDlgItemText(RESULT);

    const std::string second = Path("req2.csr");
    EXPECT_NE(step5_test::VerifyRequest(second).find("verify OK"), std::string::npos);
    EXPECT_EQ(ReadBytes(key), keyBytes);
    // Equal public keys show that the second request was signed with the same key from the first
    // cycle.
    EXPECT_EQ(step5_test::RequestPublicKey(second), step5_test::RequestPublicKey(csr));
    EXPECT_EQ(step5_test::ExtensionValueHex(step5_test::Asn1Parse(second), kCapsKey),
              kBasicCapsLessLocation);
    EXPECT_TRUE(step5_test::FilesHolding(Dir(), kPassPhrase).empty());
    EXPECT_TRUE(Contains(LogTexts(), "Certficate Creation Successful"));
}

// Adds a walk through Steps 1 to 4 that signs with an ACS Publisher ID. The walk leaves the frame
// on Step 5, so each test decides itself whether to click Finish.
class AcsRoadTest : public WizardRoadTest {
protected:
    // Steps 1 to 4 with the ACS Publisher ID whose files are given.
    void WalkToFinish(const std::string& certPath, const std::string& keyPath)
    {
        Type(1, OUTPUT_FILE, "acsreq");
        Next();
        // ACS_YES is expected to be checked when Step 2 opens, so no click is needed to choose the
        // ACS path.
        ASSERT_TRUE(Page(2)->IsDlgButtonChecked(ACS_YES));
        Type(2, ACS_CERT, certPath);
        Type(2, ACS_KEY, keyPath);
        Click(2, ACS_NO_PASSWORD);
        Type(2, ACS_PASSWORD, kAcsPassPhrase);
        Next();
        ASSERT_EQ(frame->GetStep(), 3) << (ui.Messages().empty() ? "" : ui.Messages().back().text);
        // Filled from the certificate's subject.
        EXPECT_EQ(Page(3)->GetDlgItemText(COMPANY), "Acme Publishing");
        Next();
        ASSERT_EQ(frame->GetStep(), 4) << (ui.Messages().empty() ? "" : ui.Messages().back().text);
        // The second IMEI is given in the dashed form so that both forms end up in the request's
        // IMEI list.
        EnterImeis({kImei, "12345678-123456-1"});
        // Capabilities are added as highlighted, and none is removed.
        Click(4, CAP_ADD);
        Next();
        ASSERT_EQ(frame->GetStep(), 5) << (ui.Messages().empty() ? "" : ui.Messages().back().text);
    }
};

TEST_F(AcsRoadTest, SignedByThePublisherKeyWithItsCertificateAppended)
{
    step5_test::WriteAcsIdentity(Path("acs.cer"), Path("acs.key"), kAcsPassPhrase);
    WalkToFinish(Path("acs.cer"), Path("acs.key"));
    const std::string summary = Page(5)->GetDlgItemText(RESULT);
    EXPECT_NE(summary.find("Private Key File: " + Path("acs.key") + "\r\r\n"), std::string::npos)
        << summary;
    Next();
    ASSERT_EQ(frame->GetStep(), 6) << Page(5)->GetDlgItemText(RESULT);

    const std::string csr = Path("acsreq.csr");
    const std::string verify = step5_test::VerifyRequest(csr);
    EXPECT_NE(verify.find("verify OK"), std::string::npos) << verify;
    // The certificate's state is stored last (Step 3 moves "ST" to the end of the subject).
    EXPECT_NE(verify.find("Subject: C = FI, L = Espoo, O = Acme Publishing, OU = Devices, "
                          "CN = Acme Publisher, ST = Uusimaa"),
              std::string::npos)
        << verify;
    // The request carries the certificate's public key, which shows it was signed with the ACS key
    // and not with a newly made key.
    EXPECT_EQ(step5_test::RequestPublicKey(csr), step5_test::CertificatePublicKey(Path("acs.cer")));
    EXPECT_EQ(step5_test::ExtensionValueHex(step5_test::Asn1Parse(csr), kImeiKey),
              "30240C1131323334353637382D3132333435362D310C0F313233343536373839303132333435");

    // The request's block (LF) directly followed by the certificate's (CR LF).
    const std::string bytes = ReadBytes(csr);
    const std::string end = "-----END CERTIFICATE REQUEST-----\n";
    const std::size_t at = bytes.find(end);
    ASSERT_NE(at, std::string::npos);
    // No CR appears anywhere before the request's END line, so the request block itself uses LF
    // line endings only.
    EXPECT_EQ(bytes.substr(0, at).find('\r'), std::string::npos);
    std::string certificate;
    // Builds the expected tail by turning every LF of the certificate file into CR LF. For
    // example, "A\nB" becomes "A\r\nB". The rest of the file after the request block must equal
    // this exactly.
    for (const char c : ReadBytes(Path("acs.cer")))
        certificate += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(bytes.substr(at + end.size()), certificate);

    // No key of its own was made.
    for (const auto& entry : std::filesystem::directory_iterator(Dir()))
        EXPECT_TRUE(entry.path().extension() != ".key" || entry.path().filename() == "acs.key")
            << entry.path();
    EXPECT_TRUE(Contains(LogTexts(), "Using ACS Pub ID to sign .csr"));
    EXPECT_TRUE(step5_test::FilesHolding(Dir(), kAcsPassPhrase).empty());
}

TEST_F(AcsRoadTest, AKeyThatIsNotTheCertificatesFails)
{
    // Each certificate is written with a key, and the keys are paired across: acs.key belongs to
    // other.cer, so the key given on Step 2 does not match acs.cer.
    step5_test::WriteAcsIdentity(Path("acs.cer"), Path("own.key"), kAcsPassPhrase);
    step5_test::WriteAcsIdentity(Path("other.cer"), Path("acs.key"), kAcsPassPhrase);
    WalkToFinish(Path("acs.cer"), Path("acs.key"));
    Next();
    // The failure keeps the frame on Step 5, with Finish still offered and Back still enabled, and
    // no request file left behind.
    EXPECT_EQ(frame->GetStep(), 5);
    EXPECT_EQ(Page(5)->GetDlgItemText(RESULT),
              "Failed to use the ACS Pub ID to file the certificate request. Check if the ACS is "
              "valid and if it exists or open by another application.");
    EXPECT_TRUE(Page(5)->IsWindowEnabled(VIEW_CSR));
    EXPECT_FALSE(std::filesystem::exists(Path("acsreq.csr")));
    EXPECT_TRUE(Contains(LogTexts(), "Failed to append ACS to .csr"));
    EXPECT_TRUE(Contains(LogTexts(), "Certficate Creation failed"));
    EXPECT_EQ(Button(CVantrelDlg::IDC_NEXT), "&Finish");
    EXPECT_TRUE(frame->IsWindowEnabled(CVantrelDlg::IDC_BACK));
}

} // namespace
