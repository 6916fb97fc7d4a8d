// The drop-down list: sorted without regard to case, and selection by code that selects
// nothing at first and never notifies.
#include "wizard/base/ComboBox.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

namespace {

// Reads every row's text in display order, so a test can compare the whole list at once.
std::vector<std::string> Items(const CComboBox& combo)
{
    std::vector<std::string> items;
    for (int i = 0; i < combo.GetCount(); ++i)
        items.push_back(combo.GetLBText(i));
    return items;
}

// AddString returns the row the text landed on: 'gamma' goes to 0, 'alpha' goes before it at 0,
// 'Beta' lands between them at 1, 'ALPHA' equals 'alpha' when case is ignored and goes after it at
// 1, and 'zeta' ends up at 4.
TEST(ComboBox, SortedInsertIgnoresCaseAndReturnsTheRow)
{
    CComboBox combo(nullptr, true);
    EXPECT_EQ(combo.AddString("gamma"), 0);
    EXPECT_EQ(combo.AddString("alpha"), 0);
    EXPECT_EQ(combo.AddString("Beta"), 1);
    EXPECT_EQ(combo.AddString("ALPHA"), 1); // after its equal
    EXPECT_EQ(combo.AddString("zeta"), 4);
    EXPECT_EQ(Items(combo), (std::vector<std::string>{"alpha", "ALPHA", "Beta", "gamma", "zeta"}));
}

TEST(ComboBox, UnsortedAppends)
{
    // With false as the second argument nothing is sorted, so each text goes at the end.
    CComboBox combo(nullptr, false);
    combo.AddString("gamma");
    EXPECT_EQ(combo.AddString("alpha"), 1);
    EXPECT_EQ(Items(combo), (std::vector<std::string>{"gamma", "alpha"}));
}

TEST(ComboBox, AddingSelectsNothingAndSelectingByCodeIsSilent)
{
    CComboBox combo(nullptr, true);
    QSignalSpy indexChanges(&combo, &QComboBox::currentIndexChanged);
    QSignalSpy activations(&combo, &QComboBox::activated);
    for (const char* country : {"Norway", "Austria", "india"})
        combo.AddString(country);
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(combo.GetWindowText(), "");

    // Sorted, the rows are Austria, india, Norway, so row 1 is 'india'; SetCurSel returns the row
    // it selected.
    EXPECT_EQ(combo.SetCurSel(1), 1);
    EXPECT_EQ(combo.GetWindowText(), "india");
    // 'Belgium' sorts into row 1 and pushes 'india' down to row 2.
    combo.AddString("Belgium"); // before the selection: the selection stays on its item
    EXPECT_EQ(combo.GetWindowText(), "india");
    EXPECT_EQ(combo.GetCurSel(), 2);

    EXPECT_EQ(combo.SetCurSel(-1), -1);
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(combo.GetWindowText(), "");
    // Row 4 lies past the four rows 0 to 3, so nothing is selected and -1 comes back.
    EXPECT_EQ(combo.SetCurSel(4), -1);
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(indexChanges.count(), 0);
    EXPECT_EQ(activations.count(), 0);

    combo.SetCurSel(0);
    // Clearing drops the selection along with the rows, still without a currentIndexChanged
    // signal, and reading a row that is gone gives an empty string.
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(combo.GetLBText(0), "");
    EXPECT_EQ(indexChanges.count(), 0);
}

} // namespace

TEST(ComboBox, ALongListOpensAScrollingPopupOfAFewRowsNotTheScreensHeight)
{
    QWidget window;
    window.resize(300, 200);
    auto* combo = new CComboBox(&window, true);
    combo->setGeometry(10, 80, 200, 24);
    for (int i = 0; i < 240; ++i) // as many as the country table holds
        combo->AddString("Country " + std::to_string(1000 + i));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    combo->showPopup();
    QWidget* popup = combo->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    const int row = combo->view()->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    EXPECT_EQ(combo->maxVisibleItems(), CComboBox::kVisibleItems);
    // The popup may be at most one row taller than kVisibleItems rows, at least five rows tall and
    // less than half the screen's height, with a scroll bar for the rest of the 240 rows.
    EXPECT_LE(popup->height(), (CComboBox::kVisibleItems + 1) * row) << "rows shown";
    EXPECT_GE(popup->height(), 5 * row);
    EXPECT_LT(popup->height(), popup->screen()->availableGeometry().height() / 2);
    EXPECT_TRUE(combo->view()->verticalScrollBar()->isVisible());
    combo->hidePopup();
}
