#pragma once
// Checks minisign Ed25519 signatures (both the plain "Ed" and the prehashed
// "ED" form) with OpenSSL. An update is installed only after this passes.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "error.hpp"

namespace orvanta::shell {

struct MinisignPublicKey {
    std::array<uint8_t, 8> key_id{};
    std::array<uint8_t, 32> key{};
};

// The text of a minisign public-key file (comment line, then the key line).
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text);

// The same file, base64-encoded as one line (the form the configuration keeps).
Result<MinisignPublicKey> decode_minisign_public_key(std::string_view base64_file);

// Verifies `data` against the text of a minisign signature file, including
// the signature over its trusted comment, and answers that comment (the text
// after "trusted comment: "). Errors say what failed.
Result<std::string> verify_minisign(MinisignPublicKey const& key, std::string_view signature_file,
                                    std::span<uint8_t const> data);

}  // namespace orvanta::shell
