// The capabilities of the phones-and-capabilities step, the three capability sets, the
// 64-character capability string, the IMEI list and the IMEI limits: plain logic on 8-bit
// texts, shared by the Step 4 page, the page contract and the IMEI editor.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace capabilities {

inline constexpr int kUnlimited = -1;
inline constexpr int kBitCount = 64;

struct Capability {
    std::string name;
    int number;
};

// The set in force: basic without an ACS Publisher ID, else manufacturer when the
// manufacturer box is checked, else publisher (IDS_BASIC_CAPABILITIES and so on). Returns the
// set's text.
const std::string& SetInForce(bool acsPubId, bool manufacturerCaps);
int SetIdInForce(bool acsPubId, bool manufacturerCaps);
// The items of a set text "name=number," ... (text after the last comma is no item).
std::vector<Capability> ParseSet(const std::string& setText);
// 1, 1000 or kUnlimited.
int ImeiLimit(bool acsPubId, bool manufacturerCaps);
// 0 or the string id of the warning (IDS_ONE_IMEI_WITHOUT_ACS, or IDS_ONE_IMEI_BASIC_CAPABILITY
// on a later entry, or IDS_IMEI_LIMIT_1000).
int LimitWarning(int count, bool acsPubId, bool manufacturerCaps, bool laterEntry);
// 64 characters "0"/"1" from the selected names under a set.
std::string BuildCapabilityString(const std::vector<std::string>& names,
                                  const std::string& setText);
// The names of the set capabilities, in number order, joined by ",".
std::string NamesFromBits(const std::string& bits, const std::string& setText);
// Whether the page offers the capability highlighted (all but "Tcb", "Drm", "AllFiles").
bool IsPreselected(const std::string& name);

} // namespace capabilities

// The number of comma-separated items (a final comma adds none). `onItem`, when given, is
// called with each item's index before the item is counted (a long count can show progress).
int CountItems(const std::string& text, const std::function<void(int)>& onItem = {});
// The pieces of a comma-separated list, empty ones included ("" gives one empty piece).
std::vector<std::string> SplitAtCommas(const std::string& text);
// The first `n` pieces joined with ","; `total` receives the number of pieces.
std::string JoinFirstItems(const std::string& text, int n, int& total);
