// The list box as the pages use it: case-insensitive sorted order over chunked storage, the
// whole-text search that wraps round, item data, and selections that notify only for the user.
#include "wizard/base/ListBox.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <random>
#include <string>
#include <vector>

namespace {

// Reads the items back through GetCount and GetText in index order, so each check sees the list
// the way its callers do.
std::vector<std::string> Texts(const CListBox& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i)
        texts.push_back(list.GetText(i));
    return texts;
}

// Lowercases each byte, cast to unsigned char first because std::tolower is undefined for negative
// values other than EOF; this is the tests' model of case-ignoring comparison.
std::string Folded(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A plain search, item by item, to compare the list's own with: from the item after `start`
// to the end, then from the first item up to `start`; case is ignored.
int PlainFind(const std::vector<std::string>& items, int start, const std::string& text)
{
    const int count = static_cast<int>(items.size());
    // A start outside 0..count-1, such as -1 or count, begins at item 0. With count 5 and start 3
    // the visits are 4, 0, 1, 2, 3, so the start item itself is checked last.
    const int first = start >= 0 && start < count ? start + 1 : 0;
    // With no items the loop never runs and -1 comes back, so the modulo never divides by zero.
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        if (Folded(items[static_cast<std::size_t>(index)]) == Folded(text))
            return index;
    }
    return -1;
}

// Words from a small alphabet in mixed case, so that equal and case-equal texts are common.
std::vector<std::string> RandomWords(int count, std::mt19937& random)
{
    // Lengths run from 0 to 3, so empty words occur, and pairs such as "aB" and "Ab" fold to the
    // same text.
    const std::string letters = "aAbB-1";
    std::uniform_int_distribution<int> length(0, 3);
    std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) {
        std::string word;
        for (int n = length(random); n > 0; --n)
            word += letters[letter(random)];
        words.push_back(word);
    }
    return words;
}

TEST(ListBoxOrder, SortedIgnoringCaseWhateverTheInsertionOrder)
{
    std::vector<std::string> texts = {"alpha", "Beta", "gamma"};
    // next_permutation only walks every order when it starts from the sorted one. Byte order puts
    // "Beta" first here, so all 6 orders are tried.
    std::sort(texts.begin(), texts.end());
    do {
        // The second argument makes the list sorted and the third turns on multiple selection, as
        // the other tests use them.
        CListBox list(nullptr, true, false);
        for (const std::string& text : texts)
            list.AddString(text);
        EXPECT_EQ(Texts(list), (std::vector<std::string>{"alpha", "Beta", "gamma"}));
    } while (std::next_permutation(texts.begin(), texts.end()));
}

TEST(ListBoxOrder, AddStringReturnsTheNewIndexAndEqualsKeepTheirOrder)
{
    CListBox list(nullptr, true, false);
    EXPECT_EQ(list.AddString("m"), 0);
    EXPECT_EQ(list.AddString("b"), 0);
    // Items so far are "b" and "m"; "abc" sorts before both and takes index 0.
    EXPECT_EQ(list.AddString("abc"), 0);
    // A case-equal text goes after the ones already there, so "ABC" lands at 1, after "abc".
    EXPECT_EQ(list.AddString("ABC"), 1);
    EXPECT_EQ(list.AddString("Abc"), 2);
    // "z" follows "abc", "ABC", "Abc", "b" and "m", so it gets index 5.
    EXPECT_EQ(list.AddString("z"), 5);
    // The empty text sorts before every other text.
    EXPECT_EQ(list.AddString(""), 0);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"", "abc", "ABC", "Abc", "b", "m", "z"}));
}

TEST(ListBoxOrder, UnsortedListKeepsTheOrderOfAdding)
{
    CListBox list(nullptr, false, false);
    EXPECT_EQ(list.AddString("gamma"), 0);
    EXPECT_EQ(list.AddString("alpha"), 1);
    // AddStrings on an unsorted list appends in the order given, just as AddString does.
    list.AddStrings({"beta", "Alpha"});
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"gamma", "alpha", "beta", "Alpha"}));
}

