#pragma once
// How deeply JSON text nests, read from the text alone. No dependencies
// beyond the standard library, so the bridge program compiles this file too.

#include <cstddef>
#include <string_view>

namespace orvanta {

// Whether `text` opens more than `limit` arrays and objects inside each other,
// counting brackets and braces outside strings. For JSON text this is the
// value's nesting; other text is refused by the parser anyway.
bool json_nests_deeper_than(std::string_view text, std::size_t limit);

}  // namespace orvanta
