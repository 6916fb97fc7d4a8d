// Times one generation (Generate) from the built-in template with twenty IMEIs and the
// capability string, with an existing key and with a new key, against the same work done
// by the openssl tool. Usage: request_generate [runs]  (default 10). Works in a temporary
// folder of its own, removed at the end.
#include "core/AppLog.h"
#include "core/CertReqGenerator.h"
#include "core/ConfigReader.h"
#include "core/FileStore.h"
#include "core/RequestData.h"
#include "platform/Files.h"
#include "resources/StringTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* kImeiOid = "1.2.826.0.1.1796587.1.1.1.1";
constexpr const char* kCapabilityOid = "1.2.826.0.1.1796587.1.1.1.6";
constexpr const char* kCapabilities =
    "0010110110001111111100000000000000000000000000000000000000000000";
constexpr const char* kPassPhrase = "bench pass phrase";
constexpr const char* kSubject =
    "/C=GB/ST=Surrey/L=Guildford/O=Acme Ltd/OU=Mobile Apps/CN=Jane Developer";

// Joins twenty consecutive numbers with commas and no leading comma, giving
// "490154203237518,490154203237519,…,490154203237537".
std::string Imeis()
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += (i == 0 ? "" : ",") + std::to_string(490154203237518LL + i);
    return text;
}

// Writes string resource 220 to SSLStoreDefault.txt and parses it back, then fills in the subject
// answers and both extension entries. The file name is relative, so it lands in the current
// folder, which main sets to the temporary folder first. Returns null when the file can't be
// opened or parsed.
std::unique_ptr<CConfigObject> FilledTemplate()
{
    FILE* file = platform::OpenTextFile("SSLStoreDefault.txt", "w");
    if (file == nullptr)
        return nullptr;
    std::fputs(resources::LoadString(220).c_str(), file);
    std::fclose(file);
    CConfigReader reader;
    std::unique_ptr<CConfigObject> tree = reader.ParseFile("SSLStoreDefault.txt");
    if (!tree)
        return nullptr;
    CFileStore::EnsureDefaultKeys(tree.get());
    CConfigObject* subject = tree->FindSection("[req_distinguished_name]");
    const std::pair<const char*, const char*> answers[] = {
        {"C", "GB"},       {"ST", "Surrey"},      {"L", "Guildford"},
        {"O", "Acme Ltd"}, {"OU", "Mobile Apps"}, {"CN", "Jane Developer"},
    };
    for (const auto& [key, value] : answers)
        subject->FindEntry(key)->SetValue(value);
    CConfigObject* extensions = tree->FindSection("[extensions_text]");
    extensions->FindEntry(kImeiOid)->SetValue(Imeis());
    extensions->FindEntry(kCapabilityOid)->SetValue(kCapabilities);
    return tree;
}

// The extension value in hex, for the openssl tool's -addext "critical,DER:...".
std::string ValueHex(const X509ExtensionPtr& extension)
{
    // Emits two uppercase hex digits per byte, so bytes 0x0C 0x1F give "0C1F". digits holds the
    // two characters plus the terminator.
    const ASN1_OCTET_STRING* data = X509_EXTENSION_get_data(extension.get());
    std::string hex;
    for (int i = 0; i < ASN1_STRING_length(data); ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", ASN1_STRING_get0_data(data)[i]);
        hex += digits;
    }
    return hex;
}

// Both values are encoded by the generator's own helpers, so openssl adds exactly the same
// extension bytes as Generate. Each -addext is marked critical and single-quoted for the shell.
std::string OpensslExtensions()
{
    const X509ExtensionPtr imeis = CCertReqGenerator::MakeUtf8ListExtension(kImeiOid, Imeis());
    const X509ExtensionPtr capabilities =
        CCertReqGenerator::MakeBitStringExtension(kCapabilityOid, kCapabilities);
    return std::string(" -addext '") + kImeiOid + "=critical,DER:" + ValueHex(imeis) + "'" +
           " -addext '" + kCapabilityOid + "=critical,DER:" + ValueHex(capabilities) + "'";
}

