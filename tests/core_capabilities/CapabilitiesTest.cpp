// The capability sets, the capability string, the IMEI list helpers and the IMEI limits.
#include "core/Capabilities.h"

#include "resources/StringTable.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace capabilities;

namespace {

// The twenty capabilities and their numbers.
const std::map<std::string, int> kAllNumbers = {
    {"Tcb", 0},
    {"CommDD", 1},
    {"PowerMgmt", 2},
    {"MultimediaDD", 3},
    {"ReadDeviceData", 4},
    {"WriteDeviceData", 5},
    {"Drm", 6},
    {"TrustedUI", 7},
    {"ProtServ", 8},
    {"DiskAdmin", 9},
    {"NetworkControl", 10},
    {"AllFiles", 11},
    {"SwEvent", 12},
    {"NetworkServices", 13},
    {"LocalServices", 14},
    {"ReadUserData", 15},
    {"WriteUserData", 16},
    {"Location", 17},
    {"SurroundingsDD", 18},
    {"UserEnvironment", 19},
};

// The thirteen basic names in the order the table's basic set lists them; set comparisons below
// depend on this order.
const std::vector<std::string> kBasicNames = {
    "PowerMgmt", "ReadDeviceData",  "WriteDeviceData", "TrustedUI",    "ProtServ",
    "SwEvent",   "NetworkServices", "LocalServices",   "ReadUserData", "WriteUserData",
    "Location",  "SurroundingsDD",  "UserEnvironment"};
// The four names the publisher set adds to the basic set, in the order the publisher text appends
// them.
const std::vector<std::string> kPublisherOnly = {"CommDD", "DiskAdmin", "MultimediaDD",
                                                 "NetworkControl"};
// The only names that the manufacturer set holds and the other sets lack, in number order: 0, 6,
// 11.
const std::vector<std::string> kManufacturerOnly = {"Tcb", "Drm", "AllFiles"};

// Keeps the parsed names in parse order, so two sets can be compared as name sequences.
std::vector<std::string> Names(const std::vector<Capability>& set)
{
    std::vector<std::string> names;
    for (const Capability& item : set)
        names.push_back(item.name);
    return names;
}

// a is taken by value, so the caller's vector stays unchanged and the result is a followed by b.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds kBitCount characters of '0' with '1' at each given index; BitsAt({2, 4}) starts "00101"
// and the rest are zeros. Each position must be below kBitCount.
std::string BitsAt(std::initializer_list<int> positions)
{
    std::string bits(kBitCount, '0');
    for (int n : positions)
        bits[static_cast<std::size_t>(n)] = '1';
    return bits;
}

struct SetCase {
    const char* label;
    bool acs;
    bool box;
    int id;
    int limit;
};

// Without an ACS Pub ID the box changes nothing: the basic set and one IMEI apply. With an ID,
// checking the box switches from the publisher set and 1000 IMEIs to the manufacturer set with no
// limit.
const SetCase kSets[] = {
    {"basic", false, false, 265, 1},
    {"basic even with the box", false, true, 265, 1},
    {"publisher", true, false, 266, 1000},
    {"manufacturer", true, true, 267, kUnlimited},
};

} // namespace

TEST(CapabilitySets, SetAndLimitFollowAcsAndBox)
{
    for (const SetCase& c : kSets) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SetIdInForce(c.acs, c.box), c.id);
        // Comparing addresses checks that SetInForce hands back the table's own string, not a
        // copy.
        EXPECT_EQ(&SetInForce(c.acs, c.box), &resources::LoadString(c.id));
        EXPECT_EQ(ImeiLimit(c.acs, c.box), c.limit);
    }
}

