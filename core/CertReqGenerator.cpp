#include "core/CertReqGenerator.h"

#include "core/AppLog.h"
#include "core/ConfigObject.h"
#include "core/RequestData.h"
#include "core/SecretText.h"
#include "core/SettingsNames.h"
#include "core/StringFunctions.h"
#include "platform/Files.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr const char* kTrimSet = " ,[]\t";

struct OidTypeRow {
    const char* oid;
    int type;
};

constexpr std::array<OidTypeRow, 6> kOidTypes{{
    {oids::kImeiList, CCertReqGenerator::kOidTypeTextList},
    {oids::kTextList2, CCertReqGenerator::kOidTypeTextList},
    {oids::kTextList3, CCertReqGenerator::kOidTypeTextList},
    {oids::kSystemId, CCertReqGenerator::kOidTypeNumberList},
    {oids::kVendorId, CCertReqGenerator::kOidTypeNumberList},
    {oids::kCapabilities, CCertReqGenerator::kOidTypeBitString},
}};

void LogError(const std::string& text)
{
    CAppLog::GetInstance()->Log(LOG_ERROR, "%s", text.c_str());
}

void LogInfo(const std::string& text)
{
    CAppLog::GetInstance()->Log(LOG_INFO, "%s", text.c_str());
}

// The long messages are two halves joined by a fixed run of blanks.
std::string Joined(const char* first, std::size_t blanks, const char* second)
{
    return std::string(first) + std::string(blanks, ' ') + second;
}

// A binary file written whole or not at all (no path: none opens), with a BIO over its
// stream when it opened. The BIO goes first and leaves the stream to the file.
struct BioFile {
    explicit BioFile(
        const char* path, platform::SafeFile::Access access = platform::SafeFile::Access::Shared,
        platform::SafeFile::Placement placement = platform::SafeFile::Placement::Replace)
        : file(path != nullptr ? path : "", platform::SafeFile::Format::Binary, access, placement),
          bio(file.IsOpen() ? BIO_new_fp(file.Stream(), BIO_NOCLOSE) : nullptr)
    {
    }

    platform::SafeFile file;
    BioPtr bio;
};

// Hands the pass phrase to the library, so that it never prompts on a terminal. The empty
// pass phrase is refused: nothing is encrypted under it, and an encrypted key does not load.
int PassPhraseCallback(char* buffer, int size, int /*rwflag*/, void* userData)
{
    const auto* passPhrase = static_cast<const char*>(userData);
    if (passPhrase == nullptr || size <= 0)
        return -1;
    const std::size_t length = strnlen(passPhrase, static_cast<std::size_t>(size));
    if (length == 0)
        return -1;
    std::memcpy(buffer, passPhrase, length);
    return static_cast<int>(length);
}

// Reads a PEM RSA key, the kind the wizard makes, with the library's RSA decoders only:
// the search through every decoder the library has costs more than the rest of the read.
EvpPkeyPtr ReadRsaKey(BIO* bio, const char* passPhrase)
{
    EVP_PKEY* read = nullptr;
    const DecoderCtxPtr decoder(OSSL_DECODER_CTX_new_for_pkey(&read, "PEM", nullptr, "RSA",
                                                              EVP_PKEY_KEYPAIR, nullptr, nullptr));
    if (!decoder || OSSL_DECODER_CTX_set_pem_password_cb(decoder.get(), PassPhraseCallback,
                                                         const_cast<char*>(passPhrase)) == 0)
        return nullptr;
    EvpPkeyPtr key(OSSL_DECODER_from_bio(decoder.get(), bio) == 1 ? read : nullptr);
    if (!key)
        EVP_PKEY_free(read);
    ERR_clear_error();
    return key;
}

// True (and logged) when a new key may not go to the key file: something other than an
// empty file stands there. An existing key is never replaced.
bool KeyFileIsTaken(const char* keyFile)
{
    if (!IsExistingKeyFile(keyFile))
        return false;
    CAppLog::GetInstance()->Log(LOG_ERROR, "Private key file %s exists and is not replaced",
                                keyFile);
    return true;
}

