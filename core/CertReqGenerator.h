// Turns the template tree and the request record into a signed PKCS#10 request: makes or
// loads the signing key, builds the subject and the device and capability extensions,
// signs, and writes the request and its text rendering.
#pragma once

#include "core/OpenSslHandles.h"

#include <cstddef>
#include <string>

class CConfigObject;
class CRequestData;

class CCertReqGenerator {
public:
    // Value types of the extension keys (GetOidType); there is no type 1.
    static constexpr int kOidTypeInvalid = -1;
    static constexpr int kOidTypeTextList = 2;
    static constexpr int kOidTypeNumberList = 3;
    static constexpr int kOidTypeBitString = 4;

    static constexpr int kKeyBits = 1024;
    // A number list keeps its first 125 values; a bit text its first 64 characters.
    static constexpr int kMaxNumberListValues = 125;
    static constexpr std::size_t kMaxBitTextLength = 64;
    // The capability value always takes 11 bytes, whatever the length of its bit text.
    static constexpr std::size_t kBitStringValueSize = 11;
    // Generate: the signing key is not the one of the ACS certificate; nothing was written.
    static constexpr int kKeyNotAcsCertificates = -2;
    // AddSubjectEntry: the value cannot be an IA5String (a byte from 128 up, or a zero byte).
    static constexpr int kValueNotEncodable = -2;

    CCertReqGenerator();
    ~CCertReqGenerator();
    CCertReqGenerator(const CCertReqGenerator&) = delete;
    CCertReqGenerator& operator=(const CCertReqGenerator&) = delete;

    // Chooses the key (own or ACS), stores the tree, builds, signs and writes the request.
    // 0 on success, kKeyNotAcsCertificates, or -1 for any other failure: among them a key
    // that is neither RSA nor DSA, and a signed request that does not verify with its own
    // public key. Nothing replaces the request file unless the whole request (and
    // certificate) was written.
    int Generate(CConfigObject* config, const CRequestData* requestData);
    // The ACS Publisher ID certificate (PEM text, LF line ends) that follows the request in
    // its file, in text mode. Generate refuses a signing key that is not this certificate's.
    void SetAcsCertificate(std::string pemText);
    void SetConfig(CConfigObject* config) { m_pConfig = config; }
    int CreateRequest(const char* csrPath, const char* keyFile, const char* passPhrase);

    int SetVersion(X509_REQ* request);
    // -1 when no entry went in, or when a value cannot be encoded.
    int SetSubject(X509_REQ* request);
    // Trims key and value in place (they are the tree's own texts) before adding the entry.
    // 0, -1 for an entry that is skipped, or kValueNotEncodable.
    int AddSubjectEntry(X509_NAME* name, std::string& key, std::string& value);
    int SetPublicKey(X509_REQ* request, EVP_PKEY* key);
    int AddExtensions(X509_REQ* request);
    // Trims key and value in place, then appends a critical extension to m_pExtensions.
    int AddExtension(std::string& key, std::string& value);

    static int GetOidType(const std::string& oid);
    // New, not yet critical extensions holding the encoded value; null when the OID text
    // is not an OID.
    static X509ExtensionPtr MakeUtf8ListExtension(const char* oid, const std::string& value);
    static X509ExtensionPtr MakeIntegerListExtension(const char* oid, const std::string& value);
    static X509ExtensionPtr MakeBitStringExtension(const char* oid, const std::string& value);

    int WriteRequest(X509_REQ* request, const char* path);
    // The text rendering of the request made by Generate.
    int GetCertReqContent(const char* path);

    // A new RSA key written to keyFile (mode 0600, whole or not at all), encrypted with
    // DES-EDE3-CBC under the pass phrase; 0 or -1. A key file that is not missing or empty
    // (IsExistingKeyFile) is never replaced: -1, checked before the key is made, and the
    // commit itself takes the name only while nothing but an empty file has it. A key whose
    // folder could not be synced is -1 too, and stays in its file.
    int GenerateKey(const char* keyFile, const char* passPhrase, int bits);
    // The first PEM private key of keyFile, decrypted with the pass phrase when encrypted;
    // null for a file that cannot be opened or read (logged with its reason) or holds more
    // than a key's size (kMaxSmallFileSize).
    EvpPkeyPtr LoadPrivateKey(const char* keyFile, const char* passPhrase);

    // Sets the library up for the process without reading a configuration file. Called at
    // program start, before anything else uses the library.
    static void InitOpenSsl();
    static void CleanupOpenSsl();

private:
    bool KeyMatchesAcsCertificate(EVP_PKEY* key) const;

    CConfigObject* m_pConfig = nullptr;
    X509ExtensionStackPtr m_pExtensions;
    bool m_bUseExistingKey = true;
    X509ReqPtr m_pRequest;
    std::string m_strAcsCertificate;
};
