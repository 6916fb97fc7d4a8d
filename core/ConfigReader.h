// Reads a settings file into a tree of sections.
#pragma once

#include "core/ConfigObject.h"

#include <cstdio>
#include <memory>
#include <string>

class CConfigReader {
public:
    CConfigReader() = default;
    virtual ~CConfigReader() = default;

    // The file's content as a new root owned by the caller; none when it cannot be opened.
    std::unique_ptr<CConfigObject> ParseFile(const std::string& path);

    // Logs the attempt and opens the file for reading and update ("r+") in text mode.
    FILE* OpenFile(const std::string& path);
    // The next line without its line end; false at the end of the file.
    bool ReadLine(FILE* file, std::string& line);
    // A line starting with "#", or shorter than two characters.
    static bool IsCommentLine(const std::string& line);
};
