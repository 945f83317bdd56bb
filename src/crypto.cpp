/*
 * Implements the credential vault. It reads or creates a 32-byte install key file and hashes it
 * with the machine's host and user names into an AES-256-GCM key, which seals and opens texts.
 * encrypt runs a VaultSealer over the whole text and base64-encodes the nonce, ciphertext and tag.
 * decrypt splits those parts back out and runs a VaultOpener, accepting the plaintext only once
 * the tag checks. A key file of the wrong length is renamed aside and replaced, and both cipher
 * classes pass long input to OpenSSL in pieces because its lengths are int.
 */
#include "crypto.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <fmt/core.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include "logging.hpp"
#include "util/clock.hpp"
#include "util/codec.hpp"
#include "util/file_io.hpp"
#include "util/random.hpp"
#include "util/user_account.hpp"
#include "util/utf8.hpp"

namespace orvanta {

namespace {

// The key file holds exactly this many random bytes; any other length counts as damaged.
constexpr size_t KEY_FILE_SIZE = 32;
constexpr size_t NONCE_SIZE = VAULT_NONCE_SIZE;
constexpr size_t TAG_SIZE = VAULT_TAG_SIZE;
// The cipher takes lengths as int: longer input goes through in pieces.
constexpr size_t CIPHER_PIECE = INT_MAX / 2;
constexpr char const* KEY_FILE_NAME = ".vault_key";
constexpr char const* BAD_KEY_FILE_NAME = ".vault_key.bad";
constexpr char const* DECRYPT_FAILED = "解密失败（密钥不匹配或数据被篡改）";

// Takes the oldest queued OpenSSL error and clears the rest of the queue, so a later failure does
// not report a stale error; an empty queue gives a generic text.
std::string openssl_error_text()
{
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "cipher failure";
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return buffer;
}

std::unexpected<AppError> cipher_failure()
{
    return fail(AppError::custom(fmt::format("加密失败: {}", openssl_error_text())));
}

// An environment value that is set and valid UTF-8 (an empty value counts as set).
std::optional<std::string> env_text(char const* name)
{
    char const* value = std::getenv(name);
    // A value that is not valid UTF-8 counts as unset, so the lookup falls through to the next
    // source.
    if (!value || text::utf8_error(value)) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> system_host_name()
{
    char buffer[HOST_NAME_MAX + 1] = {};
    // One byte is held back so the name stays terminated even when gethostname fills the buffer
    // without a terminator.
    if (gethostname(buffer, sizeof buffer - 1) != 0) return std::nullopt;
    std::string name(buffer);
    if (name.empty() || text::utf8_error(name)) return std::nullopt;
    return name;
}

std::optional<std::string> system_user_name()
{
    auto account = current_user_account();
    if (!account || account->name.empty() || text::utf8_error(account->name)) return std::nullopt;
    return std::move(account->name);
}

// "host|user|linux". The environment comes first; the system's own names
// keep the key stable for launchers that do not export HOSTNAME or USER.
std::string machine_identity()
{
    // Each part tries COMPUTERNAME or USERNAME, then HOSTNAME or USER, then the system call, then
    // a fixed fallback. With only USER=app set and a system host name of box, for example, the
    // identity is box|app|linux.
    std::string host = env_text("COMPUTERNAME")
                           .or_else([] { return env_text("HOSTNAME"); })
                           .or_else(system_host_name)
                           .value_or("unknown-host");
    std::string user = env_text("USERNAME")
                           .or_else([] { return env_text("USER"); })
                           .or_else(system_user_name)
                           .value_or("unknown-user");
    return fmt::format("{}|{}|linux", host, user);
}

// The key is the SHA-256 of the key file bytes followed directly by the identity text. A changed
// host or user name therefore gives a different key, and texts sealed before no longer open.
std::array<uint8_t, 32> derive_key(std::span<uint8_t const> key_file, std::string const& identity)
{
    std::vector<uint8_t> material(key_file.begin(), key_file.end());
    material.insert(material.end(), identity.begin(), identity.end());
    auto digest = sha256(material);
    // The joined copy holds the key file bytes, so it is wiped before it goes out of scope.
    OPENSSL_cleanse(material.data(), material.size());
    return digest;
}

enum class KeyFileRead { Read, Missing };

// Reads the key file: only a regular file, opened without waiting on a pipe
// or a device, and no more of it than tells whether its length is right.
// Missing is not an error; any other failure is.
Result<KeyFileRead> read_key_file(std::filesystem::path const& path, std::vector<uint8_t>& bytes)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file counts as Missing; a permission or other open error fails, so the
        // caller never makes a new key over a file it could not read.
        if (errno == ENOENT) return KeyFileRead::Missing;
        return fail(AppError::from_errno(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // errno is saved before close can overwrite it.
        int const err = errno;
        ::close(fd);
        return fail(AppError::from_errno(err));
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return fail(AppError::from_errno(EISDIR));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(AppError::custom(fmt::format("安装密钥文件不是普通文件: {}", text::path_text(path))));
    }
    // One byte more than a valid key is read, so a too-long file shows up as more than 32 bytes
    // instead of looking valid. An empty file gives 0 bytes and counts as wrong too.
    std::array<uint8_t, KEY_FILE_SIZE + 1> buffer{};
    auto got = read_full(fd, buffer);
    ::close(fd);
    if (!got) return fail(got.error());
    bytes.assign(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(*got));
    // The stack buffer is wiped here; the copy in bytes is the caller's to wipe.
    OPENSSL_cleanse(buffer.data(), buffer.size());
    return KeyFileRead::Read;
}

// Creates a new key file readable by the owner only. It never replaces a
// file: an existing key is the only way to open what was sealed with it.
Result<std::vector<uint8_t>> create_key_file(std::filesystem::path const& path)
{
    std::vector<uint8_t> key = random_bytes(KEY_FILE_SIZE);
    // O_EXCL makes the open fail if any file already has the name, even one created after the
    // read, so an existing key is never overwritten; 0600 leaves it to the owner.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return fail(AppError::from_errno(errno));
    if (auto written = write_all(fd, key); !written) {
        ::close(fd);
        ::unlink(path.c_str());
        return fail(written.error());
    }
    // fsync makes the key durable before anything is sealed with it; if fsync or close fails, the
    // file is removed and open fails.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int err = errno;
        ::unlink(path.c_str());
        return fail(AppError::from_errno(err));
    }
    return key;
}

// Moves a wrong-length key file to a name no earlier one took: ".vault_key.bad"
// the first time, then that name with the local time, and a counter within
// the same second.
Result<std::filesystem::path> set_bad_key_aside(std::filesystem::path const& data_dir,
                                                std::filesystem::path const& path)
{
    // When all 1000 names are taken, the result is EEXIST and the bad file stays in place.
    constexpr int MAX_ATTEMPTS = 1000;
    auto const now = local_now();
    // The stamp is the local time, zero-padded, in the form YYYYMMDD_HHMMSS after the bad-key
    // name.
    std::string const stamped = fmt::format("{}.{:04}{:02}{:02}_{:02}{:02}{:02}", BAD_KEY_FILE_NAME, now.year,
                                            now.month, now.day, now.hour, now.minute, now.second);
    for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
        // Attempt 0 tries the plain name, attempt 1 the stamped name, and attempts 2 onward the
        // stamped name with _2, _3 and so on, so _1 is never used.
        std::string name = attempt == 0   ? std::string(BAD_KEY_FILE_NAME)
                           : attempt == 1 ? stamped
                                          : fmt::format("{}_{}", stamped, attempt);
        auto target = data_dir / name;
        // A false result means the target already exists and the loop tries the next name; any
        // other failure returns at once.
        if (TRY(rename_no_replace(path, target))) return target;
    }
    return fail(AppError::from_errno(EEXIST));
}

}  // namespace