// Puts the new key in place; 0 or -1. The commit itself refuses a key file that came while
// the key was made, however late. A key whose folder could not be synced stays where it is
// (the next Finish loads it) but fails this one: its name may not survive a power loss.
int CommitKey(platform::SafeFile& file, const char* keyFile)
{
    using Failure = platform::SafeFile::Failure;
    if (file.Commit())
        return 0;
    if (file.LastFailure() == Failure::TargetExists)
        CAppLog::GetInstance()->Log(LOG_ERROR, "Private key file %s exists and is not replaced",
                                    keyFile);
    else if (file.LastFailure() == Failure::FolderNotSynced)
        CAppLog::GetInstance()->Log(LOG_ERROR,
                                    "Private key file %s is written but its folder could not be "
                                    "synced: %s",
                                    keyFile, std::strerror(file.LastError()));
    else
        CAppLog::GetInstance()->Log(LOG_ERROR, "Private key file %s could not be written: %s",
                                    keyFile, std::strerror(file.LastError()));
    return -1;
}

// RSA and DSA keys sign requests; any other kind (EC, Ed25519, X25519) is refused by name.
bool CanSignRequests(EVP_PKEY* key)
{
    const int type = EVP_PKEY_get_base_id(key);
    if (type == EVP_PKEY_RSA || type == EVP_PKEY_DSA)
        return true;
    const char* name = EVP_PKEY_get0_type_name(key);
    CAppLog::GetInstance()->Log(LOG_ERROR, "Private key of type %s cannot sign the request",
                                name != nullptr ? name : "unknown");
    return false;
}

// --- DER encoding of the extension values -------------------------------------------

void AppendLength(Bytes& out, std::size_t length)
{
    if (length < 0x80) {
        out.push_back(static_cast<unsigned char>(length));
        return;
    }
    Bytes digits;
    for (std::size_t rest = length; rest != 0; rest >>= 8)
        digits.push_back(static_cast<unsigned char>(rest & 0xFF));
    out.push_back(static_cast<unsigned char>(0x80 | digits.size()));
    out.insert(out.end(), digits.rbegin(), digits.rend());
}

void AppendTagged(Bytes& out, unsigned char tag, const unsigned char* content, std::size_t length)
{
    out.push_back(tag);
    AppendLength(out, length);
    out.insert(out.end(), content, content + length);
}

Bytes Sequence(const Bytes& content)
{
    Bytes out;
    AppendTagged(out, V_ASN1_SEQUENCE | V_ASN1_CONSTRUCTED, content.data(), content.size());
    return out;
}

// INTEGER in the shortest two's-complement form.
void AppendInteger(Bytes& out, std::int32_t value)
{
    std::array<unsigned char, 4> bytes{};
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * (bytes.size() - 1 - i)));
    std::size_t first = 0;
    while (first + 1 < bytes.size() && ((bytes[first] == 0x00 && (bytes[first + 1] & 0x80) == 0) ||
                                        (bytes[first] == 0xFF && (bytes[first + 1] & 0x80) != 0)))
        ++first;
    AppendTagged(out, V_ASN1_INTEGER, bytes.data() + first, bytes.size() - first);
}

// SEQUENCE OF UTF8String: the comma-separated tokens up to the end or the first empty one.
Bytes EncodeTextList(const std::string& value)
{
    Bytes items;
    std::size_t start = 0;
    while (start < value.size()) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        if (comma == start)
            break;
        AppendTagged(items, V_ASN1_UTF8STRING,
                     reinterpret_cast<const unsigned char*>(value.data()) + start, comma - start);
        start = comma + 1;
    }
    return Sequence(items);
}

// SEQUENCE OF INTEGER: every comma-separated part, empty ones read as 0.
Bytes EncodeNumberList(const std::string& value)
{
    Bytes items;
    const int length = static_cast<int>(value.size());
    int start = 0;
    for (int count = 0; count < CCertReqGenerator::kMaxNumberListValues; ++count) {
        const int end = FindNextComma(value, start);
        if (end < 0)
            break;
        AppendInteger(items, ParseAtoi(value.substr(static_cast<std::size_t>(start),
                                                    static_cast<std::size_t>(end - start))));
        if (end >= length)
            break;
        start = end + 1;
    }
    return Sequence(items);
}