// Each set text must end in a comma, which ParseSet needs to keep the last pair, and each parsed
// number must match kAllNumbers.
TEST(CapabilitySets, StringTableTextsParseToTheCapabilityTable)
{
    const struct {
        int id;
        std::vector<std::string> names;
    } sets[] = {
        {265, kBasicNames},
        {266, Joined(kBasicNames, kPublisherOnly)},
        {267,
         {"Tcb",
          "CommDD",
          "PowerMgmt",
          "MultimediaDD",
          "ReadDeviceData",
          "WriteDeviceData",
          "Drm",
          "TrustedUI",
          "ProtServ",
          "DiskAdmin",
          "NetworkControl",
          "AllFiles",
          "SwEvent",
          "NetworkServices",
          "LocalServices",
          "ReadUserData",
          "WriteUserData",
          "Location",
          "SurroundingsDD",
          "UserEnvironment"}},
    };
    for (const auto& set : sets) {
        SCOPED_TRACE(set.id);
        const std::string& text = resources::LoadString(set.id);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), ',');
        const std::vector<Capability> items = ParseSet(text);
        EXPECT_EQ(Names(items), set.names);
        for (const Capability& item : items)
            EXPECT_EQ(item.number, kAllNumbers.at(item.name)) << item.name;
    }
    // Counts: 13 basic, 13 + 4 = 17 publisher, 17 + 3 = 20 manufacturer.
    EXPECT_EQ(ParseSet(resources::LoadString(265)).size(), 13u);
    EXPECT_EQ(ParseSet(resources::LoadString(266)).size(), 17u);
    EXPECT_EQ(ParseSet(resources::LoadString(267)).size(), 20u);
}

TEST(CapabilitySets, ParseReadsNumbersLikeAtoiAndIgnoresTextAfterTheLastComma)
{
    // Trace: "B=12x" stops at the x and gives 12, "C=" and "E" give 0, " F = 7" keeps its blanks
    // in the name and reads 7 past the leading blank, and "Tail=9" lies after the last comma, so
    // it is dropped, leaving six items.
    const std::vector<Capability> items = ParseSet("A=3,B=12x,C=,D=-4,E, F = 7,Tail=9");
    ASSERT_EQ(items.size(), 6u);
    const std::vector<std::pair<std::string, int>> expected = {{"A", 3},  {"B", 12}, {"C", 0},
                                                               {"D", -4}, {"E", 0},  {" F ", 7}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(items[i].name, expected[i].first);
        EXPECT_EQ(items[i].number, expected[i].second);
    }
    EXPECT_TRUE(ParseSet("").empty());
    // With no comma no pair is complete, so nothing is parsed.
    EXPECT_TRUE(ParseSet("NoComma=1").empty());
    // A digit run beyond int stays a (saturated) number instead of overflowing.
    EXPECT_GT(ParseSet("Big=99999999999999999999,").at(0).number, 63);
}

// Only the manufacturer set has names left unhighlighted, exactly Tcb, Drm and AllFiles in that
// order; the basic and publisher sets come fully preselected.
TEST(CapabilitySets, PreselectionLeavesOutExactlyTcbDrmAndAllFiles)
{
    for (const SetCase& c : kSets) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> unhighlighted;
        for (const Capability& item : ParseSet(SetInForce(c.acs, c.box))) {
            if (!IsPreselected(item.name))
                unhighlighted.push_back(item.name);
        }
        if (c.id == 267) {
            EXPECT_EQ(unhighlighted, kManufacturerOnly);
        } else {
            EXPECT_TRUE(unhighlighted.empty());
        }
    }
    // Matched exactly: other spellings are highlighted.
    EXPECT_TRUE(IsPreselected("tcb"));
    EXPECT_TRUE(IsPreselected("Drm "));
    // An empty name matches none of the three, so it counts as preselected.
    EXPECT_TRUE(IsPreselected(""));
}

// Each selected name sets the character at its number: all twenty manufacturer names give twenty
// 1s followed by 44 0s.
TEST(CapabilityString, AllOfASetSelected)
{
    const std::string manufacturer = BuildCapabilityString(
        Names(ParseSet(resources::LoadString(267))), resources::LoadString(267));
    EXPECT_EQ(manufacturer, std::string(20, '1') + std::string(44, '0'));

    const std::string basic = BuildCapabilityString(kBasicNames, resources::LoadString(265));
    EXPECT_EQ(basic, BitsAt({2, 4, 5, 7, 8, 12, 13, 14, 15, 16, 17, 18, 19}));

    const std::string publisher =
        BuildCapabilityString(Joined(kBasicNames, kPublisherOnly), resources::LoadString(266));
    EXPECT_EQ(publisher, BitsAt({1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19}));
}

