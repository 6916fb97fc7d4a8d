// The names that the settings files, the request core and the pages share: the sections of
// the template and the country table, and the keys of the certificate extensions.
#pragma once

namespace sections {

// The template ("SSLStoreDefault.txt").
inline constexpr const char* kRequest = "[req]";
inline constexpr const char* kSubject = "[req_distinguished_name]";
inline constexpr const char* kExtensions = "[extensions_text]";
inline constexpr const char* kExtend = "[extend]";
// The country table ("AppStore.txt").
inline constexpr const char* kCountry = "[country]";

} // namespace sections

// The keys of "[extensions_text]": the extensions' OIDs, all under 1.2.826.0.1.1796587.1.1.1.
namespace oids {

inline constexpr const char* kImeiList = "1.2.826.0.1.1796587.1.1.1.1";
// Two more text lists, which only a hand-edited template holds.
inline constexpr const char* kTextList2 = "1.2.826.0.1.1796587.1.1.1.2";
inline constexpr const char* kTextList3 = "1.2.826.0.1.1796587.1.1.1.3";
inline constexpr const char* kSystemId = "1.2.826.0.1.1796587.1.1.1.4";
inline constexpr const char* kVendorId = "1.2.826.0.1.1796587.1.1.1.5";
// The 64-character capability string.
inline constexpr const char* kCapabilities = "1.2.826.0.1.1796587.1.1.1.6";

} // namespace oids
