#pragma once
// JSON values of the command boundary, the parser that remembers keys named
// twice in one object (the DOM alone keeps only the last), and the stored
// JSON lists of texts.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "error.hpp"

namespace orvanta::ipc {

using Json = nlohmann::ordered_json;

// A bound on how deeply JSON text may nest, checked on the text before any
// value is built (json_nests_deeper_than): the JSON library's parser, copies
// and writers recurse once per level, so a deep enough text would overflow
// the stack. Deeper than any record, argument or stored value of this program.
inline constexpr size_t MAX_JSON_DEPTH = 256;

// Success when `text` stays within MAX_JSON_DEPTH, else the Json error
// "JSON nested more than 256 levels deep".
Result<void> check_json_depth(std::string_view text);

// Parses a command payload; text nested deeper than MAX_JSON_DEPTH is refused
// before anything is built. Objects that named a key more than once carry
// the repeated keys under a hidden member that the record decoder reports.
Result<Json> parse_payload(std::string_view text);

// The whole text must be one JSON array of strings (surrounding white space
// allowed); used for lists kept as JSON text in the database.
Result<std::vector<std::string>> parse_string_list(std::string_view text);

// Keys named more than once in `object`, as recorded by parse_payload.
std::vector<std::string> duplicate_keys(Json const& object);

// A copy of `value` without the parser's hidden members (for values passed on as raw JSON).
Json without_markers(Json const& value);

// What a JSON value is, in the words of the "invalid type" error texts:
// "null", "boolean `true`", "integer `5`", "floating point `1.5`", "string \"a\"", "sequence", "map".
std::string describe_unexpected(Json const& value);

// Shortest round-trip float text in the style used by the error texts above ("1.0", "1e21").
std::string format_float(double value);

// A string in double quotes with quotes, backslashes and control characters
// escaped, as the error texts quote values ("a\"b" -> "\"a\\\"b\"").
std::string debug_quote(std::string_view text);

}  // namespace orvanta::ipc
