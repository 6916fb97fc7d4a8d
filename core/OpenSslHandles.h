// Owning handles for OpenSSL objects: each frees its object with the library's matching
// free function, so every path out of a function releases what it made.
#pragma once

#include <memory>
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace openssl_detail {

// The free function is a template argument, so the deleter is stateless and the handle stores no
// function pointer; the same template serves every type whose free function takes the object
// pointer.
template <auto FreeFunction> struct Deleter {
    template <typename T> void operator()(T* object) const { FreeFunction(object); }
};

// A stack gets its own deleter because pop_free frees each extension with X509_EXTENSION_free
// before the stack itself, where a plain stack free would leave the extensions allocated.
struct ExtensionStackDeleter {
    void operator()(STACK_OF(X509_EXTENSION) * stack) const
    {
        sk_X509_EXTENSION_pop_free(stack, X509_EXTENSION_free);
    }
};

} // namespace openssl_detail

using BioPtr = std::unique_ptr<BIO, openssl_detail::Deleter<BIO_free_all>>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, openssl_detail::Deleter<EVP_PKEY_free>>;
using DecoderCtxPtr =
    std::unique_ptr<OSSL_DECODER_CTX, openssl_detail::Deleter<OSSL_DECODER_CTX_free>>;
using EvpPkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, openssl_detail::Deleter<EVP_PKEY_CTX_free>>;
using X509Ptr = std::unique_ptr<X509, openssl_detail::Deleter<X509_free>>;
using X509ReqPtr = std::unique_ptr<X509_REQ, openssl_detail::Deleter<X509_REQ_free>>;
using X509NamePtr = std::unique_ptr<X509_NAME, openssl_detail::Deleter<X509_NAME_free>>;
using X509ExtensionPtr =
    std::unique_ptr<X509_EXTENSION, openssl_detail::Deleter<X509_EXTENSION_free>>;
using X509ExtensionStackPtr =
    std::unique_ptr<STACK_OF(X509_EXTENSION), openssl_detail::ExtensionStackDeleter>;
using Asn1ObjectPtr = std::unique_ptr<ASN1_OBJECT, openssl_detail::Deleter<ASN1_OBJECT_free>>;
using Asn1OctetStringPtr =
    std::unique_ptr<ASN1_OCTET_STRING, openssl_detail::Deleter<ASN1_OCTET_STRING_free>>;
