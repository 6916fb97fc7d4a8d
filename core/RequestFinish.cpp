#include "core/RequestFinish.h"

#include "core/AcsCertificate.h"
#include "core/AppLog.h"
#include "core/CertReqGenerator.h"
#include "core/ConfigReader.h"
#include "core/FileStore.h"
#include "core/RequestData.h"
#include "platform/Files.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kContentsFileName = "CsrContents.txt";

CAppLog* Log()
{
    return CAppLog::GetInstance();
}

namespace fs = std::filesystem;

// One file that Finish reads or writes, and every folder entry its name goes through.
struct FinishFile {
    std::string name;
    bool output = false;
    // An output replaces a link of its name; an input is read through it.
    platform::PathWalk walk;
};

FinishFile FileOf(const std::string& name, bool output)
{
    return {name, output, platform::WalkPath(name, !output)};
}

bool Holds(const std::vector<fs::path>& entries, const fs::path& entry)
{
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// True when the walk passes through `entry` before it lands.
bool OnTheWay(const platform::PathWalk& walk, const fs::path& entry)
{
    return Holds(walk.given, entry) || Holds(walk.followed, entry);
}

// True when saving `output`, which puts a file in place of its last entry, would take the
// place of `other` or of a folder or link on its way (and so move it), or would go into what
// an input names (a folder named as a file to read).
bool Replaces(const FinishFile& output, const FinishFile& other)
{
    const fs::path& place = output.walk.place;
    return place == other.walk.place || OnTheWay(other.walk, place) ||
           (!other.output && OnTheWay(output.walk, other.walk.place));
}

// The files of this Finish: the outputs first (request, contents file, the .cnf written on
// entering the step, a new key), then the inputs (template, and the key or the ACS
// certificate and key).
std::vector<FinishFile> FinishFiles(const std::string& templatePath, const CRequestData& record)
{
    const std::string csrPath = record.GetCsrPath();
    std::vector<FinishFile> files{FileOf(csrPath, true), FileOf(ContentsFilePath(csrPath), true)};
    if (record.GetCnfPath()[0] != '\0')
        files.push_back(FileOf(record.GetCnfPath(), true));
    if (!record.HasAcsPubId() && !record.GetKeyExists())
        files.push_back(FileOf(record.GetKeyFile(), true));
    files.push_back(FileOf(templatePath, false));
    if (record.HasAcsPubId()) {
        files.push_back(FileOf(record.GetAcsCertFile(), false));
        files.push_back(FileOf(record.GetAcsKeyFile(), false));
    } else if (record.GetKeyExists()) {
        files.push_back(FileOf(record.GetKeyFile(), false));
    }
    return files;
}

// False (and logged) when a file that Finish writes would replace one it reads or another of
// its outputs, either itself or a folder or link on its way: every link is followed, also
// those inside other links' targets.
bool OutputsSpareInputs(const std::string& templatePath, const CRequestData& record)
{
    const std::vector<FinishFile> files = FinishFiles(templatePath, record);
    for (const FinishFile& output : files) {
        if (!output.output)
            continue;
        for (const FinishFile& other : files) {
            if (&other != &output && Replaces(output, other)) {
                Log()->Log(LOG_ERROR, "Output file %s would replace a file the request needs",
                           output.name.c_str());
                return false;
            }
        }
    }
    return true;
}

// Reads the ACS certificate for the request file; false when it cannot be read.
bool PrepareAcsCertificate(CCertReqGenerator& generator, const CRequestData& record)
{
    std::vector<char> pem;
    if (GetAcsCertificateText(record.GetAcsCertFile(), pem, "PEM") <= 0)
        return false;
    generator.SetAcsCertificate(std::string(pem.begin(), pem.end()));
    return true;
}

FinishOutcome FailAcs()
{
    // Nothing was written: a request file of an earlier run stays as it was.
    Log()->Log(LOG_ERROR, "Failed to append ACS to .csr");
    return FinishOutcome::AcsFailed;
}

} // namespace

std::string OutputFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ContentsFilePath(const std::string& csrPath)
{
    return OutputFolder(csrPath) + kContentsFileName;
}

FinishOutcome FinishRequest(const std::string& templatePath, const CRequestData& record)
{
    // A tree of its own: the store's tree stays the one the pages hold.
    CConfigReader reader;
    const std::unique_ptr<CConfigObject> tree = reader.ParseFile(templatePath);
    if (!tree) {
        Log()->Log(LOG_ERROR, "config file does not exist or loading of config falied");
        return FinishOutcome::Failed;
    }
    CFileStore::EnsureDefaultKeys(tree.get());
    if (!OutputsSpareInputs(templatePath, record))
        return FinishOutcome::Failed;

    // Declared after the tree, so destroyed before it.
    CCertReqGenerator generator;
    // The certificate is read, and the key checked against it, before anything is written:
    // a request of the same name from an earlier run is never lost to a failed one.
    if (record.HasAcsPubId() && !PrepareAcsCertificate(generator, record))
        return FailAcs();
    const int generated = generator.Generate(tree.get(), &record);
    if (generated == CCertReqGenerator::kKeyNotAcsCertificates)
        return FailAcs();
    if (generated != 0) {
        Log()->Log(LOG_ERROR, "CSR Gen Failed");
        return FinishOutcome::Failed;
    }
    Log()->Log(LOG_ERROR, "CSR Gen Complete");
    // The certificate went into the request file with the request, in one write.
    if (record.HasAcsPubId())
        Log()->Log(LOG_INFO, "Appending ACS to .csr");
    // A request whose rendering could not be written is a failed Finish like any other.
    const std::string contentsPath = ContentsFilePath(record.GetCsrPath());
    return generator.GetCertReqContent(contentsPath.c_str()) == 0 ? FinishOutcome::Made
                                                                  : FinishOutcome::Failed;
}
