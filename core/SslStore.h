// The template store "SSLStoreDefault.txt": the request template with the last answers.
#pragma once

#include "core/FileStore.h"

class CSslStore : public CFileStore {
public:
    // Writes the built-in template (string 220) and loads it; none, and the held tree stays,
    // when the template could not be written whole.
    CConfigObject* CreateDefaultFile();
};
