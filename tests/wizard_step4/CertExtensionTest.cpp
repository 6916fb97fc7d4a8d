// Step 4, phones and capabilities: entering under each capability set, the IMEI rules of
// the entries, the capability lists, validation, saving and the hint popup.
#include "support/CapabilityBits.h"
#include "support/FakeUi.h"
#include "support/TempDir.h"
#include "wizard_imei/EditorSupport.h"

#include "core/AppLog.h"
#include "core/AppStore.h"
#include "core/RequestData.h"
#include "core/SettingsNames.h"
#include "core/SslStore.h"
#include "resources/Addresses.h"
#include "resources/StringTable.h"
#include "wizard/base/ListBox.h"
#include "wizard/controls/BalloonTip.h"
#include "wizard/pages/CertExtensionDlg.h"
#include "wizard/pages/ImeiEditorDlg.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using Page = CCertExtensionDlg;

using imei_test::MakeImei;
using imei_test::MakeImeiList;
using imei_test::Texts;
using vantrel_test::Bits;

// The warning of more than 1000 IMEIs, as the user reads it.
constexpr const char* kImeiLimit1000 =
    "Only 1000 IMEIs are allowed when 'Enable Phone Manufacturer Caps/unlimited IMEIs' "
    "check-box is unchecked. Edit IMEI list before proceeding. Note that additional "
    "capabilities will be automatically removed from the capability selection list.\n";

std::vector<std::string> Unhighlighted(const CListBox* list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list->GetCount(); ++i) {
        if (!list->GetSel(i))
            texts.push_back(list->GetText(i));
    }
    return texts;
}

// Fixture for the step 4 page: SetUp writes default SSL and app store files into the test's temp
// dir and looks up the [extensions_text] section, which the page reads from and saves into; the
// page itself is built only when a test first asks for it.
class CertExtensionTest : public vantrel_test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // Log() reads AppLog.txt back from the temp dir, so logging is raised to the highest level
        // for the tests to find the page's info and error lines.
        CAppLog* log = CAppLog::GetInstance();
        log->SetTruncate(false);
        log->SetLevel(LOG_DBG_MAX);
        m_sslStore = std::make_unique<CSslStore>();
        ASSERT_NE(m_sslStore->CreateDefaultFile(), nullptr);
        m_appStore = std::make_unique<CAppStore>();
        m_appStore->SetFileName("AppStore.txt");
        ASSERT_NE(m_appStore->CreateDefaultFile(), nullptr);
        m_section = m_sslStore->FindSection("[extensions_text]");
        ASSERT_NE(m_section, nullptr);
        // theImeiList is global and tests assign it directly, so it is emptied here to keep one
        // test's list from reaching the next.
        theImeiList.clear();
        m_frame.resize(640, 400);
    }

    void TearDown() override
    {
        // The page holds pointers to the record, both stores and the section, so it is destroyed
        // before the temp dir and the stores go away.
        m_page.reset();
        TempDirTest::TearDown();
    }

    Page& MakePage()
    {
        // Replaces any earlier page, so each call starts a fresh page whose next OnEnterPage
        // counts as a first entry.
        m_page = std::make_unique<Page>(&record, m_sslStore.get(), m_appStore.get(), m_section);
        EXPECT_TRUE(m_page->Create(&m_frame));
        m_page->setGeometry(0, 0, 640, 400);
        m_frame.show();
        m_page->show();
        return *m_page;
    }

    Page& Enter()
    {
        // Reuses the current page when there is one, so a second call acts as a later visit to the
        // same page; tests reset m_page to get a first entry again.
        Page& page = m_page ? *m_page : MakePage();
        page.OnEnterPage();
        return page;
    }

    void SetKey(const char* key, const std::string& value)
    {
        // ASSERT_NE inside a void helper only returns from the helper, so a missing key fails the
        // test but the caller carries on.
        CConfigEntry* entry = m_section->FindEntry(key);
        ASSERT_NE(entry, nullptr) << key;
        entry->SetValue(value);
    }

    std::string Key(const char* key) const
    {
        const CConfigEntry* entry = m_section->FindEntry(key);
        return entry != nullptr ? entry->GetValue() : "<none>";
    }

    std::string Log() const { return ReadBytes(Dir() / "AppLog.txt"); }

    // click() goes through the button's signal, so the page's handler runs and shows its prompt;
    // the tests that use CheckDlgButton see no message from it.
    void ClickBox(Page& page) { page.Item<QCheckBox>(Page::IDC_MANUFACTURER_CAPS)->click(); }

    CRequestData record;
    // Records every message box the page shows and hands back answers queued with AnswerNext.
    vantrel_test::FakeUi ui;
    CConfigObject* m_section = nullptr;
    QWidget m_frame;
    std::unique_ptr<Page> m_page;

