// Finish without its page: the saved template read into a tree of its own, the outputs checked
// against the inputs, the request made and its text printed into "CsrContents.txt" beside it,
// with Finish's log lines. The confirmation page maps the outcome to its messages.
#pragma once

#include <string>

class CRequestData;

enum class FinishOutcome {
    Made,      // the request and its printed text are written
    Failed,    // the template, an output, the generation or the printed text failed
    AcsFailed, // the ACS certificate could not be read, or the key is not its own
};

// The folder part of `path` with its final "/"; empty when the path has none.
std::string OutputFolder(const std::string& path);

// Where Finish prints the request: "CsrContents.txt" in the request file's folder.
std::string ContentsFilePath(const std::string& csrPath);

// Makes the request from the template at `templatePath` for `record`, whose key-exists flag
// is already set for this Finish.
FinishOutcome FinishRequest(const std::string& templatePath, const CRequestData& record);
