#pragma once
// Reading and writing whole files through descriptors: the one place that
// retries interrupted and short reads and writes.

#include <cstdint>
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

}  // namespace orvanta
