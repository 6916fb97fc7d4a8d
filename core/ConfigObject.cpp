#include "core/ConfigObject.h"

#include "core/StringFunctions.h"

#include <utility>

namespace {

// Entries and child sections are two owned lists with one walk each; these serve both.
template <typename Item> using OwnedList = std::vector<std::unique_ptr<Item>>;

template <typename Item> int Append(OwnedList<Item>& list, std::unique_ptr<Item> item)
{
    if (!item)
        return 0;
    list.push_back(std::move(item));
    return 1;
}

// The item under the cursor, which then moves behind it; none at the end.
template <typename Item> Item* Next(const OwnedList<Item>& list, std::size_t& cursor)
{
    if (cursor >= list.size())
        return nullptr;
    return list[cursor++].get();
}

// The first item whose name matches, walked with the list's cursor from the start, so that
// the cursor stands behind the match; none for no name.
template <typename Item, typename NameOf>
Item* Find(const OwnedList<Item>& list, std::size_t& cursor, const char* name, NameOf nameOf)
{
    if (name == nullptr)
        return nullptr;
    cursor = 0;
    for (Item* item = Next(list, cursor); item != nullptr; item = Next(list, cursor)) {
        if (CompareTrimmed(nameOf(*item).c_str(), name) == 0)
            return item;
    }
    return nullptr;
}

} // namespace

CConfigObject::~CConfigObject()
{
    // Entries go first, then the child sections with everything in them.
    m_entries.clear();
    m_sections.clear();
}

void CConfigObject::SetName(const std::string& name)
{
    m_szName = name;
}

// Each operation on the entries, beside the same on the child sections.

int CConfigObject::AddEntry(std::unique_ptr<CConfigEntry> entry)
{
    return Append(m_entries, std::move(entry));
}

int CConfigObject::AddSection(std::unique_ptr<CConfigObject> section)
{
    return Append(m_sections, std::move(section));
}

CConfigEntry* CConfigObject::GetFirstEntry()
{
    m_posEntry = 0;
    return GetNextEntry();
}

CConfigObject* CConfigObject::GetFirstSection()
{
    m_posSection = 0;
    return GetNextSection();
}

CConfigEntry* CConfigObject::GetNextEntry()
{
    return Next(m_entries, m_posEntry);
}

CConfigObject* CConfigObject::GetNextSection()
{
    return Next(m_sections, m_posSection);
}

CConfigEntry* CConfigObject::FindEntry(const char* key)
{
    return Find(m_entries, m_posEntry, key,
                [](const CConfigEntry& entry) -> const std::string& { return entry.GetKey(); });
}

CConfigObject* CConfigObject::FindSection(const char* name)
{
    return Find(
        m_sections, m_posSection, name,
        [](const CConfigObject& section) -> const std::string& { return section.GetName(); });
}

int CConfigObject::RemoveEntry(const char* key)
{
    if (FindEntry(key) == nullptr)
        return 0;
    // The cursor stands behind the match; after the erase it names the entry that followed.
    --m_posEntry;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(m_posEntry));
    return 1;
}

std::string CConfigObject::FormatText()
{
    std::string text;
    text.reserve(GetTextLength() + m_szName.size() + 1);
    if (!m_szName.empty()) {
        text += m_szName;
        text += '\n';
    }
    for (const CConfigEntry* entry = GetFirstEntry(); entry != nullptr; entry = GetNextEntry())
        text += entry->FormatLine();
    return text;
}

std::size_t CConfigObject::GetTextLength()
{
    std::size_t length = 0;
    for (const CConfigEntry* entry = GetFirstEntry(); entry != nullptr; entry = GetNextEntry())
        length += entry->GetTextLength();
    return length;
}
