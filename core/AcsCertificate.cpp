#include "core/AcsCertificate.h"

#include "core/OpenSslHandles.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace {

constexpr const char* kWhiteSpace = " \t\r\n\v\f";

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

// A certificate is never encrypted: refusing every password request keeps the library
// from prompting on a terminal for a PEM block with encryption headers.
int RefusePassword(char* /*buffer*/, int /*size*/, int /*rwflag*/, void* /*userData*/)
{
    return -1;
}

// The whole file, followed by one zero byte; false when it does not open. Only a regular
// file opens: a folder reads as nothing and a FIFO would block.
bool ReadWholeFile(const char* path, std::vector<unsigned char>& contents)
{
    FILE* file = platform::OpenBinaryFile(path);
    if (file == nullptr)
        return false;
    contents.clear();
    unsigned char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        contents.insert(contents.end(), buffer, buffer + got);
    std::fclose(file);
    contents.push_back(0);
    return true;
}

} // namespace

std::string JoinTrimmedLines(std::string_view text, const char* delimiters)
{
    const std::string_view breaks = delimiters != nullptr ? delimiters : "";
    std::string result;
    std::size_t start = text.find_first_not_of(breaks);
    while (start != std::string_view::npos) {
        const std::size_t end = std::min(text.find_first_of(breaks, start), text.size());
        const std::string_view line = Trimmed(text.substr(start, end - start));
        result.append(line);
        start = end < text.size() ? text.find_first_not_of(breaks, end) : std::string_view::npos;
        if (start != std::string_view::npos && !line.empty())
            result.append("\r\n");
    }
    return result;
}

int LoadAcsCertificate(const char* path, X509** certificate)
{
    std::vector<unsigned char> contents;
    if (path == nullptr || certificate == nullptr || !ReadWholeFile(path, contents))
        return ACS_CERT_CANNOT_OPEN;
    const std::size_t size = contents.size() - 1;
    if (size == 0)
        return ACS_CERT_EMPTY;

    const unsigned char* der = contents.data();
    if (X509* decoded = d2i_X509(nullptr, &der, static_cast<long>(size))) {
        *certificate = decoded;
        return ACS_CERT_READ;
    }
    // Not DER: read it as text up to its first zero byte, with trimmed lines.
    const std::string text =
        JoinTrimmedLines(reinterpret_cast<const char*>(contents.data()), "\r\n");
    *certificate = nullptr;
    const BioPtr bio(BIO_new_mem_buf(text.c_str(), -1));
    if (bio)
        *certificate = PEM_read_bio_X509(bio.get(), nullptr, RefusePassword, nullptr);
    return *certificate != nullptr ? ACS_CERT_READ : ACS_CERT_UNREADABLE;
}

int GetAcsCertificateText(const char* path, std::vector<char>& text, const char* format)
{
    if (format == nullptr || std::strcmp(format, "PEM") != 0)
        return -1;
    X509* certificate = nullptr;
    int result = -1;
    if (LoadAcsCertificate(path, &certificate) == ACS_CERT_READ) {
        const BioPtr bio(BIO_new(BIO_s_mem()));
        BUF_MEM* buffer = nullptr;
        if (bio && PEM_write_bio_X509(bio.get(), certificate) != 0 &&
            BIO_get_mem_ptr(bio.get(), &buffer) > 0 && buffer != nullptr && buffer->length > 0) {
            text.assign(buffer->data, buffer->data + buffer->length);
            result = static_cast<int>(buffer->length);
        }
    }
    FreeAcsCertificate(certificate);
    return result;
}

void FreeAcsCertificate(X509* certificate)
{
    X509_free(certificate);
    // The library's global state stays: OpenSSL 3 frees it at exit, and the generator
    // alive beside this call still needs it.
}
