#pragma once
// JSON values of the command boundary and the parser that remembers keys
// named twice in one object (the DOM alone keeps only the last).

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "error.hpp"

namespace orvanta::ipc {

using Json = nlohmann::ordered_json;

// Parses a command payload; text nested deeper than MAX_JSON_DEPTH is refused
// before anything is built. Objects that named a key more than once carry
// the repeated keys under a hidden member that the record decoder reports.
Result<Json> parse_payload(std::string_view text);

// Keys named more than once in `object`, as recorded by parse_payload.
std::vector<std::string> duplicate_keys(Json const& object);

// A copy of `value` without the parser's hidden members (for values passed on as raw JSON).
Json without_markers(Json const& value);

// serde-style rendering of what a JSON value is, for "invalid type" texts:
// "null", "boolean `true`", "integer `5`", "floating point `1.5`", "string \"a\"", "sequence", "map".
std::string describe_unexpected(Json const& value);

// Shortest round-trip float text in the style used by the error texts above ("1.0", "1e21").
std::string format_float(double value);

// Rust-style debug quoting of a string ("a\"b" -> "\"a\\\"b\"").
std::string debug_quote(std::string_view text);

}  // namespace orvanta::ipc
