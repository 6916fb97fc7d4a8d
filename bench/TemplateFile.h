// The template "SSLStoreDefault.txt" as the pages leave it after Steps 1 to 4, for the
// benchmarks that start the wizard's work from it.
#pragma once

#include "core/RequestData.h"
#include "core/SslStore.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace bench {

inline constexpr const char* kImeiOid = "1.2.826.0.1.1796587.1.1.1.1";
inline constexpr const char* kCapabilityOid = "1.2.826.0.1.1796587.1.1.1.6";
inline constexpr const char* kCapabilities =
    "0010110110001111111100000000000000000000000000000000000000000000";

inline constexpr std::pair<const char*, const char*> kSubject[] = {
    {"C", "FI"},      {"ST", "Uusimaa"},     {"L", "Espoo"},
    {"O", "Acme Oy"}, {"OU", "Mobile Apps"}, {"CN", "Acme Developer"},
};

// The built-in template in `folder` with the subject, the IMEI list and the capabilities.
inline bool WriteTemplate(const std::filesystem::path& folder, const std::string& imeiList)
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    CSslStore store; // bound to the working directory
    bool written = store.CreateDefaultFile() != nullptr;
    for (const auto& [key, value] : kSubject) {
        if (CConfigEntry* entry = store.FindEntry("[req_distinguished_name]", key))
            entry->SetValue(value);
    }
    CConfigEntry* imeis = store.FindEntry("[extensions_text]", kImeiOid);
    CConfigEntry* bits = store.FindEntry("[extensions_text]", kCapabilityOid);
    if (written && imeis != nullptr && bits != nullptr) {
        imeis->SetValue(imeiList);
        bits->SetValue(kCapabilities);
        written = store.Save();
    } else {
        written = false;
    }
    std::filesystem::current_path(previous);
    return written;
}

// The record as Steps 1 and 2 leave it for `csrPath`: the ".cnf" beside it, the key file and its
// pass phrase. On the heap: a record is neither copied nor moved.
inline std::unique_ptr<CRequestData> RecordFor(const std::string& csrPath, const char* keyFile,
                                               const char* passPhrase)
{
    auto record = std::make_unique<CRequestData>();
    record->SetCsrPath(csrPath.c_str());
    record->SetCnfPath((csrPath.substr(0, csrPath.rfind('.')) + ".cnf").c_str());
    record->SetKeyFile(keyFile);
    record->SetKeyPassword(passPhrase);
    return record;
}

} // namespace bench
