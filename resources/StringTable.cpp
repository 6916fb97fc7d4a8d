/*
 * Joins the per-area string parts into one map keyed by id, built once on the first lookup, and
 * answers LoadString and HasString from it. A missing id yields a reference to a function-local
 * static empty string, so every returned reference stays valid for the rest of the program.
 */
#include "resources/StringTable.h"

#include "resources/strings/StringParts.h"

#include <map>
#include <stdexcept>

namespace resources {
namespace {

const std::map<int, std::string>& Table()
{
    static const std::map<int, std::string> table = [] {
        std::map<int, std::string> joined;
        const std::span<const StringEntry> parts[] = {
            parts::Common(),       parts::Stores(),    parts::Frame(), parts::Step1(),
            parts::Step2(),        parts::Step3(),     parts::Step4(), parts::Step5(),
            parts::Capabilities(), parts::ImeiEditor()};
        for (const auto& part : parts) {
            for (const StringEntry& entry : part) {
                // emplace keeps the first entry and reports false on a repeated id, which turns a
                // duplicate id across or within parts into a logic_error thrown from the first
                // lookup.
                if (!joined.emplace(entry.id, entry.text).second)
                    throw std::logic_error("string " + std::to_string(entry.id) +
                                           " is defined twice");
            }
        }
        return joined;
    }();
    return table;
}

} // namespace

const std::string& LoadString(int id)
{
    static const std::string empty;
    const auto& table = Table();
    const auto found = table.find(id);
    return found == table.end() ? empty : found->second;
}

bool HasString(int id)
{
    return Table().count(id) != 0;
}

} // namespace resources
