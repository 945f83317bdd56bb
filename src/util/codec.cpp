/*
 * Encodes and decodes strict base64 in pieces, writes 32 bytes as hex, and checks UTF-8 in pieces.
 * Base64Encoder carries up to two bytes between update calls, and finish pads them. Base64Decoder
 * keeps a partial 4-symbol group, a padding flag and counts of characters and symbols, so finish
 * can judge the length and padding of the whole text. Utf8Checker carries an unfinished sequence
 * from one piece to the next.
 */
#include "util/codec.hpp"

#include <array>
#include <cstring>

#include <fmt/core.h>

#include "util/utf8.hpp"

namespace orvanta {

namespace {

constexpr char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of a base64 symbol, or -1.
constexpr int base64_value(unsigned char symbol)
{
    if (symbol >= 'A' && symbol <= 'Z') return symbol - 'A';
    if (symbol >= 'a' && symbol <= 'z') return symbol - 'a' + 26;
    if (symbol >= '0' && symbol <= '9') return symbol - '0' + 52;
    if (symbol == '+') return 62;
    if (symbol == '/') return 63;
    return -1;
}

// Each byte maps to its symbol value, or to -1 for anything outside the alphabet, '=' included, so
// a negative entry marks where the fast decoding path must stop.
constexpr auto BASE64_VALUES = [] {
    std::array<int16_t, 256> values{};
    for (int c = 0; c < 256; ++c)
        values[static_cast<size_t>(c)] = static_cast<int16_t>(base64_value(static_cast<unsigned char>(c)));
    return values;
}();

// The two symbols of every 12-bit value, so a 3-byte group takes two look-ups.
constexpr auto BASE64_PAIRS = [] {
    std::array<std::array<char, 2>, 4096> pairs{};
    // Index v maps to the symbols of its high and low six bits; for example, v 65 gives "BB".
    for (size_t v = 0; v < pairs.size(); ++v) pairs[v] = {BASE64_ALPHABET[v >> 6], BASE64_ALPHABET[v & 63]};
    return pairs;
}();

// Appends the text of `size` bytes, a multiple of three.
void encode_groups(uint8_t const* bytes, size_t size, std::string& out)
{
    size_t const start = out.size();
    out.resize(start + size / 3 * 4);
    char* write = out.data() + start;
    // The group's top and bottom 12 bits each give two symbols: "Man" (0x4D616E) splits into 0x4D6
    // and 0x16E, which are written as "TW" and "Fu".
    for (size_t i = 0; i < size; i += 3) {
        uint32_t const group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        std::memcpy(write, BASE64_PAIRS[group >> 12].data(), 2);
        std::memcpy(write + 2, BASE64_PAIRS[group & 0xFFF].data(), 2);
        write += 4;
    }
}

}  // namespace

void Base64Encoder::update(std::span<uint8_t const> bytes, std::string& out)
{
    size_t i = 0;
    // Carried bytes are topped up to a whole group first; with too few new bytes they stay carried
    // and nothing is written.
    if (m_carry_size > 0) {
        while (m_carry_size < 2 && i < bytes.size()) m_carry[m_carry_size++] = bytes[i++];
        if (i == bytes.size()) return;  // the group is not whole yet
        uint8_t const group[3] = {m_carry[0], m_carry[1], bytes[i++]};
        m_carry_size = 0;
        encode_groups(group, 3, out);
    }
    // After the whole groups, zero to two bytes remain, and they are carried to the next call.
    size_t const whole = (bytes.size() - i) / 3 * 3;
    encode_groups(bytes.data() + i, whole, out);
    i += whole;
    while (i < bytes.size()) m_carry[m_carry_size++] = bytes[i++];
}

void Base64Encoder::finish(std::string& out)
{
    // One carried byte gives two symbols and "==", and two give three symbols and "="; for
    // example, the single byte 'M' ends as "TQ==".
    if (m_carry_size == 1) {
        uint32_t group = uint32_t{m_carry[0]} << 16;
        out += BASE64_ALPHABET[(group >> 18) & 63];
        out += BASE64_ALPHABET[(group >> 12) & 63];
        out += "==";
    } else if (m_carry_size == 2) {
        uint32_t group = (uint32_t{m_carry[0]} << 16) | (uint32_t{m_carry[1]} << 8);
        out += BASE64_ALPHABET[(group >> 18) & 63];
        out += BASE64_ALPHABET[(group >> 12) & 63];
        out += BASE64_ALPHABET[(group >> 6) & 63];
        out += '=';
    }
    m_carry_size = 0;
}

bool Base64Decoder::fault(std::string text)
{
    m_error = std::move(text);
    return false;
}

bool Base64Decoder::update(std::string_view text, std::vector<uint8_t>& out)
{
    if (failed()) return false;
    size_t const start = out.size();
    // Reserves room for every byte this piece could finish, counting symbols held from earlier
    // pieces; the vector is cut back to the bytes actually written.
    out.resize(start + max_byte_size(m_group_size + text.size()));
    uint8_t* write = out.data() + start;
    auto const* in = reinterpret_cast<unsigned char const*>(text.data());
    size_t const size = text.size();
    size_t i = 0;
    // On a bad symbol, the output keeps only the bytes already decoded, and the offset counts from
    // the start of the whole text.
    auto invalid = [&](size_t at) {
        out.resize(static_cast<size_t>(write - out.data()));
        return fault(fmt::format("Invalid symbol {}, offset {}.", in[at], m_offset + at));
    };
    while (i < size) {
        // Whole groups straight from the input while no padding has been seen.
        if (m_group_size == 0 && !m_in_padding) {
            while (i + 4 <= size) {
                int const a = BASE64_VALUES[in[i]], b = BASE64_VALUES[in[i + 1]], c = BASE64_VALUES[in[i + 2]],
                          d = BASE64_VALUES[in[i + 3]];
                // A failed look-up is -1, so the OR is negative when any of the four symbols is
                // '=' or foreign, and the slower path below takes over.
                if ((a | b | c | d) < 0) break;
                uint32_t const group = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
                write[0] = static_cast<uint8_t>(group >> 16);
                write[1] = static_cast<uint8_t>(group >> 8);
                write[2] = static_cast<uint8_t>(group);
                write += 3;
                i += 4;
                m_symbols += 4;
            }
            if (i == size) break;
        }
        unsigned char const c = in[i];
        // After the first '=', only more '=' may follow; padding counts in m_offset but not in
        // m_symbols.
        if (m_in_padding || c == '=') {
            if (c != '=') return invalid(i);
            m_in_padding = true;
            ++i;
            continue;
        }
        if (BASE64_VALUES[c] < 0) return invalid(i);
        m_group[m_group_size++] = static_cast<char>(c);
        ++m_symbols;
        ++i;
        if (m_group_size == 4) {
            uint32_t group = 0;
            for (char symbol : m_group)
                group = (group << 6) | uint32_t(BASE64_VALUES[static_cast<unsigned char>(symbol)]);
            write[0] = static_cast<uint8_t>(group >> 16);
            write[1] = static_cast<uint8_t>(group >> 8);
            write[2] = static_cast<uint8_t>(group);
            write += 3;
            m_group_size = 0;
        }
    }
    m_offset += size;
    out.resize(static_cast<size_t>(write - out.data()));
    return true;
}

bool Base64Decoder::finish(std::vector<uint8_t>& out)
{
    if (failed()) return false;
    // The '=' count is the number of characters seen minus the symbols before the first '='.
    uint64_t const padding = m_offset - m_symbols;
    size_t const tail = static_cast<size_t>(m_symbols % 4);
    if (tail == 1) return fault("Invalid input length");
    // Padding is required: two leftover symbols need "==", three need "=", and none need none, so
    // "QQ" and "QQ=" both fail.
    bool canonical = (tail == 0 && padding == 0) || (tail == 2 && padding == 2) || (tail == 3 && padding == 1);
    if (!canonical) return fault("Invalid padding");
    if (tail == 0) return true;
    uint32_t accumulator = 0;
    for (size_t k = 0; k < tail; ++k)
        accumulator = (accumulator << 6) | uint32_t(BASE64_VALUES[static_cast<unsigned char>(m_group[k])]);
    int const bits = static_cast<int>(tail * 6 % 8);  // 4 after two symbols, 2 after three
    // Bits left over in the last symbol must be zero, or two texts would decode alike.
    if ((accumulator & ((1u << bits) - 1)) != 0) {
        unsigned char last = static_cast<unsigned char>(m_group[tail - 1]);
        return fault(fmt::format("Invalid last symbol {}, offset {}.", last, m_symbols - 1));
    }
    // For "QQ==" the accumulator is 1040 and its low four bits are zero, so it shifts to 65, the
    // byte 'A'; "QR==" gives 1041 and fails.
    accumulator >>= bits;
    // Three symbols hold 18 bits, 16 after the shift, so they give two bytes; two symbols give one
    // byte.
    if (tail == 3) out.push_back(static_cast<uint8_t>(accumulator >> 8));
    out.push_back(static_cast<uint8_t>(accumulator));
    m_group_size = 0;
    return true;
}

void Utf8Checker::update(std::string_view bytes)
{
    if (m_error || m_done) return;
    size_t i = 0;
    // A sequence left unfinished by the last piece takes one byte at a time
    // until it is whole or wrong.
    while (!m_pending.empty() && i < bytes.size()) {
        // The pending bytes plus one new byte are checked together, which either completes the
        // sequence, leaves it pending again, or records a fault.
        std::string sequence = std::move(m_pending);
        m_pending.clear();
        sequence += bytes[i++];
        check(sequence);
        if (m_error) return;
    }
    if (i < bytes.size()) check(bytes.substr(i));
}

void Utf8Checker::check(std::string_view bytes)
{
    auto fault = text::find_utf8_fault(bytes);
    if (!fault) {
        m_offset += bytes.size();
        return;
    }
    if (fault->length == 0) {
        // Unfinished at the end of this piece: the next one may finish it.
        m_pending.assign(bytes.substr(fault->index));
        // m_offset now points at the first byte of the pending sequence, so a later fault inside
        // it is reported from there.
        m_offset += fault->index;
        return;
    }
    m_error = text::utf8_fault_text({m_offset + fault->index, fault->length});
}

std::optional<std::string> const& Utf8Checker::finish()
{
    // Bytes still pending at the end form an unfinished sequence and are reported at its start
    // with length 0; m_done then freezes the verdict.
    if (!m_error && !m_done && !m_pending.empty()) m_error = text::utf8_fault_text({m_offset, 0});
    m_done = true;
    return m_error;
}

std::string base64_encode(std::span<uint8_t const> bytes)
{
    std::string out;
    out.reserve(Base64Encoder::max_text_size(bytes.size()));
    Base64Encoder encoder;
    encoder.update(bytes, out);
    encoder.finish(out);
    return out;
}

std::expected<std::vector<uint8_t>, std::string> base64_decode(std::string_view text)
{
    std::vector<uint8_t> out;
    Base64Decoder decoder;
    // A failed update skips finish, so the first error found is the one returned.
    if (!decoder.update(text, out) || !decoder.finish(out)) return std::unexpected(decoder.error());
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

}  // namespace orvanta
