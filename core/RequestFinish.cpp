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

// False (and logged) when a file that Finish writes would replace one it reads, or two of its
// outputs are one file.
bool OutputsSpareInputs(const std::string& templatePath, const CRequestData& record)
{
    const std::string csrPath = record.GetCsrPath();
    std::vector<std::string> outputs{csrPath, ContentsFilePath(csrPath)};
    std::vector<std::string> inputs{templatePath};
    if (record.HasAcsPubId()) {
        inputs.emplace_back(record.GetAcsCertFile());
        inputs.emplace_back(record.GetAcsKeyFile());
    } else if (record.GetKeyExists()) {
        inputs.emplace_back(record.GetKeyFile());
    } else {
        outputs.emplace_back(record.GetKeyFile()); // the new key
    }
    // Each input's own name, and the file a link of that name leads to; then each output
    // taken so far.
    std::vector<std::filesystem::path> taken;
    taken.reserve(2 * inputs.size() + outputs.size());
    for (const std::string& input : inputs) {
        taken.push_back(platform::WrittenLocation(input));
        taken.push_back(platform::ReadLocation(input));
    }
    for (const std::string& output : outputs) {
        std::filesystem::path written = platform::WrittenLocation(output);
        if (std::find(taken.begin(), taken.end(), written) != taken.end()) {
            Log()->Log(LOG_ERROR, "Output file %s would replace a file the request needs",
                       output.c_str());
            return false;
        }
        taken.push_back(std::move(written));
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