std::array<uint8_t, 32> sha256(std::span<uint8_t const> bytes)
{
    std::array<uint8_t, 32> digest{};
    unsigned int length = 0;
    // A failed digest or a length other than 32 is treated as impossible and stops the program
    // rather than returning an error.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        must_not_happen("SHA-256 failed");
    return digest;
}

Result<CredentialVault> CredentialVault::open(std::filesystem::path const& data_dir)
{
    auto const path = data_dir / KEY_FILE_NAME;
    std::vector<uint8_t> key_file;
    auto read = TRY(read_key_file(path, key_file));
    if (read == KeyFileRead::Read && key_file.size() != KEY_FILE_SIZE) {
        // Keep the damaged file beside the new one: it may still be recoverable
        // by hand, and so may every one set aside before it.
        auto saved = set_bad_key_aside(data_dir, path);
        if (!saved) {
            log::target(log::TARGET_CRYPTO).warn("安装密钥文件长度异常，重建: {}", text::path_text(path));
            // If the file cannot be moved aside, open fails and no new key is written over it.
            return fail(saved.error());
        }
        log::target(log::TARGET_CRYPTO)
            .warn("安装密钥文件长度异常，重建: {}（原文件已保存为 {}）", text::path_text(path),
                  text::path_text(*saved));
        // Falling through to Missing creates the new key under the original name, which the rename
        // has freed.
        read = KeyFileRead::Missing;
    }
    if (read == KeyFileRead::Missing) key_file = TRY(create_key_file(path));

    auto key = derive_key(key_file, machine_identity());
    // The raw key file bytes and then the local key copy are wiped once the vault holds its own
    // copy.
    OPENSSL_cleanse(key_file.data(), key_file.size());
    CredentialVault vault(key);
    OPENSSL_cleanse(key.data(), key.size());
    return vault;
}