// A BIT STRING of the text's "1" characters (first character = most significant bit),
// followed by zero bytes up to 11 bytes.
Bytes EncodeBitText(const std::string& value)
{
    const std::size_t bits = std::min(value.size(), CCertReqGenerator::kMaxBitTextLength);
    const std::size_t bytes = (bits + 7) / 8;
    Bytes out(CCertReqGenerator::kBitStringValueSize, 0);
    out[0] = V_ASN1_BIT_STRING;
    out[1] = static_cast<unsigned char>(bytes + 1);
    out[2] = 0; // no unused bits: the text is padded with zeros to whole bytes
    for (std::size_t i = 0; i < bits; ++i) {
        if (value[i] == '1')
            out[3 + i / 8] |= static_cast<unsigned char>(0x80U >> (i % 8));
    }
    return out;
}

X509ExtensionPtr MakeExtension(const char* oid, const Bytes& value)
{
    if (oid == nullptr)
        return {};
    const Asn1ObjectPtr object(OBJ_txt2obj(oid, 1));
    const Asn1OctetStringPtr data(ASN1_OCTET_STRING_new());
    if (!object || !data ||
        ASN1_OCTET_STRING_set(data.get(), value.data(), static_cast<int>(value.size())) == 0)
        return {};
    return X509ExtensionPtr(X509_EXTENSION_create_by_OBJ(nullptr, object.get(), 0, data.get()));
}

// A value goes into the subject as an IA5String: ASCII only, and all of it (a zero byte
// would end the text the library is given).
bool IsIa5Encodable(const std::string& value)
{
    return std::all_of(value.begin(), value.end(), [](char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return byte != 0 && byte < 0x80;
    });
}

} // namespace

CCertReqGenerator::CCertReqGenerator()
{
    InitOpenSsl();
}

CCertReqGenerator::~CCertReqGenerator()
{
    m_pRequest.reset();
    CleanupOpenSsl();
}

void CCertReqGenerator::InitOpenSsl()
{
    // No configuration file may change what is signed; every cipher and digest is
    // registered by name. Only the first set-up of the process counts, so the program calls
    // this at its start, before anything else uses the library; later calls do nothing.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG | OPENSSL_INIT_ADD_ALL_CIPHERS |
                            OPENSSL_INIT_ADD_ALL_DIGESTS,
                        nullptr);
}

void CCertReqGenerator::CleanupOpenSsl()
{
    // Nothing to do: OpenSSL 3 frees its global state at process exit, and tearing it down
    // earlier would keep the next generator from setting it up again.
}

int CCertReqGenerator::Generate(CConfigObject* config, const CRequestData* requestData)
{
    if (requestData == nullptr)
        return -1;
    const char* keyFile = requestData->GetKeyFile();
    const char* passPhrase = requestData->GetKeyPassword();
    SetConfig(config);
    m_bUseExistingKey = requestData->GetKeyExists();
    if (requestData->HasAcsPubId()) {
        keyFile = requestData->GetAcsKeyFile();
        passPhrase = requestData->GetAcsKeyPassword();
        m_bUseExistingKey = true; // an ACS key is never made
        LogInfo("Using ACS Pub ID to sign .csr");
    }
    return CreateRequest(requestData->GetCsrPath(), keyFile, passPhrase);
}

