// A whole file's bytes read or written as they are: for the tests and the benchmarks, which
// compare and plant files byte for byte.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vantrel_test {

// Empty when the file cannot be read.
inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `count` bytes from `offset` on (fewer at the end of the file): a part of a file too large
// to read whole, such as a sparse one.
inline std::string ReadBytesAt(const std::filesystem::path& path, std::streamoff offset,
                               std::size_t count)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(offset);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// Replaces the file's content; false when it was not written whole.
inline bool WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out.flush());
}

} // namespace vantrel_test