void CipherContextDeleter::operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }

Result<VaultSealer> VaultSealer::begin(CredentialVault const& vault)
{
    VaultSealer sealer;
    // Every sealer draws its own random nonce, so sealing the same text twice gives different
    // output.
    auto nonce = random_bytes(NONCE_SIZE);
    std::copy(nonce.begin(), nonce.end(), sealer.m_nonce.begin());
    sealer.m_context.reset(EVP_CIPHER_CTX_new());
    if (!sealer.m_context || EVP_EncryptInit_ex(sealer.m_context.get(), EVP_aes_256_gcm(), nullptr, vault.m_key.data(),
                                                sealer.m_nonce.data()) != 1)
        return cipher_failure();
    return sealer;
}

Result<void> VaultSealer::update(std::span<uint8_t const> plaintext, uint8_t* out)
{
    size_t done = 0;
    while (done < plaintext.size()) {
        // Each piece is at most CIPHER_PIECE bytes so the int length cannot overflow;
        // 3,000,000,000 bytes go in as 1,073,741,823 twice, then 852,516,354.
        int chunk = static_cast<int>(std::min(plaintext.size() - done, CIPHER_PIECE));
        int produced = 0;
        // GCM is a stream mode, so each piece yields exactly as many bytes as it took; any other
        // count is treated as a failure.
        if (EVP_EncryptUpdate(m_context.get(), out + done, &produced, plaintext.data() + done, chunk) != 1 ||
            produced != chunk)
            return cipher_failure();
        done += static_cast<size_t>(chunk);
    }
    return {};
}

Result<std::array<uint8_t, VAULT_TAG_SIZE>> VaultSealer::finish()
{
    std::array<uint8_t, TAG_SIZE> tag{};
    int final_length = 0;
    // GCM writes nothing at finalization, so a non-zero length is a failure; the tag is read out
    // separately afterwards.
    if (EVP_EncryptFinal_ex(m_context.get(), tag.data(), &final_length) != 1 || final_length != 0)
        return cipher_failure();
    if (EVP_CIPHER_CTX_ctrl(m_context.get(), EVP_CTRL_GCM_GET_TAG, TAG_SIZE, tag.data()) != 1) return cipher_failure();
    return tag;
}

std::optional<VaultOpener> VaultOpener::begin(CredentialVault const& vault,
                                              std::span<uint8_t const, VAULT_NONCE_SIZE> nonce)
{
    VaultOpener opener;
    opener.m_context.reset(EVP_CIPHER_CTX_new());
    bool ok = opener.m_context && EVP_DecryptInit_ex(opener.m_context.get(), EVP_aes_256_gcm(), nullptr,
                                                     vault.m_key.data(), nonce.data()) == 1;
    // The OpenSSL error queue is cleared and only a plain answer is given, so a bad text leaves no
    // error behind for a later cipher_failure to report.
    ERR_clear_error();
    if (!ok) return std::nullopt;
    return opener;
}