int CCertReqGenerator::CreateRequest(const char* csrPath, const char* keyFile,
                                     const char* passPhrase)
{
    const EVP_MD* digest = EVP_md5();
    ERR_clear_error();
    if (ASN1_STRING_set_default_mask_asc("nombstr") == 0) {
        LogError("Invalid global string mask setting");
        return -1;
    }
    if (!m_bUseExistingKey && GenerateKey(keyFile, passPhrase, kKeyBits) == -1) {
        LogError("creating new private key not successful done!");
        return -1;
    }
    const EvpPkeyPtr key = LoadPrivateKey(keyFile, passPhrase);
    if (!key) {
        LogError("loading private key not successful done!");
        return -1;
    }
    if (!CanSignRequests(key.get()))
        return -1;
    // Nothing is written for a request that the ACS certificate would not vouch for.
    if (!m_strAcsCertificate.empty() && !KeyMatchesAcsCertificate(key.get()))
        return kKeyNotAcsCertificates;
    if (EVP_PKEY_get_base_id(key.get()) == EVP_PKEY_DSA)
        digest = EVP_sha1(); // dsaWithSHA1, what DSS1 named
    ERR_clear_error();
    X509ReqPtr request(X509_REQ_new());
    if (!request) {
        LogError("Request object not initialized!");
        return -1;
    }
    if (SetVersion(request.get()) != 0 || SetSubject(request.get()) != 0)
        return -1;
    if (SetPublicKey(request.get(), key.get()) == 0)
        AddExtensions(request.get());
    if (X509_REQ_sign(request.get(), key.get(), digest) <= 0)
        return -1;
    // A key whose numbers do not belong together signs a request that nobody can verify:
    // it is found here, before anything is written.
    EVP_PKEY* publicKey = X509_REQ_get0_pubkey(request.get());
    if (publicKey == nullptr || X509_REQ_verify(request.get(), publicKey) != 1) {
        ERR_clear_error();
        LogError("The signed request does not verify with its own public key");
        return -1;
    }
    m_pRequest = std::move(request);
    if (WriteRequest(m_pRequest.get(), csrPath) != 0) {
        LogError("failed to create CSR");
        return -1;
    }
    LogError("successfully CSR created!");
    return 0;
}

int CCertReqGenerator::SetVersion(X509_REQ* request)
{
    // The signing portal expects 3 here (02 01 03), not the 0 of PKCS#10 version 1.
    ERR_clear_error();
    if (request == nullptr || X509_REQ_set_version(request, 3) == 0) {
        LogError("setting of version falied!");
        return -1;
    }
    return 0;
}

int CCertReqGenerator::SetSubject(X509_REQ* request)
{
    X509_NAME* name = request != nullptr ? X509_REQ_get_subject_name(request) : nullptr;
    if (name == nullptr)
        return -1;
    CConfigObject* section =
        m_pConfig != nullptr ? m_pConfig->FindSection(sections::kSubject) : nullptr;
    bool encodable = true;
    if (section != nullptr) {
        for (CConfigEntry* entry = section->GetFirstEntry(); entry != nullptr;
             entry = section->GetNextEntry()) {
            if (AddSubjectEntry(name, entry->GetKey(), entry->GetValue()) == kValueNotEncodable)
                encodable = false;
        }
    }
    // A request without a value the user gave would not be the one the summary showed.
    if (!encodable)
        return -1;
    if (X509_NAME_entry_count(name) > 0)
        return 0;
    LogError("No X509 NAME entry added in request");
    return -1;
}

int CCertReqGenerator::AddSubjectEntry(X509_NAME* name, std::string& key, std::string& value)
{
    TrimChars(key, kTrimSet);
    TrimChars(value, kTrimSet);
    ERR_clear_error();
    const int nid = OBJ_txt2nid(key.c_str());
    if (nid == NID_undef) {
        LogError("OBJ not recognised ignore it");
        return -1;
    }
    const bool encodable = IsIa5Encodable(value);
    if (name == nullptr || !encodable ||
        X509_NAME_add_entry_by_NID(name, nid, V_ASN1_IA5STRING,
                                   reinterpret_cast<const unsigned char*>(value.data()),
                                   static_cast<int>(value.size()), -1, 0) == 0) {
        CAppLog::GetInstance()->Log(LOG_ERROR, "OID Name could NOT be Added to X509 Name:%s",
                                    key.c_str());
        return encodable ? -1 : kValueNotEncodable;
    }
    CAppLog::GetInstance()->Log(LOG_INFO, "OID Name Added to X509 Name :%s", key.c_str());
    return 0;
}

int CCertReqGenerator::SetPublicKey(X509_REQ* request, EVP_PKEY* key)
{
    ERR_clear_error();
    if (request == nullptr || key == nullptr || X509_REQ_set_pubkey(request, key) == 0) {
        LogError("error setting public key in request");
        return -1;
    }
    return 0;
}