private:
    std::unique_ptr<CSslStore> m_sslStore;
    std::unique_ptr<CAppStore> m_appStore;
};

// Without an ACS Publisher ID and with no stored capabilities, the page logs an error, leaves the
// manufacturer box off and disabled, and offers the 13 basic capabilities, all highlighted.
TEST_F(CertExtensionTest, FirstRunOffersTheBasicSetHighlighted)
{
    record.SetAcsPubId(false);
    Page& page = Enter();
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_IMEIS), "");
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_IMEI_COUNTER), "[0] IDs entered");
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_CAP_COUNTER), "[0] Capabilities Selected");
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_PAGE_GROUP), "Step 4: Phones and Capabilities");
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_CAP_GROUP), "Application Capabilities");
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_HELP_TEXT),
              "You can enter multiple values for the IMEI field in this page if required - use a "
              "comma to separate these multiple values. The IMEI(s) being used can be obtained "
              "by entering *#06# on your phone. Enter the IMEI exactly in the format it is "
              "displayed on the phone. Note you can enter only one IMEI if you have not "
              "specified an ACS ID in the previous page.");
    EXPECT_FALSE(page.IsDlgButtonChecked(Page::IDC_MANUFACTURER_CAPS));
    EXPECT_FALSE(page.IsWindowEnabled(Page::IDC_MANUFACTURER_CAPS));
    EXPECT_EQ(page.GetAvailableList()->GetCount(), 13);
    EXPECT_EQ(page.GetAvailableList()->GetSelCount(), 13);
    EXPECT_FALSE(page.IsWindowEnabled(Page::IDC_CAP_REMOVE));
    EXPECT_FALSE(page.IsWindowEnabled(Page::IDC_CLEAR_ALL));
    // The logged error has 29 spaces between "retrieving" and "Capabilities", so the expected text
    // is built with that padding.
    EXPECT_NE(Log().find("[Error] Problem retrieving" + std::string(29, ' ') +
                         "Capabilities from Config object\r\n"),
              std::string::npos);
    EXPECT_NE(Log().find("[Info] Entering into CertExtension Dialog..\r\n"), std::string::npos);

    // Add moves every highlighted item across, which empties the available list and turns Add off
    // while Remove and Clear All turn on.
    page.Item<QPushButton>(Page::IDC_CAP_ADD)->click();
    EXPECT_EQ(page.GetSelectedList()->GetCount(), 13);
    EXPECT_EQ(page.GetAvailableList()->GetCount(), 0);
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_CAP_COUNTER), "[13] Capabilities Selected");
    EXPECT_FALSE(page.IsWindowEnabled(Page::IDC_CAP_ADD));
    EXPECT_TRUE(page.IsWindowEnabled(Page::IDC_CAP_REMOVE));
    EXPECT_TRUE(page.IsWindowEnabled(Page::IDC_CLEAR_ALL));
    EXPECT_TRUE(ui.Messages().empty());
}

// One capability set per row: ACS and box flags, the names expected in the selected list, the
// available count left over and the available names left unhighlighted.
struct SetCase {
    bool acsPubId;
    bool manufacturer;
    std::vector<std::string> selected;
    int available;
    std::vector<std::string> notHighlighted;
};