// Thousands of inserts and deletes across block boundaries against a plain vector.
TEST(ListBoxOrder, ManyInsertsAndDeletesMatchAPlainSortedVector)
{
    std::mt19937 random(7);
    CListBox list(nullptr, true, false);
    std::vector<std::pair<std::string, long long>> reference;
    std::uniform_int_distribution<int> digits(0, 999999);
    for (int i = 0; i < 6000; ++i) {
        // Every third text ends in "A" and the others in "a". Draws can repeat, so case-equal
        // pairs such as "12a" and "12A" come up and must keep their insertion order.
        const std::string text = std::to_string(digits(random)) + (i % 3 == 0 ? "A" : "a");
        const int index = list.AddString(text);
        // The loop counter is stored as item data, so the final check proves that each item's data
        // moved with it through later inserts and deletes.
        list.SetItemData(index, i);
        // upper_bound with the folded comparison places the text after every case-equal item,
        // which is the index AddString is expected to return.
        const auto place = std::upper_bound(
            reference.begin(), reference.end(), text,
            [](const std::string& t, const auto& item) { return Folded(t) < Folded(item.first); });
        EXPECT_EQ(index, place - reference.begin());
        reference.insert(place, {text, i});
        // Every fourth round deletes a random item, and DeleteString returns how many items
        // remain. After 6000 adds and 1500 deletes, 4500 items are left.
        if (i % 4 == 3) {
            const int victim = static_cast<int>(random() % reference.size());
            EXPECT_EQ(list.DeleteString(victim), static_cast<int>(reference.size()) - 1);
            reference.erase(reference.begin() + victim);
        }
    }
    ASSERT_EQ(list.GetCount(), static_cast<int>(reference.size()));
    for (int i = 0; i < list.GetCount(); ++i) {
        ASSERT_EQ(list.GetText(i), reference[static_cast<std::size_t>(i)].first) << i;
        ASSERT_EQ(list.GetItemData(i), reference[static_cast<std::size_t>(i)].second) << i;
    }
    // The Qt model the view reads must report the same number of rows as the list's own storage.
    EXPECT_EQ(list.model()->rowCount(), list.GetCount());
}

TEST(ListBoxOrder, AddStringsGivesTheOrderOfOneByOneAdding)
{
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        // The existing words grow from 0 to 760 across rounds, so the bulk add meets lists from
        // empty to large.
        const std::vector<std::string> existing = RandomWords(round * 40, random);
        const std::vector<std::string> added = RandomWords(300, random);
        CListBox oneByOne(nullptr, true, false);
        CListBox bulk(nullptr, true, false);
        for (const std::string& text : existing) {
            oneByOne.SetItemData(oneByOne.AddString(text), 1);
            bulk.SetItemData(bulk.AddString(text), 1);
        }
        for (const std::string& text : added)
            oneByOne.SetItemData(oneByOne.AddString(text), 2);
        // A bulk add must reach the model as exactly one change: either one reset or one
        // rowsInserted.
        QSignalSpy resets(bulk.model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(bulk.model(), &QAbstractItemModel::rowsInserted);
        // The second argument is given as data to every added item, matching the 2 set one by one
        // above.
        bulk.AddStrings(added, 2);
        EXPECT_EQ(resets.count() + inserts.count(), 1);
        ASSERT_EQ(Texts(bulk), Texts(oneByOne)) << "round " << round;
        for (int i = 0; i < bulk.GetCount(); ++i)
            ASSERT_EQ(bulk.GetItemData(i), oneByOne.GetItemData(i)) << i;
    }
}

