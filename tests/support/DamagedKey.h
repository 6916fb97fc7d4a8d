// An RSA key whose numbers do not belong together, stored as the wizard stores its keys.
#pragma once

#include "core/OpenSslHandles.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <string>

namespace vantrel_test {

using BignumPtr = std::unique_ptr<BIGNUM, openssl_detail::Deleter<BN_clear_free>>;
using ParamBuildPtr = std::unique_ptr<OSSL_PARAM_BLD, openssl_detail::Deleter<OSSL_PARAM_BLD_free>>;
using ParamsPtr = std::unique_ptr<OSSL_PARAM, openssl_detail::Deleter<OSSL_PARAM_free>>;

// A good 1024-bit key with its first prime replaced by another prime and the modulus made
// from the new pair; the private exponent and the CRT numbers stay those of the old key. It
// decodes and signs, but its signatures do not verify. Written to `path` in the traditional
// PEM form, encrypted with DES-EDE3-CBC under `passPhrase`.
inline void WriteDamagedRsaKey(const std::string& path, const std::string& passPhrase)
{
    const EvpPkeyPtr good(EVP_RSA_gen(1024));
    ASSERT_TRUE(good);
    const std::array<const char*, 8> names = {
        OSSL_PKEY_PARAM_RSA_N,         OSSL_PKEY_PARAM_RSA_E,
        OSSL_PKEY_PARAM_RSA_D,         OSSL_PKEY_PARAM_RSA_FACTOR1,
        OSSL_PKEY_PARAM_RSA_FACTOR2,   OSSL_PKEY_PARAM_RSA_EXPONENT1,
        OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1};
    std::array<BignumPtr, 8> numbers;
    for (std::size_t i = 0; i < names.size(); ++i) {
        BIGNUM* number = nullptr;
        ASSERT_EQ(EVP_PKEY_get_bn_param(good.get(), names[i], &number), 1) << names[i];
        numbers[i].reset(number);
    }
    const BignumPtr otherPrime(BN_new());
    const std::unique_ptr<BN_CTX, openssl_detail::Deleter<BN_CTX_free>> context(BN_CTX_new());
    ASSERT_TRUE(otherPrime && context);
    ASSERT_EQ(BN_generate_prime_ex(otherPrime.get(), 512, 0, nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(BN_mul(numbers[0].get(), otherPrime.get(), numbers[4].get(), context.get()), 1);
    numbers[3].reset(BN_dup(otherPrime.get()));

    const ParamBuildPtr build(OSSL_PARAM_BLD_new());
    ASSERT_TRUE(build);
    for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(OSSL_PARAM_BLD_push_BN(build.get(), names[i], numbers[i].get()), 1);
    const ParamsPtr params(OSSL_PARAM_BLD_to_param(build.get()));
    const EvpPkeyCtxPtr make(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    ASSERT_TRUE(params && make);
    EVP_PKEY* made = nullptr;
    ASSERT_EQ(EVP_PKEY_fromdata_init(make.get()), 1);
    ASSERT_EQ(EVP_PKEY_fromdata(make.get(), &made, EVP_PKEY_KEYPAIR, params.get()), 1);
    const EvpPkeyPtr damaged(made);

    const BioPtr file(BIO_new_file(path.c_str(), "w"));
    ASSERT_TRUE(file);
    ASSERT_EQ(PEM_write_bio_PrivateKey_traditional(
                  file.get(), damaged.get(), EVP_des_ede3_cbc(),
                  reinterpret_cast<const unsigned char*>(passPhrase.data()),
                  static_cast<int>(passPhrase.size()), nullptr, nullptr),
              1);
}

} // namespace vantrel_test