// The same stored bits give a larger selection as the set grows: 2 of them fall in the basic set
// (13 - 2 = 11 left), 3 in the ACS set (17 - 3 = 14) and 4 once the manufacturer set adds Tcb (20
// - 4 = 16, with AllFiles and Drm offered but not highlighted).
TEST_F(CertExtensionTest, EntryRestoresTheStoredSelectionUnderEachSet)
{
    const SetCase cases[] = {
        {false, false, {"PowerMgmt", "UserEnvironment"}, 11, {}},
        {true, false, {"CommDD", "PowerMgmt", "UserEnvironment"}, 14, {}},
        {true, true, {"CommDD", "PowerMgmt", "Tcb", "UserEnvironment"}, 16, {"AllFiles", "Drm"}},
    };
    for (const SetCase& c : cases) {
        SetKey(oids::kImeiList, MakeImei(5));
        SetKey(oids::kCapabilities, Bits({0, 1, 2, 19, 40}));
        record.SetAcsPubId(c.acsPubId);
        Page& page = MakePage();
        // Both the check box and the record flag are set before entering, so the page sees the
        // same capability set whichever one it reads.
        page.CheckDlgButton(Page::IDC_MANUFACTURER_CAPS, c.manufacturer);
        record.SetManufacturerCaps(c.manufacturer);
        page.OnEnterPage();
        EXPECT_EQ(Texts(page.GetSelectedList()), c.selected);
        EXPECT_EQ(page.GetAvailableList()->GetCount(), c.available);
        EXPECT_EQ(Unhighlighted(page.GetAvailableList()), c.notHighlighted);
        EXPECT_EQ(theImeiList, MakeImei(5));
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_IMEIS), MakeImei(5));
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_IMEI_COUNTER), "[1] IDs entered");
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_CAP_COUNTER),
                  "[" + std::to_string(c.selected.size()) + "] Capabilities Selected");
        // The manufacturer box is enabled exactly when an ACS Publisher ID is present.
        EXPECT_EQ(page.IsWindowEnabled(Page::IDC_MANUFACTURER_CAPS), c.acsPubId);
    }
    EXPECT_NE(Log().find("[Info] Devices and Capabilities data is loaded from file"),
              std::string::npos);
    EXPECT_TRUE(ui.Messages().empty());
}

// On a first entry without an ACS Publisher ID, a stored list is dropped from both theImeiList and
// the section, and no message is shown.
TEST_F(CertExtensionTest, FirstEntryWithoutAcsClearsAStoredListSilently)
{
    SetKey(oids::kImeiList, MakeImeiList(3));
    record.SetAcsPubId(false);
    Page& page = Enter();
    EXPECT_EQ(theImeiList, "");
    EXPECT_EQ(Key(oids::kImeiList), "");
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_IMEIS), "");
    EXPECT_TRUE(ui.Messages().empty());

    // With an ACS Publisher ID the list stays.
    SetKey(oids::kImeiList, MakeImeiList(3));
    record.SetAcsPubId(true);
    // Dropping the page makes the next Enter a first entry again, this time with an ACS Publisher
    // ID, so the three stored IMEIs are kept.
    m_page.reset();
    Page& second = Enter();
    EXPECT_EQ(theImeiList, MakeImeiList(3));
    EXPECT_EQ(second.GetDlgItemText(Page::IDC_IMEI_COUNTER), "[3] IDs entered");
    EXPECT_TRUE(ui.Messages().empty());
}

