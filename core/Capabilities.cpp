/*
 * Parses the "name=number," capability set texts and converts between chosen capability names and
 * a 64-character string of '0' and '1' positions. It also picks the set in force and the IMEI
 * limit from two flags: whether an ACS Publisher ID is present and whether manufacturer
 * capabilities are chosen. ParseSet feeds both BuildCapabilityString and NamesFromBits, which look
 * items up linearly, so on duplicate names or numbers the first item in the set text wins. The
 * comma-list helpers at the end split and count plain lists and share no state with the rest.
 */
#include "core/Capabilities.h"

#include "core/StringFunctions.h"
#include "resources/StringTable.h"

#include <algorithm>
#include <utility>

namespace capabilities {
namespace {

const Capability* FindByName(const std::vector<Capability>& set, const std::string& name)
{
    for (const Capability& item : set) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

const Capability* FindByNumber(const std::vector<Capability>& set, int number)
{
    for (const Capability& item : set) {
        if (item.number == number)
            return &item;
    }
    return nullptr;
}

} // namespace

int SetIdInForce(bool acsPubId, bool manufacturerCaps)
{
    if (!acsPubId)
        return resources::IDS_BASIC_CAPABILITIES;
    return manufacturerCaps ? resources::IDS_MANUFACTURER_CAPABILITIES
                            : resources::IDS_PUBLISHER_CAPABILITIES;
}

const std::string& SetInForce(bool acsPubId, bool manufacturerCaps)
{
    return resources::LoadString(SetIdInForce(acsPubId, manufacturerCaps));
}

std::vector<Capability> ParseSet(const std::string& setText)
{
    std::vector<Capability> items;
    std::size_t pos = 0;
    for (;;) {
        // Only a piece followed by a comma becomes an item, so "a=1,b=2" yields just a=1.
        const std::size_t comma = setText.find(',', pos);
        if (comma == std::string::npos)
            break;
        auto [name, number] = SplitKeyValue(setText.substr(pos, comma - pos));
        pos = comma + 1;
        items.push_back({std::move(name), ParseAtoi(number)});
    }
    return items;
}

int ImeiLimit(bool acsPubId, bool manufacturerCaps)
{
    if (!acsPubId)
        return 1;
    // kUnlimited is -1, so LimitWarning must test for it before comparing counts.
    return manufacturerCaps ? kUnlimited : 1000;
}

int LimitWarning(int count, bool acsPubId, bool manufacturerCaps, bool laterEntry)
{
    const int limit = ImeiLimit(acsPubId, manufacturerCaps);
    // With an ACS ID and no manufacturer capabilities, a count of 1000 gives 0 and 1001 gives
    // IDS_IMEI_LIMIT_1000. Manufacturer sets never warn.
    if (limit == kUnlimited || count <= limit)
        return 0;
    // Without an ACS ID the limit is 1, so any second IMEI warns; laterEntry only chooses which
    // text is shown.
    if (!acsPubId)
        return laterEntry ? resources::IDS_ONE_IMEI_BASIC_CAPABILITY
                          : resources::IDS_ONE_IMEI_WITHOUT_ACS;
    return resources::IDS_IMEI_LIMIT_1000;
}

std::string BuildCapabilityString(const std::vector<std::string>& names, const std::string& setText)
{
    const std::vector<Capability> set = ParseSet(setText);
    // A name missing from the set, or mapped to a number outside 0..63 (for example 70), leaves
    // every position at '0'.
    std::string bits(kBitCount, '0');
    for (const std::string& name : names) {
        const Capability* item = FindByName(set, name);
        if (item != nullptr && item->number >= 0 && item->number < kBitCount)
            bits[static_cast<std::size_t>(item->number)] = '1';
    }
    return bits;
}

std::string NamesFromBits(const std::string& bits, const std::string& setText)
{
    const std::vector<Capability> set = ParseSet(setText);
    std::string names;
    // Characters past position 63 are ignored, and a shorter string checks only its own positions.
    // A '1' with no item of that number is skipped.
    const std::size_t positions = std::min<std::size_t>(bits.size(), kBitCount);
    for (std::size_t n = 0; n < positions; ++n) {
        if (bits[n] != '1')
            continue;
        const Capability* item = FindByNumber(set, static_cast<int>(n));
        if (item == nullptr)
            continue;
        names += item->name;
        names += ',';
    }
    // Drops the comma added after the last name; when no name matched, the result stays empty.
    if (!names.empty())
        names.pop_back();
    return names;
}

bool IsPreselected(const std::string& name)
{
    // An exact, case-sensitive comparison, so "tcb" counts as preselected.
    return name != "Tcb" && name != "Drm" && name != "AllFiles";
}

} // namespace capabilities

int CountItems(const std::string& text, const std::function<void(int)>& onItem)
{
    int count = 0;
    std::size_t pos = 0;
    // Empty text gives 0. "a,b," gives 2, because pos reaches the end right after the final comma,
    // while "a,,b" gives 3.
    while (pos < text.size()) {
        if (onItem)
            onItem(count);
        ++count;
        const std::size_t comma = text.find(',', pos);
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return count;
}

std::vector<std::string> SplitAtCommas(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Each comma closes a piece, so "a,,b" gives "a", "", "b", and "a," gives "a", "".
    for (;;) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

std::string JoinFirstItems(const std::string& text, int n, int& total)
{
    total = 0;
    // Empty text counts as zero pieces here, unlike SplitAtCommas, which returns one empty piece.
    if (text.empty())
        return {};
    // Every comma starts a new piece; the shown text is the prefix before the n-th comma.
    std::size_t shownEnd = text.size();
    int pieces = 1;
    // Counting goes on past the n-th comma so that total holds every piece. For "a,b,c" with n =
    // 2, shownEnd stops at the second comma, giving "a,b" with total 3.
    for (std::size_t pos = text.find(','); pos != std::string::npos;
         pos = text.find(',', pos + 1)) {
        if (pieces == n)
            shownEnd = pos;
        ++pieces;
    }
    total = pieces;
    // An n of zero or less returns empty text but still reports total. An n at or above the piece
    // count returns the whole text.
    if (n <= 0)
        return {};
    return text.substr(0, shownEnd);
}