bool VaultOpener::update(std::span<uint8_t const> sealed, uint8_t* out)
{
    size_t done = 0;
    while (done < sealed.size()) {
        int chunk = static_cast<int>(std::min(sealed.size() - done, CIPHER_PIECE));
        int produced = 0;
        if (EVP_DecryptUpdate(m_context.get(), out + done, &produced, sealed.data() + done, chunk) != 1 ||
            produced != chunk) {
            // A failed piece stops the loop; the bytes already written to out are left for the
            // caller to discard.
            ERR_clear_error();
            return false;
        }
        done += static_cast<size_t>(chunk);
    }
    return true;
}

bool VaultOpener::finish(std::span<uint8_t const, VAULT_TAG_SIZE> tag)
{
    // The cipher takes the tag through a non-const pointer but only reads it.
    std::array<uint8_t, TAG_SIZE> expected{};
    std::copy(tag.begin(), tag.end(), expected.begin());
    // DecryptFinal writes no bytes for GCM; the buffer only gives it somewhere to point.
    uint8_t none[16];
    int final_length = 0;
    // The tag must be set before DecryptFinal, which is where GCM compares it; a mismatch makes
    // DecryptFinal return 0.
    bool ok = EVP_CIPHER_CTX_ctrl(m_context.get(), EVP_CTRL_GCM_SET_TAG, TAG_SIZE, expected.data()) == 1 &&
              EVP_DecryptFinal_ex(m_context.get(), none, &final_length) == 1;
    ERR_clear_error();
    return ok;
}

Result<VaultText> CredentialVault::encrypt(std::string_view plaintext) const
{
    auto sealer = TRY(VaultSealer::begin(*this));
    // The layout is a 12-byte nonce, a ciphertext as long as the plaintext, and a 16-byte tag; a
    // 5-byte plaintext gives 33 bytes, or 44 base64 characters.
    std::vector<uint8_t> sealed(NONCE_SIZE + plaintext.size() + TAG_SIZE);
    std::copy(sealer.nonce().begin(), sealer.nonce().end(), sealed.begin());
    TRY_VOID(sealer.update(std::span(reinterpret_cast<uint8_t const*>(plaintext.data()), plaintext.size()),
                           sealed.data() + NONCE_SIZE));
    auto tag = TRY(sealer.finish());
    std::copy(tag.begin(), tag.end(), sealed.begin() + static_cast<ptrdiff_t>(NONCE_SIZE + plaintext.size()));
    return base64_encode(sealed);
}

Result<std::string> CredentialVault::decrypt(std::string_view sealed_text) const
{
    auto sealed = base64_decode(sealed_text);
    if (!sealed) return fail(AppError::custom(fmt::format("base64 解码失败: {}", sealed.error())));
    // Decoded sizes: 12 bytes or fewer is a length error; 13 to 27 bytes has no room for a tag and
    // reports the same failure as a wrong key; 28 bytes is an empty plaintext.
    if (sealed->size() <= NONCE_SIZE) return fail(AppError::custom("密文长度异常"));
    if (sealed->size() < NONCE_SIZE + TAG_SIZE) return fail(AppError::custom(DECRYPT_FAILED));

    size_t const body_size = sealed->size() - NONCE_SIZE - TAG_SIZE;
    std::span<uint8_t const> const all(*sealed);
    // The output buffer is as long as the ciphertext because GCM output matches its input length.
    std::string plaintext(body_size, '\0');
    auto opener = VaultOpener::begin(*this, all.first<NONCE_SIZE>());
    // The chain stops at the first failing step, and finish runs only after every byte has
    // decrypted.
    bool ok = opener &&
              opener->update(all.subspan(NONCE_SIZE, body_size), reinterpret_cast<uint8_t*>(plaintext.data())) &&
              opener->finish(all.last<TAG_SIZE>());
    if (!ok) {
        // Never hand out a partial plaintext.
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
        return fail(AppError::custom(DECRYPT_FAILED));
    }
    // A text whose tag checks out but is not UTF-8 still fails, so decrypt returns only valid
    // UTF-8.
    if (auto error = text::utf8_error(plaintext))
        return fail(AppError::custom(fmt::format("UTF-8 解码失败: {}", *error)));
    return plaintext;
}

}  // namespace orvanta