// Unlike a first entry, a later entry keeps an over-limit list and only warns, once per entry,
// with the exclamation icon and an OK button.
TEST_F(CertExtensionTest, LaterEntriesWarnAboutListsOverTheLimit)
{
    SetKey(oids::kImeiList, MakeImeiList(2));
    record.SetAcsPubId(true);
    Page& page = Enter();
    EXPECT_TRUE(ui.Messages().empty());

    record.SetAcsPubId(false);
    page.OnEnterPage();
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text,
              "Only 1 IMEI is accepted when basic capability is set, if ACS Pub ID file is not "
              "supplied. Before proceeding either remove overflowed EMEIs or edit IMEI list by "
              "supplying an ACS Pub ID. Additional capabilities will be automatically removed "
              "from the capability selection list.\n");
    EXPECT_EQ(ui.Messages()[0].caption, "Warning");
    EXPECT_EQ(ui.Messages()[0].style, MB_ICONEXCLAMATION | MB_OK);
    EXPECT_EQ(theImeiList, MakeImeiList(2));
    EXPECT_FALSE(page.IsWindowEnabled(Page::IDC_MANUFACTURER_CAPS));

    ui.Clear();
    record.SetAcsPubId(true);
    // With an ACS Publisher ID but the box unchecked, 1001 IMEIs passes the one-IMEI rule and
    // trips the 1000 limit instead.
    SetKey(oids::kImeiList, MakeImeiList(1001));
    page.OnEnterPage();
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, kImeiLimit1000);
    EXPECT_EQ(ui.Messages()[0].caption, "Warning");

    ui.Clear();
    // With the box checked there is no limit, so the same 1001 IMEIs give no warning and the box
    // stays checked.
    page.CheckDlgButton(Page::IDC_MANUFACTURER_CAPS, true);
    page.OnEnterPage();
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_TRUE(page.IsDlgButtonChecked(Page::IDC_MANUFACTURER_CAPS));
}

// Checking the box shows the Attention prompt, sets the record flag and offers 3 more capabilities
// (17 to 20), which come in unhighlighted.
TEST_F(CertExtensionTest, ManufacturerBoxOffersEverythingAndTakesTcbAwayAgain)
{
    record.SetAcsPubId(true);
    Page& page = Enter();
    EXPECT_EQ(page.GetAvailableList()->GetCount(), 17);

    ClickBox(page);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text,
              "You are about to enable Phone Manufacturer capabilities and ability to enter "
              "unlimited IMEIs. You are required to contact the appropriate phone manufacturer "
              "to authorize the .csr, if you:\n\n1. select Phone Manufacturer capabilities, "
              "and/or\n2. enter more than 1000 IMEIs.\n\nSee  https://www.orvantasigned.com for "
              "more details.");
    EXPECT_EQ(ui.Messages()[0].caption, "Attention!");
    EXPECT_EQ(ui.Messages()[0].style, MB_ICONEXCLAMATION | MB_OK);
    EXPECT_TRUE(record.GetManufacturerCaps());
    EXPECT_EQ(page.GetAvailableList()->GetCount(), 20);
    EXPECT_EQ(Unhighlighted(page.GetAvailableList()),
              (std::vector<std::string>{"AllFiles", "Drm", "Tcb"}));

    CListBox* available = page.GetAvailableList();
    // Index -1 applies SetSel to every item, so this clears all highlights before picking exactly
    // Tcb and PowerMgmt.
    available->SetSel(false, -1);
    available->SetSel(true, available->FindStringExact(-1, "Tcb"));
    available->SetSel(true, available->FindStringExact(-1, "PowerMgmt"));
    page.OnAddCapability();
    EXPECT_EQ(Texts(page.GetSelectedList()), (std::vector<std::string>{"PowerMgmt", "Tcb"}));

    ui.Clear();
    // Unchecking with 1001 IMEIs shows the limit warning and drops back to the ACS set: Tcb leaves
    // the selected list, and the available list holds the 17 ACS capabilities minus the selected
    // PowerMgmt, which gives 16.
    theImeiList = MakeImeiList(1001);
    ClickBox(page);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, kImeiLimit1000);
    EXPECT_EQ(ui.Messages()[0].caption, "Warning");
    EXPECT_FALSE(page.IsDlgButtonChecked(Page::IDC_MANUFACTURER_CAPS));
    EXPECT_FALSE(record.GetManufacturerCaps());
    EXPECT_EQ(Texts(page.GetSelectedList()), (std::vector<std::string>{"PowerMgmt"}));
    EXPECT_EQ(page.GetAvailableList()->GetCount(), 16);
    EXPECT_EQ(available->FindStringExact(-1, "Tcb"), -1);
}

