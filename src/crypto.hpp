#pragma once
// The credential vault: AES-256-GCM keyed from the install key file and the
// machine identity. Sealed texts ("VaultText") are base64 of nonce, ciphertext and tag.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "error.hpp"

struct evp_cipher_ctx_st;

namespace orvanta {

using VaultText = std::string;

// The SHA-256 digest of `bytes`.
std::array<uint8_t, 32> sha256(std::span<uint8_t const> bytes);
inline std::array<uint8_t, 32> sha256(std::string_view text)
{
    return sha256(std::span(reinterpret_cast<uint8_t const*>(text.data()), text.size()));
}

inline constexpr size_t VAULT_NONCE_SIZE = 12;
inline constexpr size_t VAULT_TAG_SIZE = 16;

class VaultSealer;
class VaultOpener;

class CredentialVault {
public:
    // Reads or creates ".vault_key" in `data_dir` and keys the cipher.
    static Result<CredentialVault> open(std::filesystem::path const& data_dir);
    // Keys the cipher directly (tests).
    static CredentialVault from_key(std::array<uint8_t, 32> const& key) { return CredentialVault(key); }

    Result<VaultText> encrypt(std::string_view plaintext) const;
    Result<std::string> decrypt(std::string_view sealed_text) const;

private:
    friend class VaultSealer;
    friend class VaultOpener;
    explicit CredentialVault(std::array<uint8_t, 32> const& key) : m_key(key) {}
    std::array<uint8_t, 32> m_key;
};

struct CipherContextDeleter {
    void operator()(evp_cipher_ctx_st* context) const;
};

// Seals a plaintext that arrives in pieces. The nonce, the ciphertext of
// every piece in order and the tag are together exactly the bytes whose
// base64 is the VaultText of the whole plaintext.
class VaultSealer {
public:
    // Draws a fresh nonce; a failure is "加密失败: {}".
    static Result<VaultSealer> begin(CredentialVault const& vault);

    std::array<uint8_t, VAULT_NONCE_SIZE> const& nonce() const { return m_nonce; }
    // Encrypts `plaintext` into `out`, which has room for as many bytes.
    Result<void> update(std::span<uint8_t const> plaintext, uint8_t* out);
    Result<std::array<uint8_t, VAULT_TAG_SIZE>> finish();

private:
    VaultSealer() = default;
    std::unique_ptr<evp_cipher_ctx_st, CipherContextDeleter> m_context;
    std::array<uint8_t, VAULT_NONCE_SIZE> m_nonce{};
};

// Opens sealed bytes that arrive in pieces. What update() hands out is not
// to be trusted until finish() has accepted the tag.
class VaultOpener {
public:
    // False only when the cipher cannot be set up.
    static std::optional<VaultOpener> begin(CredentialVault const& vault,
                                            std::span<uint8_t const, VAULT_NONCE_SIZE> nonce);

    // Decrypts `sealed` into `out`, which has room for as many bytes.
    bool update(std::span<uint8_t const> sealed, uint8_t* out);
    // True when the tag proves the bytes came from this vault unaltered.
    bool finish(std::span<uint8_t const, VAULT_TAG_SIZE> tag);

private:
    VaultOpener() = default;
    std::unique_ptr<evp_cipher_ctx_st, CipherContextDeleter> m_context;
};

}  // namespace orvanta
