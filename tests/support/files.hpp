#pragma once
// Whole-file reads and writes and the bytes of a text, for tests that set up
// or inspect files directly.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::test {

// The file's bytes; empty when it is missing or unreadable.
inline std::string read_file(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Replaces the file with exactly `content`.
inline void write_file(std::filesystem::path const& path, std::string_view content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// A copy of the text's bytes: compares with decoded byte vectors and passes
// as a std::span<uint8_t const> argument.
inline std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace orvanta::test