// Add, Remove and Clear All move capabilities between the two lists and keep the counters and
// button states in step.
TEST_F(CertExtensionTest, AddRemoveAndClearAllMoveBetweenTheLists)
{
    record.SetAcsPubId(true);
    Page& page = Enter();
    page.OnAddCapability();
    ASSERT_EQ(page.GetSelectedList()->GetCount(), 17);
    page.OnAddCapability(); // nothing highlighted: nothing moves
    EXPECT_EQ(page.GetSelectedList()->GetCount(), 17);

    page.GetSelectedList()->SetCurSel(-1);
    page.OnRemoveCapability(); // no current item
    EXPECT_EQ(page.GetSelectedList()->GetCount(), 17);

    page.GetSelectedList()->SetCurSel(page.GetSelectedList()->FindStringExact(-1, "Location"));
    page.OnRemoveCapability();
    EXPECT_EQ(Texts(page.GetAvailableList()), (std::vector<std::string>{"Location"}));
    EXPECT_EQ(page.GetAvailableList()->GetSelCount(), 0);
    EXPECT_EQ(page.GetSelectedList()->GetCount(), 16);
    // After a removal the selected list's current item moves to the first entry.
    EXPECT_EQ(page.GetSelectedList()->GetCurSel(), 0);
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_CAP_COUNTER), "[16] Capabilities Selected");

    theImeiList = MakeImeiList(2);
    // The queued No answer leaves both the IMEI list and the selection as they were.
    ui.AnswerNext(IDNO);
    page.Item<QPushButton>(Page::IDC_CLEAR_ALL)->click();
    EXPECT_EQ(theImeiList, MakeImeiList(2));
    EXPECT_EQ(page.GetSelectedList()->GetCount(), 16);

    // Yes empties the IMEI list and puts every capability back in the available list, all
    // highlighted; Messages()[1] is this second confirmation because ui was not cleared after the
    // first.
    ui.AnswerNext(IDYES);
    page.Item<QPushButton>(Page::IDC_CLEAR_ALL)->click();
    EXPECT_EQ(theImeiList, "");
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_IMEIS), "");
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_IMEI_COUNTER), "[0] IDs entered");
    EXPECT_EQ(page.GetSelectedList()->GetCount(), 0);
    EXPECT_EQ(page.GetAvailableList()->GetCount(), 17);
    EXPECT_EQ(page.GetAvailableList()->GetSelCount(), 17);
    EXPECT_FALSE(page.IsWindowEnabled(Page::IDC_CLEAR_ALL));
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(ui.Messages()[1].text, "Are you sure you want to clear all previously entered "
                                     "IMEIs and selected capabilities?");
    EXPECT_EQ(ui.Messages()[1].caption, "");
    EXPECT_EQ(ui.Messages()[1].style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
}

// The field shows at most 30 IMEIs followed by ", ... , ..." while the counter still gives the
// full count, so 31 shows 30 plus the marker and 30 shows without it.
TEST_F(CertExtensionTest, LongListsShowTheirFirstThirtyIMEIs)
{
    record.SetAcsPubId(true);
    SetKey(oids::kImeiList, MakeImeiList(31));
    Page& page = Enter();
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_IMEIS), MakeImeiList(30) + ", ... , ...");
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_IMEI_COUNTER), "[31] IDs entered");

    SetKey(oids::kImeiList, MakeImeiList(30));
    page.OnEnterPage();
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_IMEIS), MakeImeiList(30));
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_IMEI_COUNTER), "[30] IDs entered");
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_SYSTEM_COUNTER), "[0] IDs entered");
}

