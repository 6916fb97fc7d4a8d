// What every page shares: capability names under the set in force, the section values, the
// label and empty-field helpers, and the two list-box functions.
#include "wizard/PageContext.h"
#include "core/ConfigEntry.h"
#include "core/ConfigObject.h"
#include "core/RequestData.h"
#include "support/FakeUi.h"
#include "wizard/base/DialogPage.h"
#include "wizard/base/ListBox.h"

#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

namespace {

// Builds a string of '0' characters of the given length with a '1' at each listed position,
// counted from the left; BitsWith({2, 4}) gives "00101" followed by 59 more zeros. Callers keep
// every position below the length.
std::string BitsWith(std::initializer_list<int> positions, std::size_t length = 64)
{
    std::string bits(length, '0');
    for (const int position : positions)
        bits[static_cast<std::size_t>(position)] = '1';
    return bits;
}

// One row of the capability table: a label that also names the generated test, the two record
// flags, the bit string, and the names expected back.
struct NamesCase {
    const char* what;
    bool acsPubId;
    bool manufacturerCaps;
    std::string bits;
    std::string names;
};

class CapabilityNames : public ::testing::TestWithParam<NamesCase> {};

// The record's two flags choose the set that CapabilityNamesFromBits reads. Names come out in
// ascending bit order, joined by commas without spaces.
TEST_P(CapabilityNames, FollowTheSetInForceInNumberOrder)
{
    const NamesCase& c = GetParam();
    CRequestData record;
    record.SetAcsPubId(c.acsPubId);
    record.SetManufacturerCaps(c.manufacturerCaps);
    // Only the record is given; the other three pointers stay null because naming does not need
    // them.
    const CPageContext context(&record, nullptr, nullptr, nullptr);
    EXPECT_EQ(context.CapabilityNamesFromBits(c.bits), c.names);
}

// Basic means neither flag, publisher means the ACS flag alone, and manufacturer means both flags.
// The rows show that bit 0 has a name only in the manufacturer set, that bits 20 to 63 name
// nothing, that a short string is read as far as it goes ("0010" sets bit 2), and that any
// character other than '1' counts as unset.
INSTANTIATE_TEST_SUITE_P(
    Sets, CapabilityNames,
    ::testing::Values(
        NamesCase{"basic 2 4 19", false, false, BitsWith({2, 4, 19}),
                  "PowerMgmt,ReadDeviceData,UserEnvironment"},
        NamesCase{"basic has no 0", false, false, BitsWith({0}), ""},
        // The record's manufacturer flag counts only with an ACS Publisher ID.
        NamesCase{"basic ignores manufacturer flag", false, true, BitsWith({0, 1, 2}), "PowerMgmt"},
        NamesCase{"manufacturer 0", true, true, BitsWith({0}), "Tcb"},
        NamesCase{"manufacturer all", true, true, BitsWith({0, 6, 11, 19}),
                  "Tcb,Drm,AllFiles,UserEnvironment"},
        NamesCase{"publisher 1 2 by number", true, false, BitsWith({1, 2}), "CommDD,PowerMgmt"},
        NamesCase{"publisher has no 0", true, false, BitsWith({0, 3}), "MultimediaDD"},
        NamesCase{"20 to 63 are nobody's", true, true, BitsWith({20, 21, 30, 40, 50, 62, 63}), ""},
        NamesCase{"all zero", true, true, std::string(64, '0'), ""},
        NamesCase{"empty", false, false, "", ""},
        NamesCase{"short string", false, false, "0010", "PowerMgmt"},
        NamesCase{"only '1' counts", false, false, "00x0y", ""}),
    [](const ::testing::TestParamInfo<NamesCase>& param) {
        // Test names may hold only letters, digits and '_', so every other character becomes '_'.
        // For example, "basic 2 4 19" turns into "basic_2_4_19".
        std::string name = param.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

// Without a record the basic set applies, and it has no name for bit 0. So bits 0 and 2 yield
// PowerMgmt alone.
TEST(CapabilityNamesWithoutRecord, UseTheBasicSet)
{
    const CPageContext context(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(context.CapabilityNamesFromBits(BitsWith({0, 2})), "PowerMgmt");
}

// A section such as "[extensions_text]" with two keys.
class SectionValues : public ::testing::Test {
protected:
    // Two keys, one holding "35" and one empty; the context receives only this section, as its
    // fourth argument.
    void SetUp() override
    {
        m_section.SetName("[extensions_text]");
        m_section.AddEntry(std::make_unique<CConfigEntry>("1.2.826.0.1.1796587.1.1.1.1", "35"));
        m_section.AddEntry(std::make_unique<CConfigEntry>("1.2.826.0.1.1796587.1.1.1.6", ""));
    }
    CConfigObject m_section;
    // Holds the address of m_section, which is declared above and lives as long as the fixture.
    CPageContext m_context{nullptr, nullptr, nullptr, &m_section};
};

// A found key's value is written into the string. A missing key leaves the string as it was.
TEST_F(SectionValues, GetFindsTheKeyTrimmedAndLeavesTheStringForAMissingOne)
{
    std::string value = "kept";
    m_context.GetSectionValue(value, "1.2.826.0.1.1796587.1.1.1.1");
    EXPECT_EQ(value, "35");
    // Spaces, brackets and a trailing comma around the key still find the "...6" entry, and its
    // empty value overwrites "35".
    m_context.GetSectionValue(value, " [1.2.826.0.1.1796587.1.1.1.6], ");
    EXPECT_EQ(value, "");
    value = "kept";
    m_context.GetSectionValue(value, "1.2.826.0.1.1796587.1.1.1.9");
    EXPECT_EQ(value, "kept");
}

// A value is replaced only under a key already present. The unknown "...9" key is dropped, so the
// count stays at 2 and FormatText prints the header and then key=value lines in the order the keys
// were added.
TEST_F(SectionValues, SetReplacesAnExistingValueAndNeverAddsAKey)
{
    m_context.SetSectionValue("0010", "1.2.826.0.1.1796587.1.1.1.6");
    m_context.SetSectionValue("new", "1.2.826.0.1.1796587.1.1.1.9");
    EXPECT_EQ(m_section.GetEntryCount(), 2u);
    EXPECT_EQ(m_section.FindEntry("1.2.826.0.1.1796587.1.1.1.6")->GetValue(), "0010");
    EXPECT_EQ(m_section.FindEntry("1.2.826.0.1.1796587.1.1.1.9"), nullptr);
    EXPECT_EQ(m_section.FormatText(), "[extensions_text]\n"
                                      "1.2.826.0.1.1796587.1.1.1.1=35\n"
                                      "1.2.826.0.1.1796587.1.1.1.6=0010\n");
}

// With a null section, both the get and the set return without any effect.
TEST(SectionValuesWithoutSection, ChangeNothing)
{
    CPageContext context(nullptr, nullptr, nullptr, nullptr);
    std::string value = "kept";
    context.GetSectionValue(value, "C");
    context.SetSectionValue("x", "C");
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(context.GetSection(), nullptr);
}

TEST(PageContextMembers, HoldWhatTheyAreGiven)
{
    CRequestData record;
    CConfigObject section;
    const CPageContext context(&record, nullptr, nullptr, &section);
    EXPECT_EQ(context.GetRequestData(), &record);
    EXPECT_EQ(context.GetSection(), &section);
}

// Both controls start with the same text, so the test can tell that only 1009 was changed while
// 1008 kept its own.
constexpr ControlSpec kLabelPage[] = {
    {1008, ControlKind::GroupBox, "template text", {0, 0, 200, 100}, CS_NONE},
    {1009, ControlKind::Static, "template text", {10, 20, 150, 20}, CS_NONE},
};

// A minimal page whose control list is kLabelPage, so Create builds exactly those two controls.
class LabelPage : public CDialogPage {
protected:
    std::span<const ControlSpec> Controls() const override { return kLabelPage; }
};

// SetDlgItemString returned 1 in all three cases: a control that exists, an unknown id (4711) and
// a null page. Only the existing control receives the table text, "Error" as asserted here.
TEST(SetDlgItemString, PutsTheStringTableTextIntoAnExistingControlOnly)
{
    QWidget frame;
    auto* page = new LabelPage;
    page->Create(&frame);
    EXPECT_EQ(CPageContext::SetDlgItemString(page, 1009, 171), 1);
    EXPECT_EQ(page->GetDlgItemText(1009), "Error");
    EXPECT_EQ(CPageContext::SetDlgItemString(page, 4711, 171), 1);
    EXPECT_EQ(CPageContext::SetDlgItemString(nullptr, 1009, 171), 1);
    EXPECT_EQ(page->GetDlgItemText(1008), "template text");
}

// One case: the input, the expected return value and the text left in the string after trimming.
struct NotEmptyCase {
    std::string text;
    int result;
    std::string trimmed;
};

// Leading and trailing space, tab, CR, LF, VT and FF are cut in place, while white space between
// words stays. A return of 1 shows no message; a return of 0 shows exactly one MB_OK box captioned
// "Error" and owned by the given widget.
TEST(CheckNotEmpty, TrimsInPlaceAndComplainsAboutNothingLeft)
{
    const NotEmptyCase cases[] = {
        {"  Vantrel  ", 1, "Vantrel"},
        {"\t\r\n\v\fword \tin between\n", 1, "word \tin between"},
        {"x", 1, "x"},
        {"\xc2\xa0", 1, "\xc2\xa0"}, // a no-break space is no white space here
        {" \t \t ", 0, ""},
        {"", 0, ""},
    };
    QWidget owner;
    for (const NotEmptyCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh FakeUi for each case, so Messages() holds only that case's boxes.
        vantrel_test::FakeUi ui;
        std::string text = c.text;
        EXPECT_EQ(CPageContext::CheckNotEmpty(&owner, text, 171), c.result);
        EXPECT_EQ(text, c.trimmed);
        if (c.result == 1) {
            EXPECT_TRUE(ui.Messages().empty());
            continue;
        }
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(ui.Messages()[0].text, "Error");
        EXPECT_EQ(ui.Messages()[0].caption, "Error");
        EXPECT_EQ(ui.Messages()[0].style, MB_OK);
        EXPECT_EQ(ui.Messages()[0].owner, &owner);
    }
}

// Without a FakeUi the message is a real modal QMessageBox. The single-shot timer, queued before
// the call, runs inside the box's event loop: it waits for the box, reads its text and caption,
// and clicks Ok so that CheckNotEmpty can return.
TEST(CheckNotEmpty, ShowsARealMessageBoxThatTheUserCloses)
{
    QString shownText;
    QString shownCaption;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        const bool up = QTest::qWaitFor([&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box != nullptr && box->isVisible();
        });
        // If no box appears, a failure is recorded and the texts stay empty, so the checks after
        // the call fail too.
        if (!up || box == nullptr) {
            ADD_FAILURE() << "no message box came up";
            return;
        }
        shownText = box->text();
        shownCaption = box->windowTitle();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    std::string text = "   ";
    EXPECT_EQ(CPageContext::CheckNotEmpty(nullptr, text, 171), 0);
    EXPECT_EQ(shownText, "Error");
    EXPECT_EQ(shownCaption, "Error");
    EXPECT_EQ(text, "");
}

// TakeListBoxItem and AddListBoxItem on a sorted single-selection list, as Step 4's
// selected capabilities and the IMEI editor use them.
class ListItems : public ::testing::Test {
protected:
    // The window has to be shown and active, with the focus on the line edit, so that the
    // empty-name test can see the focus move to the list.
    void SetUp() override
    {
        m_window.resize(300, 250);
        m_list = new CListBox(&m_window, true, false);
        m_list->setGeometry(0, 0, 200, 200);
        m_other = new QLineEdit(&m_window);
        m_other->setGeometry(0, 210, 200, 22);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        m_other->setFocus();
        // The data values 2, 4 and 19 match the capability bits that these names carry in the
        // basic set.
        AddListBoxItem(m_list, 2, "PowerMgmt");
        AddListBoxItem(m_list, 4, "ReadDeviceData");
        AddListBoxItem(m_list, 19, "UserEnvironment");
    }
    // The item texts, from top to bottom.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < m_list->GetCount(); ++i)
            texts.push_back(m_list->GetText(i));
        return texts;
    }
    QWidget m_window;
    CListBox* m_list = nullptr;   // owned by the window
    QLineEdit* m_other = nullptr; // has the focus at first
};

// Items are placed in case-insensitive order, so "Beta" lands between "alpha" and "gamma" even
// though 'B' sorts before lowercase letters bytewise. Each item's data stays with its text.
TEST_F(ListItems, AddKeepsCaseInsensitiveOrderWithTheData)
{
    CListBox list(nullptr, true, false);
    AddListBoxItem(&list, 3, "gamma");
    AddListBoxItem(&list, 1, "alpha");
    AddListBoxItem(&list, 2, "Beta");
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetText(0), "alpha");
    EXPECT_EQ(list.GetText(1), "Beta");
    EXPECT_EQ(list.GetText(2), "gamma");
    EXPECT_EQ(list.GetItemData(0), 1);
    EXPECT_EQ(list.GetItemData(1), 2);
    EXPECT_EQ(list.GetItemData(2), 3);
    AddListBoxItem(nullptr, 1, "x"); // no list: nothing to do
}

// A given name removes the matching item regardless of case and returns its data. The name itself
// is left unchanged. UserEnvironment was at index 2 and, once index 0 is gone, is still selected
// at index 1.
TEST_F(ListItems, ANamedItemIsFoundWithoutRegardToCase)
{
    m_list->SetCurSel(2);
    std::string name = "powermgmt";
    EXPECT_EQ(TakeListBoxItem(m_list, name), 2);
    EXPECT_EQ(name, "powermgmt");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ReadDeviceData", "UserEnvironment"}));
    EXPECT_EQ(m_list->GetCurSel(), 1); // the selection stays where it was
}

// An unknown name returns -1 and leaves the list whole.
TEST_F(ListItems, AMissingNameTakesNothing)
{
    m_list->SetCurSel(1);
    std::string name = "Tcb";
    EXPECT_EQ(TakeListBoxItem(m_list, name), -1);
    EXPECT_EQ(name, "Tcb");
    EXPECT_EQ(m_list->GetCount(), 3);
}

// An empty name takes the selected item, writes its text into the string and returns its data.
// Afterwards the first item is selected, both by GetCurSel and by currentIndex, and the list has
// the focus.
TEST_F(ListItems, AnEmptyNameTakesTheSelectedItemAndSelectsTheFirst)
{
    ASSERT_FALSE(m_list->hasFocus());
    m_list->SetCurSel(1);
    std::string text;
    EXPECT_EQ(TakeListBoxItem(m_list, text), 4);
    EXPECT_EQ(text, "ReadDeviceData");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"PowerMgmt", "UserEnvironment"}));
    EXPECT_EQ(m_list->GetCurSel(), 0);
    EXPECT_EQ(m_list->currentIndex().row(), 0);
    EXPECT_TRUE(m_list->hasFocus());
}

