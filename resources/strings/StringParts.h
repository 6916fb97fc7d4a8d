// The string table is kept in parts, one source file per area of the program; the
// lookup joins them. An id belongs to exactly one part.
#pragma once

#include "resources/StringTable.h"

#include <span>

namespace resources::parts {

std::span<const StringEntry> Common();       // texts shared by several pages
std::span<const StringEntry> Stores();       // built-in template and country table
std::span<const StringEntry> Frame();        // the wizard frame and the About box
std::span<const StringEntry> Step1();        // output file page
std::span<const StringEntry> Step2();        // key files page
std::span<const StringEntry> Step3();        // personal details page
std::span<const StringEntry> Step4();        // phones and capabilities page
std::span<const StringEntry> Step5();        // confirmation page
std::span<const StringEntry> Capabilities(); // capability sets and IMEI limit warnings
std::span<const StringEntry> ImeiEditor();   // IMEI editor, import and export

} // namespace resources::parts
