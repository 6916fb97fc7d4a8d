// Every test runs in a fresh temporary working directory, since the system writes its
// files ("AppLog.txt", "SSLStoreDefault.txt", ...) into the working directory.
#pragma once

#include "support/FileBytes.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace vantrel_test {

// Fixture that moves the process into a new directory for each test and, in TearDown, returns and
// deletes that directory with everything in it.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before moving, so TearDown can step back out before it removes the directory it
        // would otherwise be standing in.
        m_previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-XXXXXX").string();
        // mkdtemp fills in the six X's in place and creates the directory; on failure the
        // assertion ends SetUp.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        std::filesystem::current_path(m_dir);
    }

    void TearDown() override
    {
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        // A test may have taken rights away from the directory, so owner rights are added back for
        // remove_all to get in; errors are ignored because cleanup must not fail a test.
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_dir, ignored);
    }

    const std::filesystem::path& Dir() const { return m_dir; }

    static std::string ReadBytes(const std::filesystem::path& path)
    {
        return vantrel_test::ReadBytes(path);
    }

    static bool WriteBytes(const std::filesystem::path& path, const std::string& bytes)
    {
        return vantrel_test::WriteBytes(path, bytes);
    }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_dir;
};

} // namespace vantrel_test