// Each case fails exactly one check, in order: no IMEI, more than one without an ACS Publisher ID,
// more than 1000 with the box unchecked, then no capability; each returns 0 and shows a single
// message.
TEST_F(CertExtensionTest, ValidatePageChecksListLimitsAndSelectionInOrder)
{
    record.SetAcsPubId(false);
    Page& page = Enter();
    // The frame must be the active window before the focus check further down can succeed.
    m_frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_frame));
    page.SetFocus(Page::IDC_CAP_ADD);

    struct Step {
        std::string imeis;
        bool acsPubId;
        std::string text;
        std::string caption;
        unsigned style;
    };
    const Step steps[] = {
        {"", false, "Atleast 1 IMEI is required.", "Error", MB_OK},
        {" \t ", false, "Atleast 1 IMEI is required.", "Error", MB_OK},
        {MakeImeiList(2), false,
         "Only 1 IMEI is allowed without an ACS Pub ID. Edit IMEI list before proceeding.",
         "Warning", MB_ICONEXCLAMATION},
        {MakeImeiList(1001), true, kImeiLimit1000, "Warning", MB_ICONEXCLAMATION},
        {MakeImeiList(1000), true, "Atleast one capability should be selected", "Error",
         MB_ICONEXCLAMATION},
    };
    for (const Step& step : steps) {
        ui.Clear();
        theImeiList = step.imeis;
        record.SetAcsPubId(step.acsPubId);
        EXPECT_EQ(page.ValidatePage(), 0) << step.text;
        ASSERT_EQ(ui.Messages().size(), 1u) << step.text;
        EXPECT_EQ(ui.Messages()[0].text, step.text);
        EXPECT_EQ(ui.Messages()[0].caption, step.caption);
        EXPECT_EQ(ui.Messages()[0].style, step.style);
    }
    // The empty list put the focus on the IMEI field.
    theImeiList.clear();
    page.SetFocus(Page::IDC_CAP_ADD);
    page.ValidatePage();
    EXPECT_TRUE(page.HasFocus(Page::IDC_IMEIS));

    // One IMEI plus the whole highlighted set passes every check, returns 1 and logs that the
    // fields are validated.
    ui.Clear();
    theImeiList = MakeImei(1);
    page.OnAddCapability();
    EXPECT_EQ(page.ValidatePage(), 1);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_NE(Log().find("[Info] All fields Devices and capabilities are validated"),
              std::string::npos);
}

// Saving writes the list and a 64-character bit string, one position per capability bit: the 17
// ACS capabilities are 17 ones within the first 20 positions, followed by 44 zeros.
TEST_F(CertExtensionTest, SaveWritesTheListAndTheCapabilityString)
{
    record.SetAcsPubId(true);
    Page& page = Enter();
    page.OnAddCapability();
    theImeiList = MakeImeiList(2);
    page.SaveToStore();
    EXPECT_EQ(Key(oids::kImeiList), MakeImeiList(2));
    const std::string publisherBits = "011111011110" + std::string(8, '1') + std::string(44, '0');
    EXPECT_EQ(Key(oids::kCapabilities), publisherBits);
    EXPECT_EQ(Key(oids::kCapabilities).size(), 64u);
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_IMEIS), "Updating...");
    // Saving does not create System ID or Vendor ID entries when the section has none.
    EXPECT_EQ(Key(oids::kSystemId), "<none>");
    EXPECT_EQ(Key(oids::kVendorId), "<none>");
    EXPECT_NE(Log().find("[Info] Devices and Capabilities data is saved"), std::string::npos);

    // A hand-edited template's System ID and Vendor ID keys get the (empty) hidden edits.
    m_section->AddEntry(std::make_unique<CConfigEntry>(oids::kSystemId, "old"));
    m_section->AddEntry(std::make_unique<CConfigEntry>(oids::kVendorId, "old"));
    // Leaving the page writes the hidden, empty System ID and Vendor ID edits into entries that
    // already exist.
    page.OnLeavePage();
    EXPECT_EQ(Key(oids::kSystemId), "");
    EXPECT_EQ(Key(oids::kVendorId), "");
    EXPECT_NE(Log().find("[Info] Exiting CertExtension Dialog.."), std::string::npos);

    // The next entry brings the same selection back; a bit outside the set selects nothing.
    SetKey(oids::kCapabilities, "1" + publisherBits.substr(1));
    page.OnEnterPage();
    EXPECT_EQ(page.GetSelectedList()->GetCount(), 17);
    EXPECT_EQ(page.GetAvailableList()->GetCount(), 0);
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_IMEIS), MakeImeiList(2));
}