// Median of `runs` timings of `work`, in milliseconds; negative when a run failed.
double MedianMs(int runs, const std::function<bool()>& work)
{
    // Stops at the first failed run and returns -1 without timing the rest. Only time inside
    // work() is counted.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!work())
            return -1.0;
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        times.push_back(elapsed.count());
    }
    // Sorted so the middle can be picked: three runs [4,5,9] give 5, and four runs [1,2,3,5] give
    // (2+3)/2 = 2.5.
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2.0;
}

// Uses a fresh record and generator on every run, so no state carries over between timings.
// Success means Generate returned 0.
bool GenerateOnce(CConfigObject* tree, const char* keyFile, bool keyExists)
{
    CRequestData record;
    record.SetCsrPath("vantrel.csr");
    record.SetKeyFile(keyFile);
    record.SetKeyPassword(kPassPhrase);
    record.SetKeyExists(keyExists);
    CCertReqGenerator generator;
    return generator.Generate(tree, &record) == 0;
}

bool RunQuietly(const std::string& command)
{
    // The shell redirection discards all tool output. Success means system reported exit status 0.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void Report(const char* what, double ours, double theirs)
{
    // ratio is ours divided by theirs, so 12 ms against 48 ms prints 0.25. When theirs is zero or
    // negative (a failed run), 0.00 is printed instead of dividing.
    std::printf("%-14s Generate %8.2f ms   openssl req %8.2f ms   ratio %.2f\n", what, ours, theirs,
                theirs > 0.0 ? ours / theirs : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for non-numeric text, and negatives are possible, so the count is clamped to at
    // least 1. That keeps MedianMs's vector non-empty.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::string folder = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX inside folder's own buffer. folder therefore names the
    // created directory, which is later removed.
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    // From here every relative file name (template, keys, requests) lives in the temporary folder.
    std::filesystem::current_path(folder);
    CAppLog::GetInstance()->SetTruncate(false);
    CAppLog::GetInstance()->SetLevel(LOG_DBG_MAX);

    int status = 0;
    const std::unique_ptr<CConfigObject> tree = FilledTemplate();
    CCertReqGenerator keyMaker;
    // The 1024-bit protected key is made once, before any timing, so the existing-key runs measure
    // only request generation.
    if (!tree || keyMaker.GenerateKey("existing.key", kPassPhrase, 1024) != 0) {
        std::fputs("set-up failed\n", stderr);
        status = 1;
    } else {
        // Uses MD5 and the same subject as the filled template answers, so both sides produce
        // comparable requests.
        const std::string opensslBase = "openssl req -new -md5 -subj '" + std::string(kSubject) +
                                        "'" + OpensslExtensions() + " -out openssl.csr";
        const double existingOurs =
            MedianMs(runs, [&] { return GenerateOnce(tree.get(), "existing.key", true); });
        // The pass phrase is passed as pass:<phrase> so openssl can unlock existing.key without a
        // prompt.
        const double existingTheirs = MedianMs(runs, [&] {
            return RunQuietly(opensslBase + " -key existing.key -passin 'pass:" + kPassPhrase +
                              "'");
        });
        const double newOurs =
            MedianMs(runs, [&] { return GenerateOnce(tree.get(), "new.key", false); });
        const double newTheirs = MedianMs(runs, [&] {
            // Makes a new 1024-bit key on every run, matching GenerateOnce with keyExists false.
            // -nodes leaves that key unencrypted.
            return RunQuietly(opensslBase + " -newkey rsa:1024 -nodes -keyout openssl.key");
        });
        std::printf("median of %d runs\n", runs);
        Report("existing key", existingOurs, existingTheirs);
        Report("new key", newOurs, newTheirs);
        // Both reports are printed even when a run failed, and a negative median is what marks the
        // failure.
        if (existingOurs < 0 || existingTheirs < 0 || newOurs < 0 || newTheirs < 0) {
            std::fputs("a run failed\n", stderr);
            status = 1;
        }
    }
    // Moves out of the temporary folder before deleting it. The error_code overload keeps a failed
    // removal from throwing and leaves status unchanged.
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
