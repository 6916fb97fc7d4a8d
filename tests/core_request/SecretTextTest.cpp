// Pass phrases read from the fields are overwritten before their memory is given back.
#include "core/SecretText.h"

#include <gtest/gtest.h>
#include <new>
#include <string>
#include <string_view>

namespace {

TEST(SecretTextTest, WipeOverwritesTheTextInItsOwnBuffer)
{
    std::string secret(64, 'p'); // too long for the string's inner buffer: on the heap
    const char* buffer = secret.data();
    WipeSecret(secret);
    EXPECT_TRUE(secret.empty());
    ASSERT_EQ(secret.data(), buffer) << "emptied, not given back unwiped";
    EXPECT_EQ(std::string_view(buffer, 64), std::string(64, '\0'));

    std::string empty;
    WipeSecret(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(SecretTextTest, HoldsTheTextAndWipesItWhenItGoes)
{
    // A short text lives inside the object, in storage of the test's own that can be read
    // after the object has gone.
    constexpr std::string_view kPassPhrase = "pass 4711";
    alignas(CSecretText) unsigned char storage[sizeof(CSecretText)] = {};
    const std::string_view bytes(reinterpret_cast<const char*>(storage), sizeof storage);
    auto* secret = new (storage) CSecretText(std::string(kPassPhrase));
    EXPECT_EQ(secret->Get(), kPassPhrase);
    ASSERT_NE(bytes.find(kPassPhrase), std::string_view::npos);
    secret->~CSecretText();
    EXPECT_EQ(bytes.find(kPassPhrase), std::string_view::npos);
}

} // namespace
