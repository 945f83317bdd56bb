/*
 * Serves the compiled-in asset table. A request path is matched to an entry, the entry's Brotli
 * bytes are streamed out of a decoder into one string, and a Content-Security-Policy is built that
 * lists every script digest in the table.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <memory>

namespace orvanta::shell {

Asset const* find_asset(std::span<Asset const> table, std::string_view request_path)
{
    // Cuts at the first '?' or '#', so "/app.js?v=2#top" is looked up as "/app.js".
    auto end = request_path.find_first_of("?#");
    if (end != std::string_view::npos) request_path = request_path.substr(0, end);
    // A bare "?q" also ends up empty here and so maps to the entry page.
    if (request_path.empty() || request_path == "/") request_path = "/index.html";
    // Linear scan with exact, case-sensitive comparison; the first entry with the path wins.
    for (auto const& asset : table)
        if (asset.path == request_path) return &asset;
    return nullptr;
}

Result<std::string> asset_bytes(Asset const& asset)
{
    // The deleter destroys the decoder on every return path, success or failure.
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) return fail(AppError::custom("brotli: cannot create a decoder"));
    std::string out;
    auto const* next_in = reinterpret_cast<uint8_t const*>(asset.brotli.data());
    size_t available_in = asset.brotli.size();
    // Output comes in rounds of at most 64 KiB; each round's bytes are appended before the result
    // is checked, so the final round is never lost.
    uint8_t buffer[64 * 1024];
    for (;;) {
        uint8_t* next_out = buffer;
        size_t available_out = sizeof buffer;
        auto result =
            BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        out.append(reinterpret_cast<char const*>(buffer), sizeof buffer - available_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
        // The buffer was full, so the loop runs again with a fresh one.
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        // Input ran out before the stream ended: the asset's compressed bytes are incomplete.
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
            return fail(AppError::custom(std::string("brotli: truncated asset ") + std::string(asset.path)));
        return fail(AppError::custom(std::string("brotli: corrupt asset ") + std::string(asset.path) + ": " +
                                     BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()))));
    }
}

std::string content_security_policy(std::span<Asset const> table)
{
    // Starts from 'self' and appends each non-empty digest after a space, so two scripts give
    // "'self' <digest1> <digest2>".
    std::string scripts = "'self'";
    for (auto const& asset : table)
        if (!asset.csp_hash.empty()) scripts.append(" ").append(asset.csp_hash);
    return "default-src 'self'; script-src " + scripts +
           "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
           "connect-src 'self'; object-src 'none'; base-uri 'self'; frame-ancestors 'none'";
}

}  // namespace orvanta::shell
