// The template "SSLStoreDefault.txt" as the pages leave it after Steps 1 to 4, for the
// benchmarks that start the wizard's work from it.
#pragma once

#include "core/SslStore.h"

#include <filesystem>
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

} // namespace bench
