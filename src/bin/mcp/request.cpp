#include "mcp/request.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "util/json_nesting.hpp"

namespace orvanta::mcp {

namespace {

using Json = nlohmann::json;  // objects keep their members sorted by name

template <typename Number>
void append_number(std::string& out, Number value)
{
    char digits[64];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    if (ec != std::errc{}) throw std::runtime_error("number not writable");
    out.append(digits, end);
}

// Whether `fixed`, a whole number as to_chars writes it, carries more digits
// than the shortest round trip needs. For large doubles to_chars picks the
// fixed form and then writes the value's exact decimal expansion
// ("18446744073709551616"), which is no shorter text of the double.
bool fixed_form_is_overlong(std::string_view fixed, std::string_view scientific)
{
    if (fixed.front() == '-') fixed.remove_prefix(1);
    if (scientific.front() == '-') scientific.remove_prefix(1);
    std::size_t const e = scientific.find('e');
    std::string shortest;
    for (char c : scientific.substr(0, e))
        if (c != '.') shortest += c;
    return !fixed.starts_with(shortest) || fixed.find_first_not_of('0', shortest.size()) != std::string_view::npos;
}

// Shortest text that reads back as the same double. The exponent loses its
// plus sign and leading zeros ("1e100", "1e-7"); a whole number keeps ".0" so
// the endpoint still reads a floating-point number. A whole number whose
// exact expansion is longer than its shortest digits is written with an
// exponent instead ("1.8446744073709552e19").
void append_double(std::string& out, double value)
{
    if (!std::isfinite(value)) throw std::runtime_error("number not finite");
    // Both texts live as long as `digits`, which views one of them.
    char text[64];
    char scientific[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc{}) throw std::runtime_error("number not writable");
    std::string_view digits(text, static_cast<std::size_t>(end - text));
    if (digits.find_first_of(".e") == std::string_view::npos) {
        auto [sci_end, sci_ec] =
            std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
        if (sci_ec != std::errc{}) throw std::runtime_error("number not writable");
        std::string_view shortest(scientific, static_cast<std::size_t>(sci_end - scientific));
        if (fixed_form_is_overlong(digits, shortest)) digits = shortest;
    }
    std::size_t const e = digits.find('e');
    if (e == std::string_view::npos) {
        out += digits;
        if (digits.find('.') == std::string_view::npos) out += ".0";
        return;
    }
    out += digits.substr(0, e + 1);
    std::string_view exponent = digits.substr(e + 1);
    if (exponent.front() == '+') {
        exponent.remove_prefix(1);
    } else if (exponent.front() == '-') {
        out += '-';
        exponent.remove_prefix(1);
    }
    while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
    out += exponent;
}

// Escapes only what JSON requires: quotation mark, backslash and control
// characters. Everything else is written as the UTF-8 it is.
void append_string(std::string& out, std::string const& text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += HEX[byte >> 4];
                out += HEX[byte & 0x0F];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void append_value(std::string& out, Json const& value)
{
    switch (value.type()) {
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: append_number(out, value.get<std::int64_t>()); break;
    case Json::value_t::number_unsigned: append_number(out, value.get<std::uint64_t>()); break;
    case Json::value_t::number_float: append_double(out, value.get<double>()); break;
    case Json::value_t::string: append_string(out, value.get_ref<Json::string_t const&>()); break;
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (auto const& element : value) {
            if (!first) out += ',';
            first = false;
            append_value(out, element);
        }
        out += ']';
        break;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto const& [name, member] : value.get_ref<Json::object_t const&>()) {
            if (!first) out += ',';
            first = false;
            append_string(out, name);
            out += ':';
            append_value(out, member);
        }
        out += '}';
        break;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded: throw std::runtime_error("value not writable as JSON text");
    }
}

// The line as one JSON value, or a discarded value when it is no JSON text
// the bridge reads: nested too deeply, led by a byte-order mark (which the
// parser would skip) or holding a NUL byte (where the parser would stop
// reading and take what came before as the whole line).
Json parse_line(std::string const& line)
{
    // The nesting is checked on the text, so that a deep line is never built
    // into a value.
    if (json_nests_deeper_than(line, MAX_NESTING)) return Json(Json::value_t::discarded);
    if (line.starts_with("\xEF\xBB\xBF")) return Json(Json::value_t::discarded);
    if (line.find('\0') != std::string::npos) return Json(Json::value_t::discarded);
    return Json::parse(line, nullptr, /*allow_exceptions=*/false);
}

}  // namespace

std::string outgoing_text(std::string const& line, std::string_view token)
{
    try {
        Json value = parse_line(line);
        if (!value.is_object()) return line;
        value["token"] = std::string(token);
        std::string out;
        out.reserve(line.size() + token.size() + 16);
        append_value(out, value);
        return out;
    } catch (std::exception const&) {
        // A value that cannot be written goes out as the client wrote it.
        return line;
    }
}

std::string error_answer(std::string const& request_line, ErrorCode code, std::string_view message)
{
    std::string id = "null";
    try {
        Json request = parse_line(request_line);
        if (request.is_object()) {
            auto found = request.find("id");
            if (found != request.end() && (found->is_string() || found->is_number())) {
                id.clear();
                append_value(id, *found);
            }
        }
    } catch (std::exception const&) {
        id = "null";
    }
    std::string out = "{\"error\":{\"code\":";
    append_number(out, static_cast<int>(code));
    out += ",\"message\":";
    append_string(out, std::string(message));
    out += "},\"id\":" + id + ",\"jsonrpc\":\"2.0\"}";
    return out;
}

}  // namespace orvanta::mcp
