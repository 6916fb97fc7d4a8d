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

    // The file's content as a new root owned by the caller; none when it cannot be opened or
    // not be read whole (a read error part-way would give a tree cut short).
    std::unique_ptr<CConfigObject> ParseFile(const std::string& path);
    // True when the last ParseFile found nothing at all at its path (no such file); false
    // when it read the file, or the file is there but could not be opened or read.
    bool FoundNoFile() const { return m_bNoFile; }

    // Logs the attempt and opens the file for reading and update ("r+") in text mode.
    FILE* OpenFile(const std::string& path);
    // The next line without its line end; false at the end of the file and on a read error
    // (ferror tells the two apart). A line cut by a read error is not given.
    bool ReadLine(FILE* file, std::string& line);
    // A line starting with "#", or shorter than two characters.
    static bool IsCommentLine(const std::string& line);

private:
    bool m_bNoFile = false;
};
