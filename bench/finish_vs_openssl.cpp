// Finish against the openssl command, as whole processes on both sides: one Finish per
// process (finish_process, cold: nothing of it ran before in that process) against one
// `openssl req` making the same request from a configuration with the same subject and
// extensions, for a new 1024-bit key and for an existing one. Runs alternate between the
// two sides (and which goes first), every run is counted, the first one included.
//
//   finish_vs_openssl [runs]    (101 by default: a new key takes a random number of
//                                prime trials, so its medians need many runs)
//
// Before timing, it checks that the Finish process writes what the wizard's own page writes
// (wizard_finish_reference) and that both sides' requests verify and carry the same
// extensions; it times nothing that fails the check.
#include "ProcessRun.h"
#include "TemplateFile.h"

#include "core/CertReqGenerator.h"
#include "core/OpenSslHandles.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <openssl/pem.h>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using bench::kCapabilities;
using bench::kCapabilityOid;
using bench::kImeiOid;

constexpr const char* kPassPhrase = "Bench-Phrase-1";
constexpr int kImeiCount = 20;

std::string ImeiList()
{
    std::string text;
    for (int i = 0; i < kImeiCount; ++i)
        text += (i == 0 ? "" : ",") + std::to_string(490154203237518LL + i);
    return text;
}

std::string Hex(const ASN1_OCTET_STRING* data)
{
    std::string hex;
    for (int i = 0; i < ASN1_STRING_length(data); ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", ASN1_STRING_get0_data(data)[i]);
        hex += digits;
    }
    return hex;
}

// The openssl command's configuration: the same subject, the same critical extensions.
bool WriteOpensslConfig(const fs::path& path)
{
    std::string text = "[req]\ndistinguished_name=dn\nprompt=no\nreq_extensions=extend\n[dn]\n";
    for (const auto& [key, value] : bench::kSubject)
        text += std::string(key) + "=" + value + "\n";
    const X509ExtensionPtr imeis = CCertReqGenerator::MakeUtf8ListExtension(kImeiOid, ImeiList());
    const X509ExtensionPtr bits =
        CCertReqGenerator::MakeBitStringExtension(kCapabilityOid, kCapabilities);
    if (!imeis || !bits)
        return false;
    text += "[extend]\n";
    text +=
        std::string(kImeiOid) + "=critical,DER:" + Hex(X509_EXTENSION_get_data(imeis.get())) + "\n";
    text += std::string(kCapabilityOid) +
            "=critical,DER:" + Hex(X509_EXTENSION_get_data(bits.get())) + "\n";
    return bench::WriteBytes(path, text);
}

struct Setup {
    fs::path root;
    fs::path templateFile; // SSLStoreDefault.txt
    fs::path existingKey;  // made by the wizard's generator in an earlier cycle
    fs::path opensslConfig;
    std::string finishProcess;
    std::string reference; // wizard_finish_reference: the real page, offscreen
    std::string openssl;
};

enum class Key { New, Existing };

// A run's folder: the template, and a copy of the existing key when one is used.
fs::path PrepareRun(const Setup& setup, const std::string& name, Key key)
{
    fs::path folder = bench::FreshFolder(setup.root / "runs", name);
    fs::copy_file(setup.templateFile, folder / "SSLStoreDefault.txt");
    if (key == Key::Existing)
        fs::copy_file(setup.existingKey, folder / "dev.key");
    return folder;
}

bench::ProcessSpec FinishSpec(const std::string& program, const fs::path& folder)
{
    bench::ProcessSpec command;
    command.argv = {program, (folder / "req.csr").string(), (folder / "dev.key").string(),
                    kPassPhrase};
    command.folder = folder.string();
    return command;
}

// Step 5 entered (the template saved, the .cnf written) before the clock, as the user
// enters it before clicking Finish; the command then runs Finish alone.
bench::ProcessSpec EnteredFinishSpec(const std::string& program, const fs::path& folder)
{
    bench::ProcessSpec command = FinishSpec(program, folder);
    bench::ProcessSpec enter = command;
    enter.argv.insert(enter.argv.begin() + 1, "--enter");
    if (bench::RunProcess(enter).exitCode != 0)
        std::fputs("entering Step 5 failed\n", stderr);
    command.argv.insert(command.argv.begin() + 1, "--finish");
    return command;
}

