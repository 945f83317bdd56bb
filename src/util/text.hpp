#pragma once
// Small text helpers shared by every domain.

#include "util/utf8.hpp"

#include <string>
#include <string_view>

namespace orvanta::text {

// True when `value` is empty after trimming ASCII and Unicode white space at both ends.
bool is_blank(std::string_view value);

// `value` without white space at both ends.
std::string trim(std::string_view value);

// True when `value` is not UTF-8 or holds a control (Cc), a format character
// (Cf: direction overrides and isolates, zero-width characters, the
// byte-order mark) or a line or paragraph separator (Zl, Zp): characters
// that hide, reorder or break what a name shows. For names of files we write.
bool has_hidden_character(std::string_view value);

}  // namespace orvanta::text
