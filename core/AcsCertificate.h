// The ACS Publisher ID certificate: read from a DER or PEM file, however its lines end,
// and rendered as PEM text for appending to the request file.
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

// The non-blank lines of `text` (split at any of `delimiters`), trimmed and joined by
// CR LF; a blank last line leaves the CR LF written before it.
std::string JoinTrimmedLines(std::string_view text, const char* delimiters);
