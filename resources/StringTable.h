// The string table: every user-visible text and built-in file text, by id (StringIds.h names
// each one), exactly as the system shows or writes it.
#pragma once

#include "resources/StringIds.h"

#include <string>

namespace resources {

struct StringEntry {
    int id;
    const char* text;
};

// The text of string `id`; the empty text when the table has no such string.
const std::string& LoadString(int id);

// True when the table holds string `id`.
bool HasString(int id);

} // namespace resources
