#include "core/AcsCertificate.h"

#include "core/OpenSslHandles.h"
#include "core/RequestData.h"
#include "core/StringFunctions.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace {

// A certificate is never encrypted: refusing every password request keeps the library
// from prompting on a terminal for a PEM block with encryption headers.
int RefusePassword(char* /*buffer*/, int /*size*/, int /*rwflag*/, void* /*userData*/)
{
    return -1;
}

SubjectEntry ReadSubjectEntry(const X509_NAME_ENTRY* entry)
{
    SubjectEntry read;
    const int nid = OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry));
    const char* shortName = nid != NID_undef ? OBJ_nid2sn(nid) : nullptr;
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
    if (shortName != nullptr && length >= 0) {
        read.type = shortName;
        read.value.assign(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
        read.readable = true;
    }
    OPENSSL_free(utf8);
    return read;
}

} // namespace

std::string JoinTrimmedLines(std::string_view text, const char* delimiters)
{
    const std::string_view breaks = delimiters != nullptr ? delimiters : "";
    std::string result;
    std::size_t start = text.find_first_not_of(breaks);
    while (start != std::string_view::npos) {
        const std::size_t end = std::min(text.find_first_of(breaks, start), text.size());
        const std::string_view line = TrimWhiteView(text.substr(start, end - start));
        result.append(line);
        start = end < text.size() ? text.find_first_not_of(breaks, end) : std::string_view::npos;
        if (start != std::string_view::npos && !line.empty())
            result.append("\r\n");
    }
    return result;
}

namespace {

int ReadCertificateFile(const char* path, X509** certificate)
{
    // Only a regular file of a certificate's size is read: a folder reads as nothing, a FIFO
    // would block, and a huge file is refused unread. A read that fails part-way is no
    // certificate rather than a shorter one.
    std::string contents;
    if (path == nullptr || certificate == nullptr ||
        ReadSmallFile(path, contents).status != SmallFileStatus::Read)
        return ACS_CERT_CANNOT_OPEN;
    if (contents.empty())
        return ACS_CERT_EMPTY;

    const auto* der = reinterpret_cast<const unsigned char*>(contents.data());
    if (X509* decoded = d2i_X509(nullptr, &der, static_cast<long>(contents.size()))) {
        *certificate = decoded;
        return ACS_CERT_READ;
    }
    // Not DER: read it as text up to its first zero byte, with trimmed lines.
    const std::string text = JoinTrimmedLines(contents.c_str(), "\r\n");
    *certificate = nullptr;
    const BioPtr bio(BIO_new_mem_buf(text.c_str(), -1));
    if (bio)
        *certificate = PEM_read_bio_X509(bio.get(), nullptr, RefusePassword, nullptr);
    return *certificate != nullptr ? ACS_CERT_READ : ACS_CERT_UNREADABLE;
}

} // namespace

int LoadAcsCertificate(const char* path, X509** certificate)
{
    // Memory that runs out while a certificate is read is a file that could not be read.
    try {
        return ReadCertificateFile(path, certificate);
    } catch (const std::bad_alloc&) {
        return ACS_CERT_CANNOT_OPEN;
    }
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
            try {
                text.assign(buffer->data, buffer->data + buffer->length);
                result = static_cast<int>(buffer->length);
            } catch (const std::bad_alloc&) {
                result = -1;
            }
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

AcsCertificateSubject ReadAcsCertificateSubject(const char* path)
{
    AcsCertificateSubject read;
    X509* loaded = nullptr;
    read.status = LoadAcsCertificate(path, &loaded);
    const X509Ptr certificate(loaded);
    if (read.status != ACS_CERT_READ)
        return read;
    const X509_NAME* subject = X509_get_subject_name(certificate.get());
    const int count = X509_NAME_entry_count(subject);
    for (int i = 0; i < count; ++i)
        read.entries.push_back(ReadSubjectEntry(X509_NAME_get_entry(subject, i)));
    // 0, a time that cannot be compared, counts as past.
    read.expired = X509_cmp_current_time(X509_get0_notAfter(certificate.get())) <= 0;
    return read;
}
