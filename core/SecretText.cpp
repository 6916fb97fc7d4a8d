#include "core/SecretText.h"

#include <openssl/crypto.h>

void WipeSecret(std::string& secret)
{
    // OPENSSL_cleanse cannot be optimised away like a plain memset before the free.
    if (!secret.empty())
        OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}
