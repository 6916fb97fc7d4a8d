// The list box's item tree: positions and bounds against a plain vector, and the work of each
// operation, which must grow with the logarithm of the list's length, not with the length.
#include "wizard/base/ListItems.h"
#include "wizard/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using Item = CListItems::Item;

std::string Folded(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Texts with long equal beginnings and mixed case, so that comparisons pass whole words of
// equal bytes and then differ in case only or in a letter.
std::string RandomText(std::mt19937& random)
{
    const std::string letters = "aAbB0-";
    std::uniform_int_distribution<int> length(0, 3);
    std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
    std::string text = random() % 2 == 0 ? "35000000000" : "3500000000A";
    text.resize(random() % (text.size() + 1));
    for (int n = length(random); n > 0; --n)
        text += letters[letter(random)];
    if (random() % 4 == 0)
        text += "-Aa-Bb-Cc-Dd"; // well past a word
    return text;
}

void ExpectSameItems(const CListItems& items, const std::vector<Item>& expected)
{
    ASSERT_EQ(items.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < items.Count(); ++i) {
        ASSERT_EQ(items.At(i).text, expected[static_cast<std::size_t>(i)].text) << i;
        ASSERT_EQ(items.At(i).data, expected[static_cast<std::size_t>(i)].data) << i;
    }
}

TEST(ListItems, InsertsAndErasesAnywhereMatchAPlainVector)
{
    std::mt19937 random(5);
    CListItems items;
    std::vector<Item> expected;
    for (long long serial = 0; serial < 30000; ++serial) {
        const auto count = static_cast<int>(expected.size());
        const int roll = static_cast<int>(random() % 10);
        if (roll < 6 || count == 0) {
            // Mostly at either end, as lists are filled, else anywhere.
            const int index = roll == 0  ? 0
                              : roll < 3 ? count
                                         : static_cast<int>(random() % (count + 1));
            items.Insert(index, {std::to_string(serial), serial});
            expected.insert(expected.begin() + index, {std::to_string(serial), serial});
        } else {
            const int index = static_cast<int>(random() % count);
            items.Erase(index);
            expected.erase(expected.begin() + index);
        }
        if (serial % 997 == 0 && count > 0) {
            const int probe = static_cast<int>(random() % count);
            ASSERT_EQ(items.At(probe).data, expected[static_cast<std::size_t>(probe)].data);
        }
    }
    ExpectSameItems(items, expected);
    items.At(3).data = -7;
    expected[3].data = -7;
    ExpectSameItems(items, expected);

    // Taken out whole and put back, as one change of the list.
    std::vector<Item> all = items.TakeAll();
    EXPECT_EQ(items.Count(), 0);
    ASSERT_EQ(all.size(), expected.size());
    items.Assign(std::move(all));
    ExpectSameItems(items, expected);
    while (items.Count() > 0)
        items.Erase(items.Count() / 2);
    items.Insert(0, {"again", 1});
    EXPECT_EQ(items.At(0).text, "again");
}

TEST(ListItems, BoundsOfSortedItemsMatchAPlainVector)
{
    std::mt19937 random(9);
    const auto before = [](const std::string& a, const std::string& b) {
        return Folded(a) < Folded(b);
    };
    CListItems items;
    std::vector<std::string> expected;
    for (int i = 0; i < 6000; ++i) {
        const std::string text = RandomText(random);
        const auto place = std::upper_bound(expected.begin(), expected.end(), text, before);
        const int index = items.UpperBound(text);
        ASSERT_EQ(index, place - expected.begin()) << text;
        items.Insert(index, {text, i});
        expected.insert(place, text);
    }
    for (int i = 0; i < 2000; ++i) {
        const std::string probe = RandomText(random);
        const auto lower = std::lower_bound(expected.begin(), expected.end(), probe, before);
        const auto upper = std::upper_bound(expected.begin(), expected.end(), probe, before);
        ASSERT_EQ(items.LowerBound(probe), lower - expected.begin()) << probe;
        ASSERT_EQ(items.UpperBound(probe), upper - expected.begin()) << probe;
        // The upper bound right after the lower one, as an insert after a search asks it.
        ASSERT_EQ(items.LowerBound(probe), lower - expected.begin()) << probe;
    }
    for (int i = 0; i < items.Count(); ++i)
        ASSERT_EQ(items.At(i).text, expected[static_cast<std::size_t>(i)]) << i;
    CListItems empty;
    EXPECT_EQ(empty.LowerBound("x"), 0);
    EXPECT_EQ(empty.UpperBound(""), 0);
}

TEST(ListItems, InsertsAfterSearchesGoWhereTheirIndexSays)
{
    // A search remembers its way down, which an insert at the index it found takes again: the
    // insert must land at its index whatever came between (another search, reads, an erase)
    // and also at an index the last search did not find.
    std::mt19937 random(17);
    const auto before = [](const std::string& a, const std::string& b) {
        return Folded(a) < Folded(b);
    };
    CListItems items;
    std::vector<std::string> expected;
    for (int step = 0; step < 20000; ++step) {
        const std::string text = RandomText(random);
        const auto count = static_cast<int>(expected.size());
        const bool upper = random() % 2 == 0;
        const int found = upper ? items.UpperBound(text) : items.LowerBound(text);
        const auto bound = upper ? std::upper_bound(expected.begin(), expected.end(), text, before)
                                 : std::lower_bound(expected.begin(), expected.end(), text, before);
        ASSERT_EQ(found, bound - expected.begin()) << text;
        int index = found;
        switch (random() % 6) {
        case 0: // another search in between
            items.LowerBound(RandomText(random));
            break;
        case 1: // reads in between
            if (count > 0)
                items.At(static_cast<int>(random() % count));
            break;
        case 2: // at the other bound, not the one searched for (they differ beside equals)
            index = static_cast<int>(
                (upper ? std::lower_bound(expected.begin(), expected.end(), text, before)
                       : std::upper_bound(expected.begin(), expected.end(), text, before)) -
                expected.begin());
            break;
        case 3: // an erase at or after the place in between, then the same index
            if (found < count) {
                const int erased = found + static_cast<int>(random() % (count - found));
                items.Erase(erased);
                expected.erase(expected.begin() + erased);
            }
            break;
        default:
            break;
        }
        items.Insert(index, {text, step});
        expected.insert(expected.begin() + index, text);
        if (step % 1000 == 0) {
            for (int i = 0; i < items.Count(); ++i)
                ASSERT_EQ(items.At(i).text, expected[static_cast<std::size_t>(i)]) << i;
        }
    }
    ASSERT_EQ(items.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < items.Count(); ++i)
        ASSERT_EQ(items.At(i).text, expected[static_cast<std::size_t>(i)]) << i;
}

TEST(ListItems, AChangeAfterASearchLeavesNoStaleWayForTheInsert)
{
    // After a search, a change that moves the items; then an insert at the index that the
    // search found, which must not take the way the search had remembered.
    using Change = void (*)(CListItems&, std::vector<Item>&);
    const std::pair<const char*, Change> changes[] = {
        {"erase before",
         [](CListItems& items, std::vector<Item>& expected) {
             items.Erase(0);
             expected.erase(expected.begin());
         }},
        {"insert before",
         [](CListItems& items, std::vector<Item>& expected) {
             items.Insert(3, {"0003a", 7});
             expected.insert(expected.begin() + 3, {"0003a", 7});
         }},
        {"assigned anew",
         [](CListItems& items, std::vector<Item>& expected) {
             expected.erase(expected.begin(), expected.begin() + 100);
             items.Assign(expected);
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        CListItems items;
        std::vector<Item> expected;
        char text[16];
        for (int i = 0; i < 3000; ++i) {
            std::snprintf(text, sizeof text, "%04d", 2 * i);
            items.Insert(i, {text, i});
            expected.push_back({text, i});
        }
        const int found = items.LowerBound("1001");
        ASSERT_EQ(found, 501);
        change(items, expected);
        items.Insert(found, {"new", -1});
        expected.insert(expected.begin() + found, {"new", -1});
        ExpectSameItems(items, expected);
    }
}

TEST(CompareNoCase, FoldsAsciiCapitalsOnlyInTextsOfAnyLength)
{
    // Letters and the bytes next to 'A', 'Z', 'a' and 'z', and bytes above 127.
    const std::string bytes = "aAzZ@[`{0\x80\xC4\xE4\xFF";
    const auto sign = [](int order) { return (order > 0) - (order < 0); };
    std::mt19937 random(4);
    for (int round = 0; round < 20000; ++round) {
        std::string a;
        for (std::size_t n = random() % 20; n > 0; --n)
            a += bytes[random() % bytes.size()];
        std::string b = a;
        if (!b.empty() && random() % 3 != 0)
            b[random() % b.size()] = bytes[random() % bytes.size()];
        if (random() % 4 == 0)
            b.resize(random() % (b.size() + 1));
        const std::string x = Folded(a);
        const std::string y = Folded(b);
        const int expected =
            x == y ? 0
            : std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                           [](char p, char q) {
                                               return static_cast<unsigned char>(p) <
                                                      static_cast<unsigned char>(q);
                                           })
                ? -1
                : 1;
        ASSERT_EQ(sign(CompareNoCase(a, b)), expected) << a << " / " << b;
    }
}

// Nodes visited per operation on a sorted list of `count` IMEI-like texts.
struct Work {
    double find = 0;
    double read = 0;
    double change = 0;
};

Work WorkPerOperation(int count)
{
    std::vector<Item> sorted;
    sorted.reserve(static_cast<std::size_t>(count));
    char text[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "35%013d", 2 * i);
        sorted.push_back({text, 0});
    }
    CListItems items;
    items.Assign(std::move(sorted));
    std::mt19937 random(1);
    constexpr int kRounds = 300;
    Work work;
    const auto numbers = static_cast<std::uint32_t>(2 * count); // the held ones and between
    std::uint64_t start = items.NodesVisited();
    for (int round = 0; round < kRounds; ++round) {
        std::snprintf(text, sizeof text, "35%013d", static_cast<int>(random() % numbers));
        items.LowerBound(text);
    }
    work.find = static_cast<double>(items.NodesVisited() - start) / kRounds;
    start = items.NodesVisited();
    for (int round = 0; round < kRounds; ++round)
        items.At(static_cast<int>(random() % count));
    work.read = static_cast<double>(items.NodesVisited() - start) / kRounds;
    start = items.NodesVisited();
    for (int round = 0; round < kRounds; ++round) {
        std::snprintf(text, sizeof text, "35%013d", 2 * static_cast<int>(random() % count) + 1);
        const int index = items.UpperBound(text);
        items.Insert(index, {text, 0});
        items.Erase(static_cast<int>(random() % items.Count()));
    }
    work.change = static_cast<double>(items.NodesVisited() - start) / kRounds;
    return work;
}

TEST(ListItems, WorkPerOperationGrowsWithTheLogarithmOfTheLength)
{
    const Work small = WorkPerOperation(1000);
    const Work large = WorkPerOperation(1000000);
    // A thousand times the items: a level or two more of the tree, never a pass over them.
    EXPECT_LE(large.find, small.find + 3) << small.find << " -> " << large.find;
    EXPECT_LE(large.read, small.read + 3) << small.read << " -> " << large.read;
    EXPECT_LE(large.change, small.change + 9) << small.change << " -> " << large.change;
    EXPECT_LE(large.change, 20);
}

} // namespace