TEST(CapabilityString, NamesOutsideTheSetAndOddNumbersSetNothing)
{
    const std::string& basic = resources::LoadString(265);
    // An empty selection still yields the full 64 characters, all '0'.
    EXPECT_EQ(BuildCapabilityString({}, basic), std::string(64, '0'));
    // Lacking from the set, or spelled differently: position stays "0".
    EXPECT_EQ(BuildCapabilityString({"Tcb", "CommDD", "powermgmt", "PowerMgmt "}, basic),
              std::string(64, '0'));
    // Tcb is absent from the publisher set, so only SwEvent's position 12 is set.
    EXPECT_EQ(BuildCapabilityString({"Tcb", "SwEvent"}, resources::LoadString(266)), BitsAt({12}));
    // Numbers outside 0..63 are ignored, 63 is the last position.
    EXPECT_EQ(
        BuildCapabilityString({"Neg", "High", "Top", "Out"}, "Neg=-1,High=64,Top=63,Out=999,"),
        BitsAt({63}));
}

// NamesFromBits reads at most 64 positions, treats only '1' as set, and names a position only when
// the given set holds a capability with that number, joining the names in number order with
// commas.
TEST(CapabilityString, NamesFromBitsUnderEachSet)
{
    const struct {
        const char* label;
        int set;
        std::string bits;
        std::string names;
    } cases[] = {
        {"two basic", 265, BitsAt({2, 4}), "PowerMgmt,ReadDeviceData"},
        {"number order, not set order", 266, BitsAt({1, 2, 19}),
         "CommDD,PowerMgmt,UserEnvironment"},
        {"0 basic", 265, BitsAt({0}), ""},
        {"6 basic", 265, BitsAt({6}), ""},
        {"11 basic", 265, BitsAt({11}), ""},
        {"0 publisher", 266, BitsAt({0}), ""},
        {"6 publisher", 266, BitsAt({6}), ""},
        {"11 publisher", 266, BitsAt({11}), ""},
        {"0 manufacturer", 267, BitsAt({0}), "Tcb"},
        {"6 manufacturer", 267, BitsAt({6}), "Drm"},
        {"11 manufacturer", 267, BitsAt({11}), "AllFiles"},
        {"0 6 11 manufacturer", 267, BitsAt({0, 6, 11}), "Tcb,Drm,AllFiles"},
        {"publisher capability under basic", 265, BitsAt({1, 3, 9, 10}), ""},
        {"positions beyond the capabilities", 267, BitsAt({20, 40, 63}), ""},
        {"empty", 267, "", ""},
        {"all zero", 267, std::string(64, '0'), ""},
        {"short hand-edited value", 265, "0010", "PowerMgmt"},
        {"characters other than 1 count as 0", 265, "00x0Y", ""},
        {"long value: position 64 on is not read", 267, std::string(64, '0') + "1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(NamesFromBits(c.bits, resources::LoadString(c.set)), c.names);
    }
}

// Selecting every name of a set and converting back gives as many names as the set holds, for each
// of the four cases.
TEST(CapabilityString, RoundTripKeepsTheSelectionOfEachSet)
{
    for (const SetCase& c : kSets) {
        SCOPED_TRACE(c.label);
        const std::string& set = SetInForce(c.acs, c.box);
        std::string all;
        for (const Capability& item : ParseSet(set))
            all += (all.empty() ? "" : ",") + item.name;
        const std::string bits = BuildCapabilityString(Names(ParseSet(set)), set);
        ASSERT_EQ(bits.size(), 64u);
        // Back in number order: for the manufacturer set that is the set's own order.
        const std::string names = NamesFromBits(bits, set);
        EXPECT_EQ(CountItems(names), static_cast<int>(ParseSet(set).size()));
        if (c.id == 267) {
            EXPECT_EQ(names, all);
        }
    }
}

// The count is the number of commas plus one, minus one when the text ends with a comma, and zero
// for empty text: "a,b," gives 2 + 1 - 1 = 2, "," gives 1, and ",a" gives 2.
TEST(ImeiList, CountItems)
{
    const struct {
        std::string text;
        int count;
    } cases[] = {
        {"", 0},  {"1", 1},  {"1,2", 2},  {"a,b,", 2}, {",a", 2},
        {",", 1}, {",,", 2}, {"a,,b", 3}, {" ", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountItems(c.text), c.count) << '"' << c.text << '"';
}

// The callback gets 0, 1, ... once per counted item, in order, and the return equals the number of
// calls; "a,b," yields 0 and 1.
TEST(ImeiList, CountItemsCallsBackForEachItemInOrder)
{
    for (const std::string text : {"", "a", "a,b,", "a,,b"}) {
        std::vector<int> seen;
        const int count = CountItems(text, [&seen](int index) { seen.push_back(index); });
        std::vector<int> expected(static_cast<std::size_t>(CountItems(text)));
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = static_cast<int>(i);
        EXPECT_EQ(count, static_cast<int>(expected.size())) << '"' << text << '"';
        EXPECT_EQ(seen, expected) << '"' << text << '"';
    }
}

namespace {

// Joins count six-digit numbers counting up from 100000; Imeis(3) is "100000,100001,100002".
std::string Imeis(int count, const char* separator = ",")
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += separator;
        text += std::to_string(100000 + i);
    }
    return text;
}

} // namespace

