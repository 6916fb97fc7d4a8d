// The ACS Publisher ID certificate: read from a DER or PEM file, however its lines end,
// rendered as PEM text for appending to the request file, and its subject and expiry for
// the personal details.
#pragma once

#include <openssl/types.h>
#include <string>
#include <string_view>
#include <vector>

// Results of LoadAcsCertificate.
enum AcsCertificateResult {
    ACS_CERT_READ = 0,
    ACS_CERT_CANNOT_OPEN = 1,
    ACS_CERT_EMPTY = 2,
    ACS_CERT_UNREADABLE = 3,
};

// Reads the certificate into *certificate (released by the caller with FreeAcsCertificate).
// Codes 1 and 2 leave *certificate as it was; code 3 sets it to null.
int LoadAcsCertificate(const char* path, X509** certificate);

// The certificate as PEM text (LF line ends, no terminating zero) in `text`, and its
// length; -1 when the format is not "PEM" or the certificate cannot be read or written.
int GetAcsCertificateText(const char* path, std::vector<char>& text, const char* format);

// Releases a certificate of LoadAcsCertificate; null is allowed.
void FreeAcsCertificate(X509* certificate);

// One attribute of a certificate's subject.
struct SubjectEntry {
    std::string type;      // the attribute's short name ("C", "ST", "CN", ...)
    std::string value;     // UTF-8
    bool readable = false; // false (type and value empty): no short name, or no UTF-8 value
};

// A certificate's subject entry by entry, so that a value holding a line break or "CN="
// stays one value, and whether its validity has ended.
struct AcsCertificateSubject {
    int status = ACS_CERT_CANNOT_OPEN; // an AcsCertificateResult
    std::vector<SubjectEntry> entries; // in the certificate's order; none unless read
    bool expired = false;              // the end of validity is now or past, or unreadable
};

// The subject and expiry of the certificate file, read as LoadAcsCertificate reads it.
AcsCertificateSubject ReadAcsCertificateSubject(const char* path);

// The non-blank lines of `text` (split at any of `delimiters`), trimmed and joined by
// CR LF; a blank last line leaves the CR LF written before it.
std::string JoinTrimmedLines(std::string_view text, const char* delimiters);
