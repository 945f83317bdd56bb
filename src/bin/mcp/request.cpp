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
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc{}) throw std::runtime_error("number not writable");
    std::string_view digits(text, static_cast<std::size_t>(end - text));
    if (digits.find_first_of(".e") == std::string_view::npos) {
        char scientific[64];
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

}  // namespace

std::string outgoing_text(std::string const& line, std::string_view token)
{
    // Checked on the text, so that a deep line is never built into a value;
    // such a line is sent as read.
    if (json_nests_deeper_than(line, MAX_NESTING)) return line;
    // The parser would skip a leading byte-order mark, which is no JSON.
    if (line.starts_with("\xEF\xBB\xBF")) return line;
    try {
        Json value = Json::parse(line, nullptr, /*allow_exceptions=*/false);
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

}  // namespace orvanta::mcp
