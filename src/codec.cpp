/*
 * Converts bytes to standard padded base64 and back, writes 32-byte values as lowercase hex, and
 * parses a JSON array of strings after a nesting-depth check. The decoder accepts only text the
 * encoder could have produced: alphabet symbols, canonical padding and zero leftover bits.
 * BASE64_ALPHABET and base64_value must map the values 0 to 63 in the same order.
 */
#include "codec.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "ipc/json_depth.hpp"

namespace orvanta {

namespace {

// The index is the 6-bit value, and base64_value is its inverse.
constexpr char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of a base64 symbol, or -1.
int base64_value(unsigned char symbol)
{
    if (symbol >= 'A' && symbol <= 'Z') return symbol - 'A';
    if (symbol >= 'a' && symbol <= 'z') return symbol - 'a' + 26;
    if (symbol >= '0' && symbol <= '9') return symbol - '0' + 52;
    if (symbol == '+') return 62;
    if (symbol == '/') return 63;
    return -1;
}

}  // namespace

std::string base64_encode(std::span<uint8_t const> bytes)
{
    std::string out;
    // Four symbols for each started group of three bytes, padding included: 4 bytes reserve
    // (4+2)/3*4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes are packed high byte first into 24 bits, then read out as four 6-bit
        // indices, highest first.
        uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += BASE64_ALPHABET[(group >> 18) & 63];
        out += BASE64_ALPHABET[(group >> 12) & 63];
        out += BASE64_ALPHABET[(group >> 6) & 63];
        out += BASE64_ALPHABET[group & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest == 1) {
        // One byte gives the first symbol and the top 2 bits of the second, whose low 4 bits are
        // zero: 0x4D gives "TQ==".
        uint32_t group = uint32_t{bytes[i]} << 16;
        out += BASE64_ALPHABET[(group >> 18) & 63];
        out += BASE64_ALPHABET[(group >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        // Two bytes give three symbols, the third with its low 2 bits zero, and one "=".
        uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
        out += BASE64_ALPHABET[(group >> 18) & 63];
        out += BASE64_ALPHABET[(group >> 12) & 63];
        out += BASE64_ALPHABET[(group >> 6) & 63];
        out += '=';
    }
    return out;
}

std::expected<std::vector<uint8_t>, std::string> base64_decode(std::string_view text)
{
    // Symbols up to the first "=", then nothing but padding.
    size_t symbols = text.find('=');
    if (symbols == std::string_view::npos) symbols = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Before the first "=" only symbols, after it only "=": "ab=c" fails at offset 3.
        bool valid = i < symbols ? base64_value(c) >= 0 : c == '=';
        if (!valid) return std::unexpected(fmt::format("Invalid symbol {}, offset {}.", c, i));
    }
    size_t padding = text.size() - symbols;
    size_t tail = symbols % 4;
    // One symbol holds only 6 bits, less than a byte, so a last group of one symbol is never
    // valid.
    if (tail == 1) return std::unexpected(std::string("Invalid input length"));
    // The padding must make the length an exact multiple of four: "TQ" and "TQ=" are rejected,
    // "TQ==" is accepted.
    bool canonical = (tail == 0 && padding == 0) || (tail == 2 && padding == 2) || (tail == 3 && padding == 1);
    if (!canonical) return std::unexpected(std::string("Invalid padding"));

    std::vector<uint8_t> out;
    out.reserve(symbols / 4 * 3 + 2);
    uint32_t accumulator = 0;
    int bits = 0;
    for (size_t i = 0; i < symbols; ++i) {
        // Each symbol shifts in 6 bits, and a byte goes out once 8 are pending, so 0, 2 or 4 bits
        // stay pending. Only those low bits are read, so bits shifted out of the 32-bit
        // accumulator do no harm.
        accumulator = (accumulator << 6) | static_cast<uint32_t>(base64_value(static_cast<unsigned char>(text[i])));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((accumulator >> bits) & 0xFF));
        }
    }
    // Bits left over in the last symbol must be zero, or two texts would decode alike.
    if (bits > 0 && (accumulator & ((1u << bits) - 1)) != 0) {
        // Leftover bits are the low bits of the last symbol: "TR==" would also decode to 0x4D and
        // is rejected here.
        unsigned char last = static_cast<unsigned char>(text[symbols - 1]);
        return std::unexpected(fmt::format("Invalid last symbol {}, offset {}.", last, symbols - 1));
    }
    return out;
}

std::string hex_encode_32(std::array<uint8_t, 32> const& bytes)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (uint8_t byte : bytes) {
        out += DIGITS[byte >> 4];
        out += DIGITS[byte & 0x0F];
    }
    return out;
}

Result<std::vector<std::string>> parse_string_list(std::string_view text)
{
    // A depth failure returns before the parser is called.
    TRY_VOID(ipc::check_json_depth(text));
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(text);
    } catch (nlohmann::json::exception const& e) {
        // Parse errors arrive as exceptions and leave as an AppError carrying the parser's
        // message.
        return fail(AppError::json(e.what()));
    }
    if (!value.is_array()) return fail(AppError::json("expected a JSON array of strings"));
    std::vector<std::string> items;
    items.reserve(value.size());
    for (auto const& item : value) {
        // One non-string element fails the whole list. An empty array gives an empty vector.
        if (!item.is_string()) return fail(AppError::json("expected a JSON array of strings"));
        items.push_back(item.get<std::string>());
    }
    return items;
}

}  // namespace orvanta
