// The IMEI syntax.
#include "core/ImeiFiles.h"

#include <gtest/gtest.h>

namespace {

struct SyntaxCase {
    const char* text;
    bool valid;
};

TEST(ImeiSyntaxTest, LengthsAndDashPlaces)
{
    const SyntaxCase cases[] = {
        {"12345678901234", false},        // 14 digits
        {"123456789012345", true},        // 15 digits
        {"12345678901234567890", true},   // 20 digits
        {"123456789012345678901", false}, // 21 digits
        {"12345678-123456-1", true},      // two dashes, 17 characters
        {"12345678-123456-", true},       // 16
        {"12345678-123456-1234", true},   // 20
        {"12345678-123456-12345", false}, // 21
        {"12345678-123456-1-12", true},   // three dashes, 20 characters
        {"12345678-123456-1-1", false},   // three dashes, 19 characters
        {"12345678-1234567890", false},   // exactly one dash
        {"1234567-81234567-12", false},   // first dash at index 7
        {"12345678-12345-67890", false},  // second dash at index 14
        {"12345678-123456-1--1", false},  // a fourth dash
        {"123456789 12345678", false},    // a blank inside
        {" 123456789012345", false},      // a blank in front: not trimmed here
        {"123456789012345\n", false},     // a line end
        {"12345678901234A", false},       // a letter
        {"1234567890123-4", false},       // one dash elsewhere
        {"---------------", false},       // dashes only
        {"", false},
    };
    for (const SyntaxCase& c : cases)
        EXPECT_EQ(imei::IsValidImei(c.text), c.valid) << "'" << c.text << "'";
}

TEST(ImeiSyntaxTest, CharactersAreDigitsAndDashes)
{
    EXPECT_TRUE(imei::IsImeiText(""));
    EXPECT_TRUE(imei::IsImeiText("0123456789-"));
    EXPECT_FALSE(imei::IsImeiText("12a"));
    EXPECT_FALSE(imei::IsImeiText("1 2"));
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        EXPECT_EQ(imei::IsImeiChar(ch), (ch >= '0' && ch <= '9') || ch == '-') << c;
    }
}

} // namespace