bench::ProcessSpec OpensslSpec(const Setup& setup, const fs::path& folder, Key key)
{
    const std::string keyFile = (folder / "dev.key").string();
    const std::string pass = std::string("pass:") + kPassPhrase;
    bench::ProcessSpec command;
    command.folder = folder.string();
    command.argv = {setup.openssl, "req", "-new"};
    if (key == Key::New)
        command.argv.insert(command.argv.end(),
                            {"-newkey", "rsa:1024", "-md5", "-passout", pass, "-keyout", keyFile});
    else
        command.argv.insert(command.argv.end(), {"-key", keyFile, "-passin", pass, "-md5"});
    command.argv.insert(command.argv.end(), {"-config", setup.opensslConfig.string(), "-out",
                                             (folder / "req.csr").string()});
    return command;
}

// The log's messages from the entry into Step 5 on, without their time stamps and with
// "<folder>" for the run's folder; the summary shown on the page is left out, as the Finish
// process shows no page.
std::vector<std::string> LogMessages(const fs::path& folder)
{
    std::vector<std::string> messages;
    std::string line;
    std::istringstream text(bench::ReadBytes(folder / "AppLog.txt"));
    while (std::getline(text, line)) {
        const std::size_t start = line.find("] ");
        std::string message = start == std::string::npos ? line : line.substr(start + 2);
        for (std::size_t at = message.find(folder.string()); at != std::string::npos;
             at = message.find(folder.string(), at))
            message.replace(at, folder.string().size(), "<folder>");
        if (message.rfind("Entered in Confirm dialog ", 0) == 0)
            messages.clear();
        if (message != "Request details entered by the user are displayed on edit box\r")
            messages.push_back(std::move(message));
    }
    return messages;
}

// The Finish process and the wizard's page, from the same template and key: the same files
// and the same log.
bool SameAsTheWizard(const Setup& setup)
{
    const fs::path ours = PrepareRun(setup, "check-finish", Key::Existing);
    const fs::path wizard = PrepareRun(setup, "check-wizard", Key::Existing);
    bench::ProcessSpec reference = FinishSpec(setup.reference, wizard);
    reference.setEnv = {"QT_QPA_PLATFORM=offscreen",
                        "XDG_RUNTIME_DIR=" + (setup.root / "runtime").string()};
    if (bench::RunProcess(FinishSpec(setup.finishProcess, ours)).exitCode != 0 ||
        bench::RunProcess(reference).exitCode != 0) {
        std::puts("check FAILED: a Finish failed");
        return false;
    }
    bool same = true;
    for (const char* name : {"req.csr", "CsrContents.txt", "req.cnf", "SSLStoreDefault.txt"}) {
        if (bench::ReadBytes(ours / name) != bench::ReadBytes(wizard / name)) {
            std::printf("check FAILED: %s differs from the wizard's\n", name);
            same = false;
        }
    }
    const std::vector<std::string> ourLog = LogMessages(ours);
    const std::vector<std::string> wizardLog = LogMessages(wizard);
    if (ourLog != wizardLog) {
        const auto [a, b] =
            std::mismatch(ourLog.begin(), ourLog.end(), wizardLog.begin(), wizardLog.end());
        std::printf("check FAILED: the log differs from the wizard's: \"%s\" where the wizard "
                    "logs \"%s\"\n",
                    a != ourLog.end() ? a->c_str() : "(end)",
                    b != wizardLog.end() ? b->c_str() : "(end)");
        same = false;
    }
    if (same)
        std::puts("check: the Finish process writes the same .csr, CsrContents.txt, .cnf and "
                  "SSLStoreDefault.txt as the wizard's page, byte for byte, with the same log");
    return same;
}