// With no selection, or with a null list, the call returns -1 and the text stays empty.
TEST_F(ListItems, AnEmptyNameWithoutSelectionTakesNothing)
{
    std::string text;
    EXPECT_EQ(TakeListBoxItem(m_list, text), -1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(m_list->GetCount(), 3);
    EXPECT_EQ(m_list->GetCurSel(), -1);
    EXPECT_EQ(TakeListBoxItem(nullptr, text), -1);
}

// A hand-edited list can hold an item with an empty text; the selection is still meant.
TEST_F(ListItems, AnEmptyItemBesideTheSelectionIsNotTakenForIt)
{
    // The empty text sorts to index 0, so index 2 is ReadDeviceData. An empty name has to mean the
    // selection, not the item whose text is empty.
    AddListBoxItem(m_list, 99, "");
    ASSERT_EQ(m_list->GetText(0), "");
    m_list->SetCurSel(2); // ReadDeviceData
    std::string text;
    EXPECT_EQ(TakeListBoxItem(m_list, text), 4);
    EXPECT_EQ(text, "ReadDeviceData");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"", "PowerMgmt", "UserEnvironment"}));
}

// Checks that a 600-character text comes back whole and is not cut short.
TEST_F(ListItems, LongTextsComeBackWhole)
{
    const std::string longText(600, 'x');
    AddListBoxItem(m_list, 7, longText);
    m_list->SetCurSel(m_list->FindStringExact(-1, longText));
    std::string text;
    EXPECT_EQ(TakeListBoxItem(m_list, text), 7);
    EXPECT_EQ(text, longText);
}

// Three takes of the first item empty the list. With nothing left, GetCurSel reports -1.
TEST_F(ListItems, TakingTheLastItemLeavesAnEmptyList)
{
    for (int i = 0; i < 3; ++i) {
        m_list->SetCurSel(0);
        std::string text;
        EXPECT_GE(TakeListBoxItem(m_list, text), 0);
    }
    EXPECT_EQ(m_list->GetCount(), 0);
    EXPECT_EQ(m_list->GetCurSel(), -1);
}

} // namespace
