// One section of a settings text, and the root of a tree of them. A section owns its
// entries and its child sections; names and keys are matched with CompareTrimmed.
// Lookups and FormatText move the section's walk cursors.
#pragma once

#include "core/ConfigEntry.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CConfigObject {
public:
    CConfigObject() = default;
    virtual ~CConfigObject();
    CConfigObject(const CConfigObject&) = delete;
    CConfigObject& operator=(const CConfigObject&) = delete;

    // The whole header line, brackets included ("[req]"); empty for the root.
    void SetName(const std::string& name);
    const std::string& GetName() const { return m_szName; }

    int AddEntry(std::unique_ptr<CConfigEntry> entry); // 1, or 0 for no entry
    CConfigEntry* GetFirstEntry();
    CConfigEntry* GetNextEntry();
    CConfigEntry* FindEntry(const char* key);
    int RemoveEntry(const char* key); // 1 when an entry was removed and deleted
    std::size_t GetEntryCount() const { return m_entries.size(); }

    // The name line (when named) and one "key=value\n" line per entry.
    std::string FormatText();
    std::size_t GetTextLength();

    int AddSection(std::unique_ptr<CConfigObject> section); // 1, or 0 for no section
    CConfigObject* GetFirstSection();
    CConfigObject* GetNextSection();
    CConfigObject* FindSection(const char* name);

private:
    std::vector<std::unique_ptr<CConfigEntry>> m_entries;
    std::size_t m_posEntry = 0;
    std::vector<std::unique_ptr<CConfigObject>> m_sections;
    std::size_t m_posSection = 0;
    std::string m_szName;
};
