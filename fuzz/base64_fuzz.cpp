// Strict base64: the whole-text decoder and the piecewise one agree on every
// input, a text that decodes is the one encoding of its bytes, and the
// piecewise encoder writes what the whole-text encoder writes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/codec.hpp"

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    auto const whole = orvanta::base64_decode(text);

    // The same text in pieces whose sizes the first byte picks.
    size_t const piece = size == 0 ? 1 : data[0] % 7 + 1;
    orvanta::Base64Decoder decoder;
    std::vector<uint8_t> pieces;
    for (size_t at = 0; at < size; at += piece) decoder.update(text.substr(at, piece), pieces);
    bool const decoded = decoder.finish(pieces);
    check(decoded == whole.has_value());
    if (!whole) {
        check(decoder.error() == whole.error());
        return 0;
    }
    check(pieces == *whole);
    check(orvanta::base64_encode(std::span<uint8_t const>(*whole)) == text);

    orvanta::Base64Encoder encoder;
    std::string encoded;
    std::span<uint8_t const> const bytes(data, size);
    for (size_t at = 0; at < size; at += piece) encoder.update(bytes.subspan(at, std::min(piece, size - at)), encoded);
    encoder.finish(encoded);
    check(encoded == orvanta::base64_encode(bytes));
    check(orvanta::base64_decode(encoded) == std::vector<uint8_t>(data, data + size));
    return 0;
}