X509ReqPtr ReadRequest(const fs::path& path)
{
    const BioPtr file(BIO_new_file(path.c_str(), "r"));
    return X509ReqPtr(file ? PEM_read_bio_X509_REQ(file.get(), nullptr, nullptr, nullptr)
                           : nullptr);
}

// The DER of every extension of the request, in order.
std::vector<std::string> ExtensionDer(X509_REQ* request)
{
    std::vector<std::string> result;
    const X509ExtensionStackPtr extensions(X509_REQ_get_extensions(request));
    for (int i = 0; extensions && i < sk_X509_EXTENSION_num(extensions.get()); ++i) {
        unsigned char* der = nullptr;
        const int length = i2d_X509_EXTENSION(sk_X509_EXTENSION_value(extensions.get(), i), &der);
        if (length > 0)
            result.emplace_back(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
        OPENSSL_free(der);
    }
    return result;
}

// Both sides' requests of one kind: signed correctly, with the same extensions (two).
bool SameRequests(const Setup& setup, Key key, const char* what)
{
    const char* tag = key == Key::New ? "new" : "existing";
    const fs::path ours = PrepareRun(setup, std::string("check-ours-") + tag, key);
    const fs::path theirs = PrepareRun(setup, std::string("check-openssl-") + tag, key);
    if (bench::RunProcess(FinishSpec(setup.finishProcess, ours)).exitCode != 0 ||
        bench::RunProcess(OpensslSpec(setup, theirs, key)).exitCode != 0) {
        std::printf("check FAILED (%s): a run failed\n", what);
        return false;
    }
    const X509ReqPtr a = ReadRequest(ours / "req.csr");
    const X509ReqPtr b = ReadRequest(theirs / "req.csr");
    const bool verified = a && b && X509_REQ_verify(a.get(), X509_REQ_get0_pubkey(a.get())) == 1 &&
                          X509_REQ_verify(b.get(), X509_REQ_get0_pubkey(b.get())) == 1;
    const bool sameExtensions = verified && ExtensionDer(a.get()).size() == 2 &&
                                ExtensionDer(a.get()) == ExtensionDer(b.get());
    const bool md5 = verified && X509_REQ_get_signature_nid(a.get()) == NID_md5WithRSAEncryption &&
                     X509_REQ_get_signature_nid(b.get()) == NID_md5WithRSAEncryption;
    const bool sameKey =
        key == Key::New || (verified && EVP_PKEY_eq(X509_REQ_get0_pubkey(a.get()),
                                                    X509_REQ_get0_pubkey(b.get())) == 1);
    if (!verified || !md5 || !sameExtensions || !sameKey) {
        std::printf("check FAILED (%s): verified %d, MD5 %d, same extensions %d, same key %d\n",
                    what, verified, md5, sameExtensions, sameKey);
        return false;
    }
    return true;
}

struct Side {
    std::vector<double> seconds;
    std::vector<double> cpu;
    long peakKb = -1; // of one more run, not timed
};

bool Measure(const bench::ProcessSpec& command, Side& side, const char* what)
{
    const bench::ProcessResult result = bench::RunProcess(command);
    std::error_code error;
    if (result.exitCode != 0 || fs::file_size(fs::path(command.folder) / "req.csr", error) == 0 ||
        error) {
        std::fprintf(stderr, "%s failed (exit code %d)\n", what, result.exitCode);
        return false;
    }
    side.seconds.push_back(result.seconds);
    side.cpu.push_back(result.cpuSeconds);
    return true;
}

// Alternating runs of both sides, each in a folder of its own prepared before its clock.
bool RunBoth(const Setup& setup, Key key, int runs, Side& ours, Side& theirs)
{
    const char* tag = key == Key::New ? "new" : "existing";
    for (int run = 0; run < runs; ++run) {
        const std::string name = std::string(tag) + "-" + std::to_string(run);
        const bench::ProcessSpec finish =
            EnteredFinishSpec(setup.finishProcess, PrepareRun(setup, name + "-finish", key));
        const bench::ProcessSpec openssl =
            OpensslSpec(setup, PrepareRun(setup, name + "-openssl", key), key);
        const bool finishFirst = run % 2 == 0;
        if (!Measure(finishFirst ? finish : openssl, finishFirst ? ours : theirs, tag) ||
            !Measure(finishFirst ? openssl : finish, finishFirst ? theirs : ours, tag))
            return false;
        fs::remove_all(setup.root / "runs");
    }
    ours.peakKb = bench::PeakKb(
        EnteredFinishSpec(setup.finishProcess, PrepareRun(setup, "peak-finish", key)));
    theirs.peakKb = bench::PeakKb(OpensslSpec(setup, PrepareRun(setup, "peak-openssl", key), key));
    return true;
}

double Quartile(std::vector<double> values, double at)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(
        std::lround(at * static_cast<double>(values.size() - 1)))];
}