TEST(ListBoxOrder, ManyAddsReachTheViewAsOneChangeWhenLaidOutAndAtTheEnd)
{
    std::mt19937 random(13);
    const std::vector<std::string> words = RandomWords(3000, random);
    CListBox oneByOne(nullptr, true, false);
    CListBox quiet(nullptr, true, false);
    // Shown and sized so that LayOutNow has a laid-out view to bring up to date.
    quiet.resize(200, 200);
    quiet.show();
    QSignalSpy inserts(quiet.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(quiet.model(), &QAbstractItemModel::modelReset);
    {
        // While this guard lives, adds do not reach the model one by one. It learns of them once
        // at LayOutNow and once more when the guard goes out of scope, each time as a reset.
        const CListBox::ManyAdds adds(&quiet);
        for (std::size_t i = 0; i < words.size(); ++i) {
            oneByOne.SetItemData(oneByOne.AddString(words[i]), static_cast<long long>(i));
            quiet.SetItemData(quiet.AddString(words[i]), static_cast<long long>(i));
            if (i == 1000) {
                quiet.LayOutNow(); // the view learns of the first 1001
                EXPECT_EQ(resets.count(), 1);
                EXPECT_EQ(quiet.model()->rowCount(), 1001);
            }
            // Searches during the batch already see every added item, so the list's own storage is
            // current even while the model lags behind.
            ASSERT_EQ(quiet.FindStringExact(-1, words[i]), oneByOne.FindStringExact(-1, words[i]));
        }
        EXPECT_EQ(resets.count(), 1);
    }
    // Leaving the scope gives the second reset; not one rowsInserted came during the batch.
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(inserts.count(), 0);
    ASSERT_EQ(Texts(quiet), Texts(oneByOne));
    for (int i = 0; i < quiet.GetCount(); ++i)
        ASSERT_EQ(quiet.GetItemData(i), oneByOne.GetItemData(i)) << i;
    quiet.AddString("after");
    // Once the guard is gone, a single add goes back to one rowsInserted.
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_EQ(quiet.model()->rowCount(), quiet.GetCount());
}

TEST(ListBoxFind, IgnoresCaseAndMatchesWholeTexts)
{
    for (const bool sorted : {true, false}) {
        SCOPED_TRACE(sorted);
        CListBox list(nullptr, sorted, false);
        // "Power" is a prefix of "PowerMgmt", so only a whole-text match tells them apart.
        for (const char* text : {"PowerMgmt", "ReadDeviceData", "Power"})
            list.AddString(text);
        const int power = list.FindStringExact(-1, "POWERMGMT");
        ASSERT_GE(power, 0);
        EXPECT_EQ(list.GetText(power), "PowerMgmt");
        // Sorted, the items are Power, PowerMgmt, ReadDeviceData. Starting at 0, the search looks
        // at 1, then 2, then wraps round to 0 to find "Power". Unsorted, it finds "Power" at 2.
        EXPECT_EQ(list.GetText(list.FindStringExact(0, "power")), "Power");
        EXPECT_EQ(list.FindStringExact(-1, "PowerMg"), -1);
        EXPECT_EQ(list.FindStringExact(-1, "PowerMgmtX"), -1);
        // No item is empty, so the empty text finds nothing.
        EXPECT_EQ(list.FindStringExact(-1, ""), -1);
    }
    CListBox empty(nullptr, true, false);
    EXPECT_EQ(empty.FindStringExact(-1, "x"), -1);
}

TEST(ListBoxFind, StartIndexSemanticsWithDuplicates)
{
    CListBox list(nullptr, true, false);
    for (const char* text : {"a", "b", "B", "b", "c"})
        list.AddString(text);
    // Items: a b B b c; the b run is 1..3.
    const std::vector<std::pair<int, int>> cases = {{-1, 1}, {0, 1}, {1, 2}, {2, 3},
                                                    {3, 1},  {4, 1}, {99, 1}};
    for (const auto& [start, expected] : cases)
        EXPECT_EQ(list.FindStringExact(start, "B"), expected) << "start " << start;
    EXPECT_EQ(list.FindStringExact(0, "a"), 0); // wraps round to the first item
}

TEST(ListBoxFind, AgreesWithAPlainSearchOnRandomLists)
{
    std::mt19937 random(3);
    for (const bool sorted : {true, false}) {
        for (int round = 0; round < 30; ++round) {
            CListBox list(nullptr, sorted, false);
            for (const std::string& text : RandomWords(40, random))
                list.AddString(text);
            const std::vector<std::string> items = Texts(list);
            for (const std::string& probe : RandomWords(15, random)) {
                // Runs from -1 to the count, so both out-of-range ends are compared with PlainFind
                // as well.
                for (int start = -1; start <= list.GetCount(); ++start)
                    ASSERT_EQ(list.FindStringExact(start, probe),
                              PlainFind(items, start, probe))
                        << "sorted " << sorted << " probe '" << probe << "' start " << start;
            }
        }
    }
}

TEST(ListBoxData, ItemDataFollowsItsItemAndBadIndexesFail)
{
    CListBox list(nullptr, true, false);
    list.SetItemData(list.AddString("m"), 13);
    list.SetItemData(list.AddString("z"), 26);
    // "a" sorts before "m" and "z", shifting them to 1 and 2. The new item's data reads as 0.
    list.AddString("a"); // moves both
    EXPECT_EQ(list.GetItemData(0), 0);
    EXPECT_EQ(list.GetItemData(1), 13);
    EXPECT_EQ(list.GetItemData(2), 26);
    // An index past the end, or -1, gives -1 from GetItemData and SetItemData.
    EXPECT_EQ(list.GetItemData(3), -1);
    EXPECT_EQ(list.GetItemData(-1), -1);
    EXPECT_EQ(list.SetItemData(3, 1), -1);
    EXPECT_EQ(list.SetItemData(0, -5), 0);
    EXPECT_EQ(list.GetItemData(0), -5);
    // GetText on a bad index gives the empty text.
    EXPECT_EQ(list.GetText(7), "");
    EXPECT_EQ(list.DeleteString(3), -1);
    // Deleting "m" leaves 2 items, and "z" keeps its data of 26 at its new index 1.
    EXPECT_EQ(list.DeleteString(1), 2);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "z"}));
    EXPECT_EQ(list.GetItemData(1), 26);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
}

