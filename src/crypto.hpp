#pragma once
// The credential vault: AES-256-GCM keyed from the install key file and the
// machine identity. Sealed texts ("VaultText") are base64 of nonce, ciphertext and tag.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "error.hpp"

namespace orvanta {

using VaultText = std::string;

// The SHA-256 digest of `bytes`.
std::array<uint8_t, 32> sha256(std::span<uint8_t const> bytes);
inline std::array<uint8_t, 32> sha256(std::string_view text)
{
    return sha256(std::span(reinterpret_cast<uint8_t const*>(text.data()), text.size()));
}

class CredentialVault {
public:
    // Reads or creates ".vault_key" in `data_dir` and keys the cipher.
    static Result<CredentialVault> open(std::filesystem::path const& data_dir);
    // Keys the cipher directly (tests).
    static CredentialVault from_key(std::array<uint8_t, 32> const& key) { return CredentialVault(key); }

    Result<VaultText> encrypt(std::string_view plaintext) const;
    Result<std::string> decrypt(std::string_view sealed) const;

private:
    explicit CredentialVault(std::array<uint8_t, 32> const& key) : m_key(key) {}
    std::array<uint8_t, 32> m_key;
};

inline Result<VaultText> vault_encrypt(CredentialVault const& vault, std::string_view plaintext)
{
    return vault.encrypt(plaintext);
}
inline Result<std::string> vault_decrypt(CredentialVault const& vault, std::string_view sealed)
{
    return vault.decrypt(sealed);
}

}  // namespace orvanta