int CCertReqGenerator::AddExtensions(X509_REQ* request)
{
    if (m_pConfig == nullptr)
        return -1;
    CConfigObject* section = m_pConfig->FindSection(sections::kExtensions);
    if (section != nullptr) {
        for (CConfigEntry* entry = section->GetFirstEntry(); entry != nullptr;
             entry = section->GetNextEntry())
            AddExtension(entry->GetKey(), entry->GetValue());
    }
    ERR_clear_error();
    if (!m_pExtensions || request == nullptr ||
        X509_REQ_add_extensions(request, m_pExtensions.get()) == 0) {
        LogError(Joined("adding extension into certificate", 49, "request is falied!"));
        return -1;
    }
    return 0;
}

int CCertReqGenerator::AddExtension(std::string& key, std::string& value)
{
    TrimChars(key, kTrimSet);
    TrimChars(value, kTrimSet);
    X509ExtensionPtr extension;
    switch (GetOidType(key)) {
    case kOidTypeTextList:
        extension = MakeUtf8ListExtension(key.c_str(), value);
        break;
    case kOidTypeNumberList:
        extension = MakeIntegerListExtension(key.c_str(), value);
        break;
    case kOidTypeBitString:
        extension = MakeBitStringExtension(key.c_str(), value);
        break;
    default:
        LogError("Error: Invalid OID Type Specified");
        return -1;
    }
    if (!extension || X509_EXTENSION_set_critical(extension.get(), 1) == 0)
        return -1;
    STACK_OF(X509_EXTENSION)* extensions = m_pExtensions.release();
    const bool added = X509v3_add_ext(&extensions, extension.get(), -1) != nullptr;
    m_pExtensions.reset(extensions);
    return added ? 0 : -1;
}

int CCertReqGenerator::GetOidType(const std::string& oid)
{
    for (const OidTypeRow& row : kOidTypes) {
        if (oid == row.oid)
            return row.type;
    }
    return kOidTypeInvalid;
}

X509ExtensionPtr CCertReqGenerator::MakeUtf8ListExtension(const char* oid, const std::string& value)
{
    return MakeExtension(oid, EncodeTextList(value));
}

X509ExtensionPtr CCertReqGenerator::MakeIntegerListExtension(const char* oid,
                                                             const std::string& value)
{
    return MakeExtension(oid, EncodeNumberList(value));
}

X509ExtensionPtr CCertReqGenerator::MakeBitStringExtension(const char* oid,
                                                           const std::string& value)
{
    return MakeExtension(oid, EncodeBitText(value));
}

int CCertReqGenerator::WriteRequest(X509_REQ* request, const char* path)
{
    ERR_clear_error();
    // The request and the certificate after it are one write: all of it, or the old file.
    BioFile out(path);
    BIO* bio = out.bio.get();
    if (out.file.IsOpen() && bio == nullptr) {
        LogError("Output file pointer not initialized");
        return -1;
    }
    // Text mode for the certificate: its lines end with CR LF.
    if (bio == nullptr || request == nullptr || PEM_write_bio_X509_REQ(bio, request) == 0 ||
        BIO_flush(bio) <= 0 || !out.file.Write(platform::ToDiskText(m_strAcsCertificate)) ||
        !out.file.Commit()) {
        LogError(Joined("unable to write X509 request or bad output", 45,
                        "format specified for outfile"));
        return -1;
    }
    return 0;
}

int CCertReqGenerator::GetCertReqContent(const char* path)
{
    if (path == nullptr || !m_pRequest) {
        LogError("GetCertReqContent::invalid parameter passed!");
        return -1;
    }
    ERR_clear_error();
    BioFile out(path);
    if (!out.file.IsOpen()) {
        LogError(
            Joined("Error opening a file to write", 36, "the content of certificate request!"));
        return -1;
    }
    BIO* bio = out.bio.get();
    if (bio == nullptr) {
        LogError(Joined("Error Initializing a file to write", 41,
                        "the content of certificate request!"));
        return -1;
    }
    // OpenSSL 3 prints a version other than 0 as "Unknown (3)"; the header and the version
    // line are written here in the form the portal's users know.
    const long version = X509_REQ_get_version(m_pRequest.get());
    BIO_printf(bio, "Certificate Request:\n    Data:\n%8sVersion: %ld (0x%lx)\n", "", version,
               static_cast<unsigned long>(version));
    X509_REQ_print_ex(bio, m_pRequest.get(), 0, X509_FLAG_NO_HEADER | X509_FLAG_NO_VERSION);
    // A rendering cut short (a full disk) is no rendering: the old file stays.
    if (BIO_flush(bio) <= 0 || !out.file.Commit()) {
        LogError(
            Joined("Error opening a file to write", 36, "the content of certificate request!"));
        return -1;
    }
    LogInfo(Joined("Certificate request content", 56, "written succesfully."));
    return 0;
}

