// The template store "SSLStoreDefault.txt": the request template with the last answers.
#pragma once

#include "core/FileStore.h"

#include <string>

namespace platform {
class SafeFile;
}

class CSslStore : public CFileStore {
public:
    // Writes the built-in template (IDS_TEMPLATE) and loads it; none, and the held tree stays,
    // when the template could not be written whole.
    CConfigObject* CreateDefaultFile();
    // The start of a cycle: Load, and CreateDefaultFile only when there is no file at all. A
    // file that is there but cannot be read whole (a read error, no permission) holds the
    // saved answers: it is left as it is, and the store has no tree.
    CConfigObject* LoadOrCreateDefault();

    // Writes the configuration file (".cnf", text mode): "[req]" and
    // "[req_distinguished_name]" as stored, then "[extend]" (BuildExtendSection). False when
    // it could not be opened or written whole; the caller reports that.
    bool WriteCnfFile(const std::string& path);

private:
    // Writes the ".cnf" form of "[extend]": each of its keys with "DER::" and the value of
    // the same key in "[extensions_text]", which also becomes the key's value in the tree.
    // Nothing when either section is missing.
    void BuildExtendSection(platform::SafeFile& file);
};
