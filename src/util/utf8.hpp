#pragma once
// UTF-8 checks and lossy conversion. No dependencies beyond the standard
// library, so the bridge program compiles this file too.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::text {

// Absent when `bytes` is valid UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequence), otherwise the reason, for
// example "invalid utf-8 sequence of 1 bytes from index 3".
std::optional<std::string> utf8_error(std::string_view bytes);

// The first invalid UTF-8 sequence at or after `from`: its index and the
// number of bytes that form it (0 when the input ends inside a sequence).
struct Utf8Fault {
    size_t index;
    size_t length;
};
std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes, size_t from = 0);

// The reason text of utf8_error for `fault`.
std::string utf8_fault_text(Utf8Fault fault);

inline bool is_valid_utf8(std::string_view bytes) { return !utf8_error(bytes); }

// `bytes` with every invalid UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The code point at `pos` of text already known to be valid UTF-8; moves
// `pos` past it.
char32_t next_code_point(std::string_view valid_utf8, size_t& pos);

// True for the code points of Unicode's White_Space property.
bool is_white_space(char32_t cp);

// A path as UTF-8 text for logs and messages, undecodable bytes replaced.
inline std::string path_text(std::filesystem::path const& path) { return utf8_lossy(path.native()); }

}  // namespace orvanta::text