int CCertReqGenerator::GenerateKey(const char* keyFile, const char* passPhrase, int bits)
{
    ERR_clear_error();
    if (KeyFileIsTaken(keyFile))
        return -1;
    const EVP_CIPHER* cipher = EVP_get_cipherbyname("des3");
    if (cipher == nullptr) {
        LogError("Encryption type error for generation private key");
        return -1;
    }
    // Owner-only from its first byte; a key that fails half-way never reaches the key file.
    BioFile out(keyFile, platform::SafeFile::Access::OwnerOnly,
                platform::SafeFile::Placement::NewOnly);
    BIO* bio = out.bio.get();
    if (bio == nullptr) {
        LogError(Joined("Error opening a file to write the content", 53, "of new private key"));
        return -1;
    }
    ERR_clear_error();
    // EVP_RSA_gen uses the public exponent 65537.
    const EvpPkeyPtr key(bits > 0 ? EVP_RSA_gen(static_cast<unsigned int>(bits)) : nullptr);
    if (!key) {
        LogError("Generation of RSA private key failed!");
        return -1;
    }
    if (PEM_write_bio_PrivateKey_traditional(bio, key.get(), cipher, nullptr, 0, PassPhraseCallback,
                                             const_cast<char*>(passPhrase)) == 0 ||
        BIO_flush(bio) <= 0)
        return -1;
    return CommitKey(out.file, keyFile);
}

EvpPkeyPtr CCertReqGenerator::LoadPrivateKey(const char* keyFile, const char* passPhrase)
{
    ERR_clear_error();
    EvpPkeyPtr key;
    // Only a regular file of a key's size is read: a FIFO would block the wizard, and a read
    // that fails part-way is no key rather than a shorter one.
    std::string bytes;
    const SmallFileResult read = ReadSmallFile(keyFile, bytes);
    const CSecretText contents(std::move(bytes)); // a key may be stored unencrypted
    const char* name = keyFile != nullptr ? keyFile : "";
    if (read.status == SmallFileStatus::CannotOpen) {
        LogError("Private key is not exists!");
        // A missing file says it all; anything else is named with its reason.
        if (read.error != ENOENT)
            CAppLog::GetInstance()->Log(LOG_ERROR, "Private key file %s cannot be opened: %s", name,
                                        read.reason.c_str());
    } else if (read.status != SmallFileStatus::Read) {
        CAppLog::GetInstance()->Log(LOG_ERROR, "Private key file %s cannot be read: %s", name,
                                    read.reason.c_str());
    } else if (const BioPtr bio(
                   BIO_new_mem_buf(contents.Get().data(), static_cast<int>(contents.Get().size())));
               !bio) {
        LogError("Opening a private key file failed.");
    } else {
        key = ReadRsaKey(bio.get(), passPhrase);
        // Any other kind of key: rewind and let the library try every decoder it has.
        if (!key && BIO_reset(bio.get()) == 1)
            key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, PassPhraseCallback,
                                              const_cast<char*>(passPhrase)));
    }
    if (!key)
        LogError("Loading a private key falied");
    return key;
}

void CCertReqGenerator::SetAcsCertificate(std::string pemText)
{
    m_strAcsCertificate = std::move(pemText);
}

bool CCertReqGenerator::KeyMatchesAcsCertificate(EVP_PKEY* key) const
{
    const BioPtr bio(
        BIO_new_mem_buf(m_strAcsCertificate.data(), static_cast<int>(m_strAcsCertificate.size())));
    const X509Ptr certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)
                                  : nullptr);
    const bool matches = certificate && X509_check_private_key(certificate.get(), key) == 1;
    ERR_clear_error();
    return matches;
}
