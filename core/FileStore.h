// A settings file in the working directory together with the tree that holds its content.
#pragma once

#include "core/ConfigObject.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace platform {
class SafeFile;
}

class CFileStore {
public:
    // Bound to "SSLStoreDefault.txt" in the working directory; nothing is read.
    CFileStore();
    virtual ~CFileStore() = default;
    CFileStore(const CFileStore&) = delete;
    CFileStore& operator=(const CFileStore&) = delete;

    // path := the name in the working directory (asked again now); no path when the working
    // directory is unknown.
    void SetFileName(const std::string& name);
    const std::string& GetFileName() const { return m_szPath; }

    // Reads the file into a new tree that the store holds, replacing the old one; none when
    // the file cannot be opened or not be read whole.
    CConfigObject* Load();
    // True when the last Load found no file at the store's path (no such file).
    bool FoundNoFile() const { return m_bNoFile; }
    CConfigObject* GetTree() const { return m_pTree.get(); }

    // Adds the sections and keys that the wizard relies on where they are missing.
    static CConfigObject* EnsureDefaultKeys(CConfigObject* tree);
    static void EnsureKey(CConfigObject* section, const char* key);

    // Writes the held tree (its known sections) to the store's path; true when the file was
    // replaced whole (a failed save leaves the old file as it was).
    virtual bool Save();
    virtual bool SaveAs(const std::string& path);

    CConfigObject* FindSection(const char* name);
    CConfigEntry* FindEntry(const char* section, const char* key);

protected:
    // Writes the string-table texts `ids`, one after another, as the store's file. True when
    // the file was replaced whole; otherwise the old file stays as it was.
    bool WriteStringTexts(std::initializer_list<int> ids) const;
    // The root's own lines and the sections a store keeps; a failed write fails the Commit.
    void WriteKnownSections(platform::SafeFile& file) const;

    std::string m_szPath;
    std::unique_ptr<CConfigObject> m_pTree;
    bool m_bNoFile = false;
};
