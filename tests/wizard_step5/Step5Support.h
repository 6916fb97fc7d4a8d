// What the tests of the confirmation page, the frame and the whole wizard share: the openssl
// command as a peer, ACS Publisher IDs made at test time, and the files holding a secret.
#pragma once

#include "core/OpenSslHandles.h"
#include "support/FakeUi.h"
#include "support/LogSupport.h"
#include "support/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <QDir>
#include <QString>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace step5_test {

inline bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines) {
        if (line == text)
            return true;
    }
    return false;
}

// A shell command's standard output and error together, and its exit status.
inline std::pair<int, std::string> Run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return {-1, output};
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

inline std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

// `openssl req -verify -text` of the request: "verify OK" tells a good signature (its exit
// code is 0 also for a bad one).
inline std::string VerifyRequest(const std::string& csrPath)
{
    return Run("openssl req -in " + Quoted(csrPath) + " -noout -verify -text").second;
}

inline std::string Asn1Parse(const std::string& csrPath)
{
    return Run("openssl asn1parse -in " + Quoted(csrPath)).second;
}

inline std::string RequestPublicKey(const std::string& csrPath)
{
    return Run("openssl req -in " + Quoted(csrPath) + " -noout -pubkey").second;
}

inline std::string CertificatePublicKey(const std::string& certPath)
{
    return Run("openssl x509 -in " + Quoted(certPath) + " -noout -pubkey").second;
}

// True when the key file opens with this pass phrase.
inline bool KeyOpensWith(const std::string& keyPath, const std::string& passPhrase)
{
    return Run("openssl rsa -in " + Quoted(keyPath) + " -passin pass:" + passPhrase +
               " -noout -check")
               .second.find("RSA key ok") != std::string::npos;
}

// The hex dump that asn1parse prints for the value of the extension with `oid`.
inline std::string ExtensionValueHex(const std::string& asn1, const std::string& oid)
{
    const std::size_t at = asn1.find(":" + oid);
    if (at == std::string::npos)
        return {};
    const std::string marker = "[HEX DUMP]:";
    const std::size_t dump = asn1.find(marker, at);
    if (dump == std::string::npos)
        return {};
    const std::size_t start = dump + marker.size();
    return asn1.substr(start, asn1.find('\n', start) - start);
}

struct AcsSubject {
    std::string country = "FI";
    std::string state = "Uusimaa";
    std::string city = "Espoo";
    std::string company = "Acme Publishing";
    std::string division = "Devices";
    std::string commonName = "Acme Publisher";
};

// A self-signed ACS Publisher ID: its certificate in PEM and its RSA key, encrypted under
// `passPhrase`, written to the two paths.
inline void WriteAcsIdentity(const std::string& certPath, const std::string& keyPath,
                             const std::string& passPhrase, const AcsSubject& subject = {})
{
    EvpPkeyPtr key(EVP_RSA_gen(1024));
    ASSERT_TRUE(key);
    X509Ptr certificate(X509_new());
    ASSERT_TRUE(certificate);
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 7);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 365L * 24 * 3600);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    const std::pair<const char*, const std::string*> entries[] = {
        {"C", &subject.country}, {"ST", &subject.state},    {"L", &subject.city},
        {"O", &subject.company}, {"OU", &subject.division}, {"CN", &subject.commonName}};
    for (const auto& [field, value] : entries) {
        ASSERT_EQ(X509_NAME_add_entry_by_txt(name, field, MBSTRING_ASC,
                                             reinterpret_cast<const unsigned char*>(value->c_str()),
                                             -1, -1, 0),
                  1);
    }
    X509_set_issuer_name(certificate.get(), name);
    X509_set_pubkey(certificate.get(), key.get());
    ASSERT_GT(X509_sign(certificate.get(), key.get(), EVP_sha256()), 0);

    BioPtr certFile(BIO_new_file(certPath.c_str(), "w"));
    ASSERT_TRUE(certFile);
    ASSERT_EQ(PEM_write_bio_X509(certFile.get(), certificate.get()), 1);
    BioPtr keyFile(BIO_new_file(keyPath.c_str(), "w"));
    ASSERT_TRUE(keyFile);
    ASSERT_EQ(PEM_write_bio_PrivateKey(keyFile.get(), key.get(), EVP_des_ede3_cbc(), nullptr, 0,
                                       nullptr, const_cast<char*>(passPhrase.c_str())),
              1);
}

// Every file of the folder (recursively) whose bytes hold `secret`.
inline std::vector<std::string> FilesHolding(const std::filesystem::path& folder,
                                             const std::string& secret)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() &&
            vantrel_test::ReadBytes(entry.path()).find(secret) != std::string::npos)
            found.push_back(entry.path().filename().string());
    }
    return found;
}

} // namespace step5_test
