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

}  // namespace orvanta::text
