/*
 * Parses minisign public keys and checks minisign signature files with OpenSSL. Both entry points
 * first split the text with `lines_of`, base64-decode the relevant line and check its length and
 * two-byte algorithm tag before copying fixed byte ranges. `verify_minisign` then matches the key
 * id, verifies the Ed25519 signature over the data (or over its BLAKE2b-512 digest for the "ED"
 * form) and finally verifies the global signature that binds the trusted comment to that
 * signature. Every failure is reported as an `AppError` whose text starts with "minisign: ".
 */
#include "shell/minisign.hpp"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include <fmt/core.h>

#include "util/codec.hpp"

namespace orvanta::shell {

namespace {

constexpr std::string_view UNTRUSTED_PREFIX = "untrusted comment: ";
constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";

// Splits on '\n' and drops one trailing '\r' per line, so "a\r\nb\n" gives {"a", "b"}; a final
// newline adds no empty line, but empty lines in the middle are kept, and empty text gives no
// lines.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

AppError bad(std::string text) { return AppError::custom(fmt::format("minisign: {}", text)); }

Result<std::vector<uint8_t>> decode(std::string_view text, std::string_view what)
{
    auto bytes = base64_decode(text);
    if (!bytes) return fail(bad(fmt::format("{} is not base64: {}", what, bytes.error())));
    return std::move(*bytes);
}

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Any OpenSSL failure, whether building the key, creating the context or initialising, reads as
// "not verified". Ed25519 takes no separate digest, so the one-shot `EVP_DigestVerify` is used
// with a null digest type.
bool ed25519_verify(MinisignPublicKey const& key, std::span<uint8_t const> signature, std::span<uint8_t const> message)
{
    std::unique_ptr<EVP_PKEY, PkeyDeleter> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    if (!pkey || !ctx) return false;
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

Result<std::vector<uint8_t>> blake2b_512(std::span<uint8_t const> data)
{
    // Sized for the largest digest OpenSSL can produce, then shrunk to the length actually written
    // (64 for BLAKE2b-512).
    std::vector<uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_blake2b512(), nullptr) != 1)
        return fail(bad("BLAKE2b-512 is not available"));
    digest.resize(length);
    return digest;
}

}  // namespace

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text)
{
    auto lines = lines_of(file_text);
    if (lines.size() < 2 || !lines[0].starts_with(UNTRUSTED_PREFIX))
        return fail(bad("a public-key file has a comment line and a key line"));
    auto bytes = TRY(decode(lines[1], "the public key"));
    // 42 bytes is the "Ed" tag (2) followed by the key id (8) and the raw key (32); lines after
    // the key line are ignored.
    if (bytes.size() != 42 || bytes[0] != 'E' || bytes[1] != 'd')
        return fail(bad("the public key is not an Ed25519 key"));
    MinisignPublicKey key;
    std::copy(bytes.begin() + 2, bytes.begin() + 10, key.key_id.begin());
    std::copy(bytes.begin() + 10, bytes.end(), key.key.begin());
    return key;
}

Result<MinisignPublicKey> decode_minisign_public_key(std::string_view base64_file)
{
    // The configured value is the whole key file in base64. Decoding it yields the file text,
    // whose key line is itself base64 and is decoded again by the parse.
    auto file = TRY(decode(base64_file, "the configured public key"));
    return parse_minisign_public_key(std::string_view(reinterpret_cast<char const*>(file.data()), file.size()));
}

Result<std::string> verify_minisign(MinisignPublicKey const& key, std::string_view signature_file,
                                    std::span<uint8_t const> data)
{
    auto lines = lines_of(signature_file);
    // Lines after the fourth are ignored.
    if (lines.size() < 4 || !lines[0].starts_with(UNTRUSTED_PREFIX) || !lines[2].starts_with(TRUSTED_PREFIX))
        return fail(bad("a signature file has four lines: comment, signature, trusted comment, global signature"));
    auto signature = TRY(decode(lines[1], "the signature"));
    // 74 bytes is the two-byte algorithm tag, the 8-byte key id and the 64-byte Ed25519 signature.
    if (signature.size() != 74) return fail(bad("the signature has the wrong length"));
    bool prehashed;
    if (signature[0] == 'E' && signature[1] == 'd') prehashed = false;
    else if (signature[0] == 'E' && signature[1] == 'D') prehashed = true;
    else return fail(bad("unsupported signature algorithm"));
    if (!std::equal(key.key_id.begin(), key.key_id.end(), signature.begin() + 2))
        return fail(bad("the signature was made with another key"));
    // Bytes 10..73, after the tag and the key id.
    std::span<uint8_t const> sig(signature.data() + 10, 64);

    // The digest is declared outside the branch so that `message`, a view into it, stays valid up
    // to the verification.
    std::vector<uint8_t> digest;
    std::span<uint8_t const> message = data;
    if (prehashed) {
        digest = TRY(blake2b_512(data));
        message = digest;
    }
    if (!ed25519_verify(key, sig, message)) return fail(bad("signature verification failed"));

    // The global signature covers the 64 signature bytes followed by the trusted comment text
    // after its prefix (its '\r' already removed by `lines_of`). The comment is returned only
    // after both signatures check.
    auto global = TRY(decode(lines[3], "the global signature"));
    if (global.size() != 64) return fail(bad("the global signature has the wrong length"));
    auto trusted = lines[2].substr(TRUSTED_PREFIX.size());
    std::vector<uint8_t> signed_comment(sig.begin(), sig.end());
    signed_comment.insert(signed_comment.end(), trusted.begin(), trusted.end());
    if (!ed25519_verify(key, global, signed_comment)) return fail(bad("the trusted comment's signature is invalid"));
    return std::string(trusted);
}

}  // namespace orvanta::shell
