// Helpers shared by the request-core tests: hex bytes, the log's lines, the openssl
// command, settings trees from text, and self-signed certificates made at test time.
#pragma once

#include "core/AppLog.h"
#include "core/ConfigObject.h"
#include "core/ConfigReader.h"
#include "core/OpenSslHandles.h"
#include "platform/Files.h"
#include "support/TempDir.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace request_test {

using Bytes = std::vector<unsigned char>;

// "30 1C 31" -> {0x30, 0x1C, 0x31}; blanks are ignored.
inline Bytes FromHex(const std::string& text)
{
    // Only hex digits are kept, so any other character is skipped, not just blanks. The digits are
    // then read in pairs.
    Bytes bytes;
    std::string digits;
    for (char ch : text) {
        if (std::isxdigit(static_cast<unsigned char>(ch)) != 0)
            digits += ch;
    }
    // The loop needs two digits left, so an odd last digit is dropped: "ABC" keeps "AB" and yields
    // {0xAB}.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::string ToHex(const Bytes& bytes)
{
    // Upper-case digits with one space between bytes, so the output reads back through FromHex:
    // {0x30, 0x1C} gives "30 1C".
    static const char* const digits = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : bytes) {
        if (!text.empty())
            text += ' ';
        // The high nibble comes first: 0x1C >> 4 is 1 and 0x1C & 0x0F is 12, which gives "1C".
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

inline Bytes ExtensionDer(X509_EXTENSION* extension)
{
    unsigned char* der = nullptr;
    // With `der` null, i2d allocates the buffer itself, and the result must be freed with
    // OPENSSL_free. A negative length on failure gives an empty vector.
    const int length = i2d_X509_EXTENSION(extension, &der);
    Bytes bytes(der, der + (length > 0 ? length : 0));
    OPENSSL_free(der);
    return bytes;
}

inline Bytes ExtensionValue(X509_EXTENSION* extension)
{
    // Only the content of the extension's OCTET STRING, whereas ExtensionDer encodes the whole
    // extension, its OID and critical flag included.
    const ASN1_OCTET_STRING* data = X509_EXTENSION_get_data(extension);
    return Bytes(ASN1_STRING_get0_data(data),
                 ASN1_STRING_get0_data(data) + ASN1_STRING_length(data));
}

inline Bytes NameDer(const X509_NAME* name)
{
    unsigned char* der = nullptr;
    const int length = i2d_X509_NAME(name, &der);
    Bytes bytes(der, der + (length > 0 ? length : 0));
    OPENSSL_free(der);
    return bytes;
}

// The logger as the application sets it up: every level, appending.
inline void PrepareLog()
{
    CAppLog* log = CAppLog::GetInstance();
    log->SetTruncate(false);
    log->SetLevel(LOG_DBG_MAX);
}

// The lines of "AppLog.txt" in the working directory as "[Level] text".
inline std::vector<std::string> LogLines()
{
    std::vector<std::string> lines;
    // If there is no log file yet, the result is an empty list.
    FILE* file = platform::OpenTextFile("AppLog.txt", "r");
    if (file == nullptr)
        return lines;
    char buffer[4096];
    // A line longer than the 4096-byte buffer comes back as more than one entry.
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        // Everything before the first " [" is cut, so "0042 [Info] text" becomes "[Info] text". A
        // line without that mark is kept whole.
        const std::size_t level = line.find(" [");
        lines.push_back(level == std::string::npos ? line : line.substr(level + 1));
    }
    std::fclose(file);
    return lines;
}

struct CommandResult {
    int exitCode = -1;
    std::string output; // standard output and standard error together
};

inline CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    // Appending "2>&1" sends the command's error output into the same pipe. If popen fails, the
    // result keeps exitCode -1 and empty output.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = ::pclose(pipe);
    // A command ended by a signal also reports -1, the same as a command that could not be
    // started.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A settings tree read from `text` as the template store reads its file.
inline std::unique_ptr<CConfigObject> ParseSettings(const std::string& text,
                                                    const std::string& path = "settings.txt")
{
    // The text goes to a real file in the working directory, replacing any file of that name,
    // because the reader parses files and not strings.
    FILE* file = platform::OpenTextFile(path, "w");
    if (file == nullptr)
        return nullptr;
    std::fputs(text.c_str(), file);
    std::fclose(file);
    CConfigReader reader;
    return reader.ParseFile(path);
}

// A self-signed certificate with a P-256 key (quick to make).
inline X509Ptr MakeCertificate(const char* commonName)
{
    const EvpPkeyPtr key(EVP_EC_gen("P-256"));
    X509Ptr certificate(X509_new());
    if (!key || !certificate)
        return nullptr;
    // X.509 versions count from zero, so 2 makes a version 3 certificate.
    X509_set_version(certificate.get(), 2);
    // Every certificate made here has the same serial number.
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 4711);
    // Valid from now until 365 days later, counted in seconds.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 365L * 24 * 3600);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("GB"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // The issuer is set to the subject and the certificate is signed with its own key, which makes
    // it self-signed.
    X509_set_issuer_name(certificate.get(), name);
    X509_set_pubkey(certificate.get(), key.get());
    // On a signing failure the unique pointers free both the key and the certificate.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0)
        return nullptr;
    return certificate;
}

inline std::string CertificateDer(X509* certificate)
{
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    std::string bytes(reinterpret_cast<char*>(der),
                      static_cast<std::size_t>(length > 0 ? length : 0));
    OPENSSL_free(der);
    return bytes;
}

// The PEM text as the library writes it (LF line ends).
inline std::string CertificatePem(X509* certificate)
{
    const BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), certificate);
    char* data = nullptr;
    // The data pointer refers to the BIO's own buffer, so the text is copied into the string
    // before `bio` frees it.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

} // namespace request_test
