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

// One file that Finish reads or writes, and every name it occupies on the way there.
struct FinishFile {
    std::string name;
    bool output = false;
    // Where a write of the name lands (its folders resolved); for an input also the file that
    // a link of that name leads to.
    std::vector<fs::path> names;
    // Each folder on its way, as the name gives it with the folders above it resolved, and the
    // resolved folders: replacing any of them would move the file.
    std::vector<fs::path> way;
};

FinishFile PlacesOf(const std::string& name, bool output)
{
    FinishFile file{name, output, {}, {}};
    // Not tidied before it is resolved: "link/.." leads where the link's target has its
    // parent, which a tidy-up of the text alone would not see.
    std::error_code error;
    const fs::path absolute = fs::absolute(name, error);
    const fs::path given = error ? fs::path(name) : absolute;
    const fs::path landing = platform::WrittenLocation(given.string());
    file.names = {landing};
    // An output replaces a link of its name; an input is read through it.
    if (!output)
        file.names.push_back(platform::ReadLocation(name));
    for (fs::path folder = given.parent_path(); folder != folder.root_path();
         folder = folder.parent_path())
        file.way.push_back(platform::WrittenLocation(folder.string()).lexically_normal());
    for (fs::path folder = landing.parent_path(); folder != folder.root_path();
         folder = folder.parent_path())
        file.way.push_back(folder);
    return file;
}

bool AnyInBoth(const std::vector<fs::path>& first, const std::vector<fs::path>& second)
{
    return std::any_of(first.begin(), first.end(), [&second](const fs::path& path) {
        return std::find(second.begin(), second.end(), path) != second.end();
    });
}

// True when writing `output` would take the place of `other`, of a folder on its way, or
// (for an input) would write into what the input is.
bool Replaces(const FinishFile& output, const FinishFile& other)
{
    return AnyInBoth(output.names, other.names) || AnyInBoth(output.names, other.way) ||
           (!other.output && AnyInBoth(other.names, output.way));
}

// The files of this Finish: the outputs first (request, contents file, a new key), then the
// inputs (template, and the key or the ACS certificate and key).
std::vector<FinishFile> FinishFiles(const std::string& templatePath, const CRequestData& record)
{
    const std::string csrPath = record.GetCsrPath();
    std::vector<FinishFile> files{PlacesOf(csrPath, true),
                                  PlacesOf(ContentsFilePath(csrPath), true)};
    if (!record.HasAcsPubId() && !record.GetKeyExists())
        files.push_back(PlacesOf(record.GetKeyFile(), true));
    files.push_back(PlacesOf(templatePath, false));
    if (record.HasAcsPubId()) {
        files.push_back(PlacesOf(record.GetAcsCertFile(), false));
        files.push_back(PlacesOf(record.GetAcsKeyFile(), false));
    } else if (record.GetKeyExists()) {
        files.push_back(PlacesOf(record.GetKeyFile(), false));
    }
    return files;
}

// False (and logged) when a file that Finish writes would replace one it reads or another of
// its outputs, either itself or a folder on its way: names are compared where they really
// land, links included.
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
