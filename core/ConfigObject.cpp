#include "core/ConfigObject.h"

#include "core/StringFunctions.h"

#include <utility>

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

int CConfigObject::AddEntry(std::unique_ptr<CConfigEntry> entry)
{
    if (!entry)
        return 0;
    m_entries.push_back(std::move(entry));
    return 1;
}

CConfigEntry* CConfigObject::GetFirstEntry()
{
    m_posEntry = 0;
    return GetNextEntry();
}

CConfigEntry* CConfigObject::GetNextEntry()
{
    if (m_posEntry >= m_entries.size())
        return nullptr;
    return m_entries[m_posEntry++].get();
}

CConfigEntry* CConfigObject::FindEntry(const char* key)
{
    if (key == nullptr)
        return nullptr;
    for (CConfigEntry* entry = GetFirstEntry(); entry != nullptr; entry = GetNextEntry()) {
        if (CompareTrimmed(entry->GetKey().c_str(), key) == 0)
            return entry;
    }
    return nullptr;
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

int CConfigObject::AddSection(std::unique_ptr<CConfigObject> section)
{
    if (!section)
        return 0;
    m_sections.push_back(std::move(section));
    return 1;
}

CConfigObject* CConfigObject::GetFirstSection()
{
    m_posSection = 0;
    return GetNextSection();
}

CConfigObject* CConfigObject::GetNextSection()
{
    if (m_posSection >= m_sections.size())
        return nullptr;
    return m_sections[m_posSection++].get();
}

CConfigObject* CConfigObject::FindSection(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (CConfigObject* section = GetFirstSection(); section != nullptr;
         section = GetNextSection()) {
        if (CompareTrimmed(section->GetName().c_str(), name) == 0)
            return section;
    }
    return nullptr;
}