// What UseMenu saw: whether a popup appeared, and whether its Select All and Unselect All actions
// were enabled.
struct MenuSeen {
    bool shown = false;
    bool selectAll = false;
    bool unselectAll = false;
};

// Opens the context menu at `pos`, notes what it offers and picks `choice` (or closes it).
MenuSeen UseMenu(const std::function<void()>& open, const char* choice)
{
    // Shared so that the timer callback and the caller see the same record.
    auto seen = std::make_shared<MenuSeen>();
    // A zero-delay timer fires once the menu's own event loop is running, so the callback inspects
    // the popup while it is open; when no menu opens, it fires in processEvents and finds no
    // popup.
    QTimer::singleShot(0, [seen, choice] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        seen->shown = true;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == "Select All")
                seen->selectAll = action->isEnabled();
            if (action->text() == "Unselect All")
                seen->unselectAll = action->isEnabled();
            if (choice != nullptr && action->text() == choice)
                chosen = action;
        }
        if (chosen != nullptr) {
            menu->setActiveAction(chosen);
            // Return triggers the active action, the same way a user picking it from the keyboard
            // would.
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    open();
    // Lets the timer run when open() returned without blocking on a menu.
    QApplication::processEvents();
    return *seen;
}

TEST_F(CertExtensionTest, ContextMenuOverTheAvailableListOnly)
{
    record.SetAcsPubId(true);
    Page& page = Enter();
    CListBox* available = page.GetAvailableList();
    const QPoint inside = available->mapToGlobal(available->rect().center());
    // Builds a callable that asks the page for a context menu at a global position.
    const auto at = [&page](QPoint pos) { return [&page, pos] { page.OnContextMenu(pos); }; };

    // A point off the available list shows no menu.
    EXPECT_FALSE(UseMenu(at(page.mapToGlobal(QPoint(400, 380))), nullptr).shown);

    // With every item highlighted only Unselect All is enabled, and choosing it clears the
    // highlights.
    MenuSeen seen = UseMenu(at(inside), "Unselect All");
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(seen.selectAll);
    EXPECT_TRUE(seen.unselectAll);
    EXPECT_EQ(available->GetSelCount(), 0);

    seen = UseMenu(at(inside), "Select All");
    EXPECT_TRUE(seen.selectAll);
    EXPECT_FALSE(seen.unselectAll);
    EXPECT_EQ(available->GetSelCount(), 17);

    // With one item unhighlighted both actions are enabled; closing the menu changes nothing, so
    // 16 of 17 stay highlighted.
    available->SetSel(false, 3);
    seen = UseMenu(at(inside), nullptr);
    EXPECT_TRUE(seen.selectAll);
    EXPECT_TRUE(seen.unselectAll);
    EXPECT_EQ(available->GetSelCount(), 16);

    available->SetSel(true, -1);
    page.OnAddCapability();
    ASSERT_EQ(available->GetCount(), 0);
    // The menu still opens over an empty list, but with both actions disabled.
    seen = UseMenu(at(inside), nullptr);
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(seen.selectAll);
    EXPECT_FALSE(seen.unselectAll);

    // The right button's event over the list reaches the page.
    page.OnRemoveCapability();
    page.GetSelectedList()->SetCurSel(0);
    page.OnRemoveCapability();
    seen = UseMenu(
        [&] {
            // The event goes to the viewport, the widget that receives the list's mouse events.
            QWidget* target = available->viewport();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    target->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(target, &event);
        },
        "Select All");
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(available->GetSelCount(), available->GetCount());

    // Off the list the page leaves the request to the frame (whose menu has the About box).
    QContextMenuEvent elsewhere(QContextMenuEvent::Mouse, QPoint(400, 380),
                                page.mapToGlobal(QPoint(400, 380)));
    // Accepted beforehand so that the later check shows the page ignored it.
    elsewhere.accept();
    EXPECT_FALSE(UseMenu([&] { QApplication::sendEvent(&page, &elsewhere); }, nullptr).shown);
    EXPECT_FALSE(elsewhere.isAccepted());
}