// The first n comma pieces are rejoined with commas, and total counts every piece, including an
// empty one after a final comma, so "a,b," totals 3 here while CountItems gives 2.
TEST(ImeiList, JoinFirstItems)
{
    const struct {
        const char* label;
        std::string text;
        int n;
        std::string shown;
        int total;
    } cases[] = {
        {"empty", "", 30, "", 0},
        {"one", "123", 30, "123", 1},
        {"final comma gives an empty last piece", "a,b,", 30, "a,b,", 3},
        {"leading comma", ",a", 30, ",a", 2},
        {"only a comma", ",", 30, ",", 2},
        {"30 shown whole", Imeis(30), 30, Imeis(30), 30},
        {"31 cut to 30", Imeis(31), 30, Imeis(30), 31},
        {"1000 cut to 30", Imeis(1000), 30, Imeis(30), 1000},
        {"cut before an empty piece", "a,b,", 2, "a,b", 3},
        {"first piece only", "a,b,c", 1, "a", 3},
        {"none asked for", "a,b", 0, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starting from -7 shows that total is written in each case, even for empty text or n of
        // zero.
        int total = -7;
        EXPECT_EQ(JoinFirstItems(c.text, c.n, total), c.shown);
        EXPECT_EQ(total, c.total);
    }
}

// The last argument of LimitWarning separates the first check from the check on re-entering the
// page; only without an ACS Pub ID do the two return different ids, and 0 means no warning.
TEST(ImeiLimits, WarningTable)
{
    const struct {
        int count;
        bool acs;
        bool box;
        int first; // Next, unchecking the box
        int later; // entering the page again
    } cases[] = {
        // No ACS Publisher ID: one IMEI.
        {0, false, false, 0, 0},
        {1, false, false, 0, 0},
        {2, false, false, 209, 288},
        {1001, false, false, 209, 288},
        {2, false, true, 209, 288}, // a box checked without an ID changes nothing
        // ACS Publisher ID, box unchecked: 1000 IMEIs.
        {1, true, false, 0, 0},
        {2, true, false, 0, 0},
        {1000, true, false, 0, 0},
        {1001, true, false, 210, 210},
        // ACS Publisher ID, box checked: no limit.
        {1001, true, true, 0, 0},
        {1000000, true, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " acs " << c.acs << " box " << c.box);
        EXPECT_EQ(LimitWarning(c.count, c.acs, c.box, false), c.first);
        EXPECT_EQ(LimitWarning(c.count, c.acs, c.box, true), c.later);
        // A warning exactly when the count is above the limit.
        const int limit = ImeiLimit(c.acs, c.box);
        EXPECT_EQ(c.first != 0, limit != kUnlimited && c.count > limit);
    }
}
