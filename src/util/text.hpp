#pragma once
// Small text helpers shared by every domain.

#include <filesystem>
#include <string>
#include <string_view>

namespace orvanta::text {

// `bytes` as UTF-8, every invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);
inline std::string path_text(std::filesystem::path const& path) { return utf8_lossy(path.native()); }

bool is_valid_utf8(std::string_view bytes);

// True when `value` is empty after trimming ASCII and Unicode white space at both ends.
bool is_blank(std::string_view value);

// `value` without white space at both ends.
std::string trim(std::string_view value);

}  // namespace orvanta::text