// Hovering the IMEI field shows a balloon holding the full list, and a key press in the field
// hides it.
TEST_F(CertExtensionTest, HoveringTheIMEIFieldShowsTheListInTheHint)
{
    record.SetAcsPubId(true);
    SetKey(oids::kImeiList, MakeImeiList(3));
    Page& page = Enter();
    QWidget* field = page.GetDlgItem(Page::IDC_IMEIS);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 5), field->mapToGlobal(QPointF(10, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(field, &move);
    ASSERT_NE(page.GetBalloonTip(), nullptr);
    EXPECT_TRUE(page.GetBalloonTip()->IsShown());
    EXPECT_EQ(page.GetBalloonTip()->GetTipText(), MakeImeiList(3));

    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(field, &key);
    EXPECT_FALSE(page.GetBalloonTip()->IsShown());
}

// The editor gets a limit other than -1 unless the manufacturer box is checked; Cancel leaves the
// list as it was, while OK replaces it with the editor's list, here 1,2 followed by the added
// IMEI.
TEST_F(CertExtensionTest, EditorResultReplacesTheListOnlyOnOK)
{
    record.SetAcsPubId(true);
    SetKey(oids::kImeiList, "2,1");
    Page& page = Enter();

    bool unlimitedLimit = true;
    // The zero-delay callback runs inside the editor's modal loop, so it can read the editor and
    // press its buttons.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<CImeiEditorDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        unlimitedLimit = editor->GetImeiLimit() == -1;
        editor->Item<QPushButton>(IDCANCEL)->click();
    });
    page.Item<QPushButton>(Page::IDC_EDIT_IMEIS)->click();
    EXPECT_EQ(theImeiList, "2,1");
    EXPECT_FALSE(unlimitedLimit);

    page.CheckDlgButton(Page::IDC_MANUFACTURER_CAPS, true);
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<CImeiEditorDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        unlimitedLimit = editor->GetImeiLimit() == -1;
        editor->SetDlgItemText(CImeiEditorDlg::IDC_IMEI_ENTRY, MakeImei(9));
        editor->OnAdd();
        editor->Item<QPushButton>(IDOK)->click();
    });
    page.OnEditImeis();
    EXPECT_TRUE(unlimitedLimit);
    EXPECT_EQ(theImeiList, "1,2," + MakeImei(9));
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_IMEIS), "1,2," + MakeImei(9));
    EXPECT_EQ(page.GetDlgItemText(Page::IDC_IMEI_COUNTER), "[3] IDs entered");
    EXPECT_EQ(Key(oids::kImeiList), "2,1"); // the section changes with the next save
}

// Saves a picture of the entered page, into the folder named by VANTREL_SCREENSHOT_DIR if set and
// otherwise into the temp dir, and checks that the listed controls appear in it.
TEST_F(CertExtensionTest, PagePicture)
{
    record.SetAcsPubId(true);
    SetKey(oids::kImeiList, MakeImeiList(31));
    SetKey(oids::kCapabilities, Bits({2, 4, 5, 13}));
    Page& page = Enter();
    const char* folder = std::getenv("VANTREL_SCREENSHOT_DIR");
    const std::filesystem::path out = folder != nullptr ? std::filesystem::path(folder) : Dir();
    const std::string path = (out / "step4.png").string();
    ASSERT_TRUE(vantrel_test::GrabToPng(&page, path));
    vantrel_test::ExpectPictureShows(&page, path,
                                     {Page::IDC_PAGE_GROUP, Page::IDC_HELP_TEXT,
                                      Page::IDC_IMEI_LABEL, Page::IDC_IMEIS, Page::IDC_EDIT_IMEIS,
                                      Page::IDC_IMEI_COUNTER, Page::IDC_CAP_GROUP,
                                      Page::IDC_CAP_ADD, Page::IDC_CAP_REMOVE, Page::IDC_CLEAR_ALL,
                                      Page::IDC_CAP_COUNTER, vantrel_test::kStepPicture});
}

} // namespace
