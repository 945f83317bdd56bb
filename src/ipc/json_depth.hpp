#pragma once
// A bound on how deeply JSON text may nest, checked on the text before any
// value is built: the JSON library's parser, copies and writers recurse once
// per level, so a deep enough text would overflow the stack.

#include <cstddef>
#include <string_view>

#include "error.hpp"

namespace orvanta::ipc {

// Deeper than any record, argument or stored value of this program.
inline constexpr size_t MAX_JSON_DEPTH = 256;

// Whether `text` opens more than `limit` arrays and objects inside each other,
// counting brackets and braces outside strings. For JSON text this is the
// value's nesting; other text is refused by the parser anyway.
bool nests_deeper_than(std::string_view text, size_t limit = MAX_JSON_DEPTH);

// Success when `text` stays within MAX_JSON_DEPTH, else the Json error
// "JSON nested more than 256 levels deep".
Result<void> check_json_depth(std::string_view text);

}  // namespace orvanta::ipc