class ShownList : public ::testing::Test {
protected:
    void Show(CListBox& list)
    {
        list.resize(200, 200);
        list.show();
        list.activateWindow();
        // Waits until the window is active, so the clicks and key presses that follow reach the
        // list.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    }
    static void Click(CListBox& list, int row)
    {
        // Mouse events go to the viewport, aimed at the centre of the row's rectangle.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualRect(list.model()->index(row, 0)).center());
    }
};

TEST_F(ShownList, SingleSelectionByCodeIsSilentByTheUserNotifies)
{
    CListBox list(nullptr, true, false);
    for (const char* text : {"c", "a", "b", "d"})
        list.AddString(text);
    Show(list);
    QSignalSpy changes(&list, &CListBox::selChange);

    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(list.SetCurSel(2), 2);
    EXPECT_EQ(list.GetCurSel(), 2);
    // An out-of-range index returns -1 and leaves the current selection as it was, while -1 clears
    // it.
    EXPECT_EQ(list.SetCurSel(9), -1);
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(list.SetCurSel(-1), -1);
    EXPECT_EQ(list.GetCurSel(), -1);
    list.SetCurSel(1);
    // Moves only the current item; the selection stays on 1.
    list.SetCaretIndex(3);
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_EQ(list.currentIndex().row(), 3);
    list.DeleteString(1);
    EXPECT_EQ(list.GetCurSel(), -1); // the selected item went; nothing else is selected
    list.SetCurSel(0);
    list.DeleteString(0); // also when it was the current item, which Qt would pass on
    EXPECT_EQ(list.GetCurSel(), -1);
    list.AddString("a");
    list.AddString("b");
    // None of the changes made by code above emitted selChange.
    EXPECT_EQ(changes.count(), 0);

    Click(list, 2);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(list.GetCurSel(), 2);
    // The Up arrow moves the selection from 2 to 1 and counts as a user change.
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(list.GetCurSel(), 1);
}

TEST_F(ShownList, HandlerThatSelectsByCodeIsNotCalledAgain)
{
    CListBox list(nullptr, true, false);
    for (const char* text : {"a", "b", "c"})
        list.AddString(text);
    Show(list);
    int calls = 0;
    // The handler deletes the clicked item and selects by code. calls stays at 1, so that
    // selection does not call the handler again.
    QObject::connect(&list, &CListBox::selChange, [&] {
        ++calls;
        list.DeleteString(list.GetCurSel());
        list.SetCurSel(0);
    });
    Click(list, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(list.GetCurSel(), 0);
}

TEST_F(ShownList, MultipleSelectionByCodeAndByTheUser)
{
    CListBox list(nullptr, true, true);
    for (const char* text : {"Tcb", "CommDD", "PowerMgmt", "Drm", "AllFiles"})
        list.AddString(text);
    // AllFiles CommDD Drm PowerMgmt Tcb
    Show(list);
    QSignalSpy changes(&list, &CListBox::selChange);

    // Index -1 applies the change to every item.
    list.SetSel(true, -1);
    EXPECT_EQ(list.GetSelCount(), 5);
    list.SetSel(false, 0);
    list.SetSel(false, 2);
    // Selecting an item that is already selected keeps it selected and adds nothing.
    list.SetSel(true, 1); // already highlighted
    EXPECT_EQ(list.GetSelItems(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(list.GetSelCount(), 3);
    EXPECT_TRUE(list.GetSel(3));
    EXPECT_FALSE(list.GetSel(2));
    // An out-of-range index reads as not selected.
    EXPECT_FALSE(list.GetSel(17));
    list.SetSel(false, -1);
    EXPECT_EQ(list.GetSelCount(), 0);
    EXPECT_EQ(changes.count(), 0);

    Click(list, 0);
    Click(list, 4);
    EXPECT_EQ(changes.count(), 2);
    // In multiple selection each click toggles its own item and leaves the others as they were.
    EXPECT_EQ(list.GetSelItems(), (std::vector<int>{0, 4})); // each click toggles one item
    Click(list, 0);
    EXPECT_EQ(list.GetSelItems(), std::vector<int>{4});
}

} // namespace
