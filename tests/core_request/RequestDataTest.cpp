// The request record: its pass phrases are wiped when they are replaced and when the
// record goes.
#include "core/RequestData.h"

#include <gtest/gtest.h>
#include <new>
#include <string>
#include <string_view>

namespace {

constexpr const char* kKeyPassPhrase = "key pass phrase 4711";
constexpr const char* kAcsPassPhrase = "acs pass phrase 0815";

bool Holds(std::string_view bytes, std::string_view text)
{
    return bytes.find(text) != std::string_view::npos;
}

TEST(RequestDataTest, DestructorWipesThePassPhrases)
{
    // The record lives in storage of the test's own, which can be read after it has gone.
    alignas(CRequestData) unsigned char storage[sizeof(CRequestData)] = {};
    const std::string_view bytes(reinterpret_cast<const char*>(storage), sizeof storage);
    auto* record = new (storage) CRequestData();
    record->SetKeyPassword(kKeyPassPhrase);
    record->SetAcsKeyPassword(kAcsPassPhrase);
    record->SetKeyFile("/home/dev/dev.key");
    ASSERT_TRUE(Holds(bytes, kKeyPassPhrase));
    ASSERT_TRUE(Holds(bytes, kAcsPassPhrase));

    record->~CRequestData();
    EXPECT_FALSE(Holds(bytes, kKeyPassPhrase));
    EXPECT_FALSE(Holds(bytes, kAcsPassPhrase));
    EXPECT_FALSE(Holds(bytes, "/home/dev/dev.key"));
}

TEST(RequestDataTest, ShorterPassPhraseLeavesNothingOfTheLongerOne)
{
    CRequestData record;
    record.SetKeyPassword(kKeyPassPhrase);
    record.SetKeyPassword("short");
    const std::string_view buffer(record.GetKeyPassword(), CRequestData::kBufferSize);
    EXPECT_EQ(buffer.substr(0, 6), std::string_view("short\0", 6));
    EXPECT_EQ(buffer.find_first_not_of('\0', 5), std::string_view::npos);
}

} // namespace