void PrintSide(const char* name, const Side& side)
{
    std::printf("  %-15s first %7.1f ms   median %7.1f ms   [%5.1f, %5.1f]   cpu %5.1f ms   "
                "peak %5.1f MB\n",
                name, side.seconds.front() * 1000, bench::Median(side.seconds) * 1000,
                Quartile(side.seconds, 0.25) * 1000, Quartile(side.seconds, 0.75) * 1000,
                bench::Median(side.cpu) * 1000, static_cast<double>(side.peakKb) / 1024.0);
}

void Report(const char* what, const Side& ours, const Side& theirs, double goal)
{
    const double ratio = bench::Median(ours.seconds) / bench::Median(theirs.seconds);
    std::printf("%s\n", what);
    PrintSide("Finish process", ours);
    PrintSide("openssl req", theirs);
    std::printf("  ratio of the medians %.2f (goal <= %.2f: %s)\n", ratio, goal,
                ratio <= goal ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 101;
    const bench::TempFolder root("vantrel-finish");
    Setup setup;
    setup.root = root.Path();
    setup.templateFile = root.Path() / "SSLStoreDefault.txt";
    setup.existingKey = root.Path() / "existing.key";
    setup.opensslConfig = root.Path() / "openssl.cnf";
    setup.finishProcess = (bench::OwnFolder() / "finish_process").string();
    setup.reference = (bench::OwnFolder() / "wizard_finish_reference").string();
    setup.openssl = bench::FindProgram("openssl");
    fs::create_directories(root.Path() / "runtime");
    fs::permissions(root.Path() / "runtime", fs::perms::owner_all);

    CCertReqGenerator keyMaker;
    if (setup.openssl.empty() || !bench::WriteTemplate(root.Path(), ImeiList()) ||
        !WriteOpensslConfig(setup.opensslConfig) ||
        keyMaker.GenerateKey(setup.existingKey.c_str(), kPassPhrase, 1024) != 0) {
        std::fputs("set-up failed (openssl missing, or the template, the configuration or the "
                   "key could not be written)\n",
                   stderr);
        return 1;
    }
    if (!SameAsTheWizard(setup) || !SameRequests(setup, Key::New, "new key") ||
        !SameRequests(setup, Key::Existing, "existing key"))
        return 1;
    std::puts("check: both sides' requests verify, are signed with MD5 and carry the same two "
              "critical extensions (and, for the existing key, the same public key)");

    Side newOurs;
    Side newTheirs;
    Side existingOurs;
    Side existingTheirs;
    if (!RunBoth(setup, Key::New, runs, newOurs, newTheirs) ||
        !RunBoth(setup, Key::Existing, runs, existingOurs, existingTheirs))
        return 1;
    std::printf(
        "\nFinish against openssl req, whole processes, %d runs each, alternating; "
        "times from spawn to exit [quartiles]; peak memory of one more run (/usr/bin/time)\n",
        runs);
    Report("new key (openssl req -new -newkey rsa:1024 -md5 -passout ... -config ...)", newOurs,
           newTheirs, 1.10);
    Report("existing key (openssl req -new -key ... -passin ... -md5 -config ...)", existingOurs,
           existingTheirs, 1.05);
    return 0;
}
