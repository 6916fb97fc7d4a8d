// The country store "AppStore.txt", rebuilt from the built-in table and never saved.
#pragma once

#include "core/FileStore.h"

class CAppStore : public CFileStore {
public:
    // The country table is never written back.
    bool Save() override { return true; }
    // Writes the built-in country table (IDS_COUNTRY_TABLE_1 to _5) and loads it.
    CConfigObject* CreateDefaultFile();
    // True once CreateDefaultFile wrote the table whole, also when it could not be read back:
    // the file is then the wizard's own.
    bool WroteTable() const { return m_bWroteTable; }

private:
    bool m_bWroteTable = false;
};
