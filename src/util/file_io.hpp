#pragma once
// Reading and writing whole files: the one place that retries interrupted
// and short reads and writes, and the whole-file helpers built on it.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "error.hpp"

namespace orvanta {

// Everything left to read from `fd`, up to its end; a failure is Io with the system's text.
Result<std::string> read_to_end(int fd);

// Fills `buffer` as far as `fd` goes: less than its size only at the end.
Result<size_t> read_full(int fd, std::span<uint8_t> buffer);

// Writes all of `bytes` to `fd`. A write that makes no progress fails as EIO
// instead of looping.
Result<void> write_all(int fd, std::span<uint8_t const> bytes);
inline Result<void> write_all(int fd, std::string_view bytes)
{
    return write_all(fd, std::span(reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size()));
}

// `path` with `suffix` appended to its last component ("app.db" + "-wal").
std::filesystem::path with_suffix(std::filesystem::path path, std::string_view suffix);

// The whole content of a file; a failure is Io with the system's text.
Result<std::string> read_file(std::filesystem::path const& path);
// Renames `from` to `to` only when nothing is at `to`: false when it is taken.
// Atomic where the file system allows it.
Result<bool> rename_no_replace(std::filesystem::path const& from, std::filesystem::path const& to);

// Creates or replaces the file with `bytes`, owner-only (0600); a failure is Io with the system's text.
Result<void> write_file(std::filesystem::path const& path, std::string_view bytes);

}  // namespace orvanta
