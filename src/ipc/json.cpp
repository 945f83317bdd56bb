/*
 * Parses JSON text from the command boundary and words JSON values for error messages. Both
 * parsers first run check_json_depth on the raw text, so the library's recursive parser never
 * meets an over-deep input. parse_payload stores keys repeated within one object under a marker
 * member. duplicate_keys reads that member back, and without_markers strips it before a value is
 * passed on. format_float and debug_quote lay out numbers and strings for describe_unexpected.
 */
#include "ipc/json.hpp"

#include <charconv>
#include <cmath>
#include <set>

#include <fmt/core.h>

#include "util/json_nesting.hpp"

namespace orvanta::ipc {

Result<void> check_json_depth(std::string_view text)
{
    if (json_nests_deeper_than(text, MAX_JSON_DEPTH))
        return fail(AppError::json(fmt::format("JSON nested more than {} levels deep", MAX_JSON_DEPTH)));
    return {};
}

namespace {

// Not valid UTF-8, so no key of a parsed document can equal it.
constexpr std::string_view DUPLICATES_MARKER = "\xff\xfe"
                                               "duplicate-keys";

}  // namespace

Result<std::vector<std::string>> parse_string_list(std::string_view text)
{
    TRY_VOID(check_json_depth(text));
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(text);
    } catch (nlohmann::json::exception const& e) {
        // A library syntax error becomes a Json AppError carrying the library's message.
        return fail(AppError::json(e.what()));
    }
    if (!value.is_array()) return fail(AppError::json("expected a JSON array of strings"));
    std::vector<std::string> items;
    items.reserve(value.size());
    for (auto const& item : value) {
        // One non-string element fails the whole list; an empty array gives an empty vector.
        if (!item.is_string()) return fail(AppError::json("expected a JSON array of strings"));
        items.push_back(item.get<std::string>());
    }
    return items;
}

Result<Json> parse_payload(std::string_view text)
{
    TRY_VOID(check_json_depth(text));
    // The stacks hold one entry per object still open, innermost last, so keys of nested objects
    // are tracked apart. A key named three times lands in repeated twice.
    std::vector<std::set<std::string>> seen;
    std::vector<std::vector<std::string>> repeated;
    Json::parser_callback_t callback = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
        case Json::parse_event_t::object_start:
            seen.emplace_back();
            repeated.emplace_back();
            break;
        case Json::parse_event_t::key: {
            auto const& key = parsed.get_ref<std::string const&>();
            if (!seen.back().insert(key).second) repeated.back().push_back(key);
            break;
        }
        case Json::parse_event_t::object_end:
            // Here parsed is the object just finished. The marker is added after its keys were
            // counted, so it is never taken for a repeat.
            if (!repeated.back().empty()) parsed[std::string(DUPLICATES_MARKER)] = repeated.back();
            seen.pop_back();
            repeated.pop_back();
            break;
        default: break;
        }
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), callback);
    } catch (Json::exception const& e) {
        return fail(AppError::json(e.what()));
    }
}

std::vector<std::string> duplicate_keys(Json const& object)
{
    // A non-object, or an object with no repeats, yields an empty list.
    if (!object.is_object()) return {};
    auto it = object.find(std::string(DUPLICATES_MARKER));
    if (it == object.end()) return {};
    return it->get<std::vector<std::string>>();
}

Json without_markers(Json const& value)
{
    // Rebuilds the whole tree, dropping the marker at every depth; a scalar is returned as a copy.
    if (value.is_object()) {
        Json copy = Json::object();
        for (auto const& [key, member] : value.items()) {
            if (key == DUPLICATES_MARKER) continue;
            copy[key] = without_markers(member);
        }
        return copy;
    }
    if (value.is_array()) {
        Json copy = Json::array();
        for (auto const& element : value) copy.push_back(without_markers(element));
        return copy;
    }
    return value;
}

std::string format_float(double value)
{
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    // Shortest digits and exponent, then laid out the way the error texts expect.
    char buffer[64];
    // This is the shortest scientific form, so 1.5 gives "1.5e+00".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view sci(buffer, static_cast<size_t>(end - buffer));
    std::string sign;
    if (sci.front() == '-') {
        sign = "-";
        sci.remove_prefix(1);
    }
    auto e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    auto exp_text = sci.substr(e + 1);
    // from_chars takes a minus sign but not a plus, so "+21" is cut to "21"; "-03" reads as -3.
    if (exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
    int length = static_cast<int>(digits.size());
    int point = exponent + 1;  // digits before the decimal point
    // Whole numbers with up to 16 integer digits are padded with zeros and get ".0". For 100.0,
    // digits "1", exponent 2 and point 3 give "100.0".
    if (0 <= exponent && point <= 16 && length <= point) {
        return sign + digits + std::string(static_cast<size_t>(point - length), '0') + ".0";
    }
    // Here the point falls inside the digits: 1.5 has digits "15" and point 1, giving "1.5".
    if (0 < point && point <= 16) {
        return sign + digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    }
    // Covers up to four zeros after the point. 0.001 has point -2, giving "0." + "00" + "1"; 1e-6
    // has point -5 and falls through.
    if (-5 < point && point <= 0) {
        return sign + "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    }
    std::string mantissa = length == 1 ? digits : digits.substr(0, 1) + "." + digits.substr(1);
    // The exponent has no plus sign or padding: 1e21 gives "1e21", and 1.25e-7 gives "1.25e-7".
    return fmt::format("{}{}e{}", sign, mantissa, exponent);
}

std::string debug_quote(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7f) out += fmt::format("\\u{{{:x}}}", c);
            else out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string describe_unexpected(Json const& value)
{
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", value.get<int64_t>());
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<uint64_t>());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", format_float(value.get<double>()));
    case Json::value_t::string: return "string " + debug_quote(value.get_ref<std::string const&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "unknown";
    }
}

}  // namespace orvanta::ipc
