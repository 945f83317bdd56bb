/*
 * Tests the credential vault. It seals a text under a 32-byte key as base64 of a 12-byte nonce,
 * the ciphertext and a 16-byte tag, and text that is altered, sealed under another key, too short
 * or not valid base64 must be refused with exact messages. Other tests cover the key file kept in
 * a folder: it is created owner-only and reused, directories, pipes and devices are refused, and a
 * wrong-length file is set aside under a name that never overwrites an earlier one. One test shows
 * which environment variables give the machine identity the key depends on. A piecewise sealer and
 * opener must produce and accept the same layout as whole-text encrypt and decrypt.
 */
#include "crypto.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/files.hpp"
#include "support/scoped_env.hpp"
#include "support/succeeded.hpp"
#include "support/temp_dir.hpp"
#include "util/clock.hpp"
#include "util/codec.hpp"

namespace orvanta {
namespace {

// The message expected whenever authentication fails: an altered byte, a foreign key, or a payload
// long enough to reach decryption.
constexpr char const* DECRYPT_FAILED = "解密失败（密钥不匹配或数据被篡改）";

// The key is 32 equal bytes, so fills of 7 and 8 give two distinct keys.
CredentialVault vault_with_key(uint8_t fill)
{
    std::array<uint8_t, 32> key{};
    key.fill(fill);
    return CredentialVault::from_key(key);
}

using test::read_file;
using test::write_file;

// Lets a test hand decrypt bytes it has altered or built by hand.
std::string sealed_of_bytes(std::vector<uint8_t> const& bytes) { return base64_encode(bytes); }

TEST(VaultTest, SealsAndOpensWithFreshNonces)
{
    auto vault = vault_with_key(7);
    for (std::string plaintext : {"", "sk-test-123", "{\"clientSecret\":\"密钥\",\"refreshToken\":\"Atzr|x\"}"}) {
        auto first = vault.encrypt(plaintext);
        auto second = vault.encrypt(plaintext);
        ASSERT_TRUE(first && second);
        // A fresh nonce makes two seals of the same text differ.
        EXPECT_NE(*first, *second);
        // Twelve nonce bytes plus sixteen tag bytes: "sk-test-123" has 11 bytes and decodes to 39,
        // and the empty text decodes to 28.
        EXPECT_EQ(base64_decode(*first)->size(), 28 + plaintext.size());
        EXPECT_EQ(vault.decrypt(*first), plaintext);
        EXPECT_EQ(vault.decrypt(*second), plaintext);
    }
}

TEST(VaultTest, AlteredOrForeignTextDoesNotOpen)
{
    auto vault = vault_with_key(7);
    auto sealed = *base64_decode(*vault.encrypt("refresh-token-value"));
    // One byte changed in the nonce, the ciphertext and the tag.
    for (size_t index : {size_t{0}, size_t{15}, sealed.size() - 1}) {
        auto altered = sealed;
        altered[index] ^= 0x01;
        EXPECT_EQ(vault.decrypt(sealed_of_bytes(altered)), fail(AppError::custom(DECRYPT_FAILED))) << index;
    }
    // Unaltered bytes fail the same way under a different key.
    EXPECT_EQ(vault_with_key(8).decrypt(sealed_of_bytes(sealed)), fail(AppError::custom(DECRYPT_FAILED)));
}

TEST(VaultTest, ShortTextsAndBadPlaintext)
{
    auto vault = vault_with_key(7);
    // Twelve decoded bytes or fewer give the length message.
    EXPECT_EQ(vault.decrypt(""), fail(AppError::custom("密文长度异常")));
    EXPECT_EQ(vault.decrypt(sealed_of_bytes(std::vector<uint8_t>(12, 1))), fail(AppError::custom("密文长度异常")));
    // Thirteen to twenty-eight bytes get past the length check but fail authentication, including
    // 28 bytes, the size of an empty plaintext.
    EXPECT_EQ(vault.decrypt(sealed_of_bytes(std::vector<uint8_t>(13, 1))), fail(AppError::custom(DECRYPT_FAILED)));
    EXPECT_EQ(vault.decrypt(sealed_of_bytes(std::vector<uint8_t>(20, 1))), fail(AppError::custom(DECRYPT_FAILED)));
    EXPECT_EQ(vault.decrypt(sealed_of_bytes(std::vector<uint8_t>(28, 1))), fail(AppError::custom(DECRYPT_FAILED)));

    // Any bytes can be sealed, but opening rejects output that is not UTF-8: 0xC3 starts a
    // two-byte sequence and "(" cannot continue it, so the decoder reports index 2.
    auto not_utf8 = vault.encrypt("ok\xC3(");
    ASSERT_TRUE(not_utf8);
    EXPECT_EQ(vault.decrypt(*not_utf8),
              fail(AppError::custom("UTF-8 解码失败: invalid utf-8 sequence of 1 bytes from index 2")));
}

TEST(VaultTest, MalformedBase64IsRejectedWithDecoderText)
{
    auto vault = vault_with_key(7);
    // 29 bytes encode to 40 symbols, with one "=" closing the last two-byte group.
    std::string sealed = *vault.encrypt("x");  // 29 bytes: one "=" of padding
    ASSERT_EQ(sealed.back(), '=');
    std::string unpadded = sealed.substr(0, sealed.size() - 1);
    std::string trailing_bits = sealed;
    // The third symbol of that last group carries two low bits that must be zero. B and C (values
    // 1 and 2) both set one of them, and choosing whichever of the two differs from the current
    // symbol guarantees a change.
    trailing_bits[trailing_bits.size() - 2] = sealed[sealed.size() - 2] == 'B' ? 'C' : 'B';
    std::string url_safe = sealed;
    url_safe[4] = '-';

    struct Case {
        std::string text;
        std::string message;
    } const cases[] = {
        {unpadded, "base64 解码失败: Invalid padding"},
        {sealed + "=", "base64 解码失败: Invalid padding"},
        {url_safe, "base64 解码失败: Invalid symbol 45, offset 4."},
        {sealed + "\n", "base64 解码失败: Invalid symbol 10, offset 40."},
    };
    // The newline sits at offset 40, just past the 40 symbols.
    for (auto const& c : cases) EXPECT_EQ(vault.decrypt(c.text), fail(AppError::custom(c.message))) << c.text;
    auto trailing = vault.decrypt(trailing_bits);
    ASSERT_FALSE(trailing);
    // The symbol and offset depend on the random sealed text, so only the prefix is checked.
    EXPECT_TRUE(trailing.error().text().starts_with("base64 解码失败: Invalid last symbol")) << trailing.error().text();
}

TEST(VaultKeyFileTest, CreatedOwnerOnlyAndReused)
{
    test::TempDir dir;
    auto first = CredentialVault::open(dir.path());
    ASSERT_TRUE(first) << first.error().debug();
    auto key_path = dir.path() / ".vault_key";
    struct stat info {};
    ASSERT_EQ(stat(key_path.c_str(), &info), 0);
    // The key file is created owner read/write only and holds exactly 32 bytes.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    EXPECT_EQ(info.st_size, 32);
    std::string key_bytes = read_file(key_path);

    auto sealed = first->encrypt("api-key");
    auto second = CredentialVault::open(dir.path());
    ASSERT_TRUE(second);
    // A second open reuses the saved key unchanged, so text sealed by the first vault opens.
    EXPECT_EQ(read_file(key_path), key_bytes);
    EXPECT_EQ(second->decrypt(*sealed), "api-key");
}

TEST(VaultKeyFileTest, UnreadableKeyFileStopsInsteadOfReplacing)
{
    test::TempDir dir;
    auto key_path = dir.path() / ".vault_key";
    std::filesystem::create_directory(key_path);  // unreadable as a file, even for root
    auto vault = CredentialVault::open(dir.path());
    ASSERT_FALSE(vault);
    EXPECT_EQ(vault.error().kind(), ErrorKind::Io);
    // The directory is left in place rather than replaced by a new key.
    EXPECT_TRUE(std::filesystem::is_directory(key_path));
}

TEST(VaultKeyFileTest, OnlyARegularFileIsRead)
{
    test::TempDir dir;
    auto key_path = dir.path() / ".vault_key";
    auto const expected = "安装密钥文件不是普通文件: " + key_path.string();
    // A pipe would hold start-up forever; a device would be read without end.
    // Run in a child with an alarm, so that a wait ends the child, not the suite.
    auto opened_with = [&] {
        // EXPECT_EXIT runs the block in a child process; if open blocks, the alarm's signal kills
        // the child and the expected exit code 0 is not met.
        EXPECT_EXIT(
            {
                ::alarm(20);
                auto vault = CredentialVault::open(dir.path());
                std::exit(!vault && vault.error().text() == expected ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    };
    ASSERT_EQ(::mkfifo(key_path.c_str(), 0600), 0);
    opened_with();
    // The pipe is still there afterwards, so it was not replaced.
    EXPECT_EQ(std::filesystem::symlink_status(key_path).type(), std::filesystem::file_type::fifo);

    std::filesystem::remove(key_path);
    // A link to /dev/zero stands for a device that can be read without end; the link is kept too.
    std::filesystem::create_symlink("/dev/zero", key_path);
    opened_with();
    EXPECT_TRUE(std::filesystem::is_symlink(key_path));

    // A file far too long is set aside as any wrong length, without being read whole.
    std::filesystem::remove(key_path);
    write_file(key_path, std::string(1000, 'k'));
    auto vault = CredentialVault::open(dir.path());
    ASSERT_TRUE(vault) << vault.error().debug();
    // A fresh 32-byte key replaces the 1000-byte file, which is moved aside whole.
    EXPECT_EQ(read_file(key_path).size(), 32u);
    EXPECT_EQ(read_file(dir.path() / ".vault_key.bad"), std::string(1000, 'k'));
}

TEST(VaultKeyFileTest, WrongLengthIsRebuiltAndTheOldFileKept)
{
    test::TempDir dir;
    auto key_path = dir.path() / ".vault_key";
    std::string short_key(31, 'k');
    write_file(key_path, short_key);

    // The stderr is captured to check the warning line, including the path.
    testing::internal::CaptureStderr();
    auto vault = CredentialVault::open(dir.path());
    std::string logged = testing::internal::GetCapturedStderr();

    ASSERT_TRUE(vault) << vault.error().debug();
    EXPECT_EQ(read_file(key_path).size(), 32u);
    EXPECT_EQ(read_file(dir.path() / ".vault_key.bad"), short_key);
    EXPECT_NE(logged.find("[orvanta_lib::crypto][WARN] 安装密钥文件长度异常，重建: " + key_path.string()),
              std::string::npos)
        << logged;
}

TEST(VaultKeyFileTest, NoSavedKeyIsEverOverwritten)
{
    test::TempDir dir;
    auto key_path = dir.path() / ".vault_key";
    // Pinning the clock makes the timestamp suffix on later backup names predictable; names that
    // are already taken get _2, then _3.
    set_clock_override(LocalTime{2026, 12, 14, 22, 30, 5});
    std::vector<std::pair<std::string, std::string>> expected;  // saved name, content
    for (std::string saved : {".vault_key.bad", ".vault_key.bad.20261214_223005", ".vault_key.bad.20261214_223005_2",
                              ".vault_key.bad.20261214_223005_3"}) {
        // Each round writes a different wrong length (1 to 4 bytes of 'a' to 'd'), so every backup
        // can be told apart.
        std::string bad_key(expected.size() + 1, static_cast<char>('a' + expected.size()));
        write_file(key_path, bad_key);
        testing::internal::CaptureStderr();
        auto vault = CredentialVault::open(dir.path());
        std::string logged = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(vault) << vault.error().debug();
        EXPECT_NE(logged.find("（原文件已保存为 " + (dir.path() / saved).string() + "）"), std::string::npos) << logged;
        expected.emplace_back(saved, bad_key);
    }
    // Clears the override so that later tests see the real clock.
    set_clock_override(std::nullopt);
    // All four backups keep their contents and none was overwritten.
    for (auto const& [name, content] : expected) EXPECT_EQ(read_file(dir.path() / name), content) << name;
    EXPECT_EQ(read_file(key_path).size(), 32u);
}

TEST(VaultTest, SealingAndOpeningInPieces)
{
    auto vault = vault_with_key(7);
    std::string plaintext;
    for (int i = 0; i < 5000; ++i) plaintext += static_cast<char>('A' + i % 26);
    auto bytes = [](std::string_view text) {
        return std::span(reinterpret_cast<uint8_t const*>(text.data()), text.size());
    };

    // Sealed in pieces: the bytes are a VaultText the whole-text opening accepts.
    auto sealer = VaultSealer::begin(vault);
    ASSERT_TRUE(sealer);
    // The sealed bytes begin with the sealer's nonce, the layout decrypt expects.
    std::vector<uint8_t> sealed(sealer->nonce().begin(), sealer->nonce().end());
    // Piece sizes run 1, 4, 13, 40, 121, 364, then 92 (1092 mod 1001, plus one), so chunk
    // boundaries fall unevenly.
    for (size_t at = 0, size = 1; at < plaintext.size(); at += size, size = size * 3 % 1001 + 1) {
        // Clamps the last piece to what is left.
        size = std::min(size, plaintext.size() - at);
        std::vector<uint8_t> out(size);
        // update writes as many output bytes as it reads.
        ASSERT_TRUE(sealer->update(bytes(plaintext).subspan(at, size), out.data()));
        sealed.insert(sealed.end(), out.begin(), out.end());
    }
    auto tag = sealer->finish();
    ASSERT_TRUE(tag);
    // The 16-byte tag from finish goes last, after the ciphertext.
    sealed.insert(sealed.end(), tag->begin(), tag->end());
    EXPECT_EQ(vault.decrypt(base64_encode(sealed)), plaintext);

    // Opened in pieces; only the right tag is accepted.
    auto whole = *base64_decode(*vault.encrypt(plaintext));
    std::span<uint8_t const> const all(whole);
    // Drops the 12 nonce bytes and the 16 tag bytes.
    auto body = all.subspan(12, all.size() - 28);
    for (bool altered : {false, true}) {
        auto opener = VaultOpener::begin(vault, all.first<12>());
        ASSERT_TRUE(opener);
        std::string opened(body.size(), '\0');
        // 5000 bytes give five pieces of 999 and a last piece of 5.
        for (size_t at = 0; at < body.size(); at += 999) {
            size_t size = std::min<size_t>(999, body.size() - at);
            ASSERT_TRUE(opener->update(body.subspan(at, size), reinterpret_cast<uint8_t*>(opened.data()) + at));
        }
        std::array<uint8_t, 16> tag_bytes{};
        std::copy(all.end() - 16, all.end(), tag_bytes.begin());
        // The second pass flips one bit of the tag.
        tag_bytes[3] ^= altered ? 1 : 0;
        // finish accepts only the untouched tag; the plaintext is checked only in that case.
        EXPECT_EQ(opener->finish(tag_bytes), !altered);
        if (!altered) {
            EXPECT_EQ(opened, plaintext);
        }
    }
}

std::string system_host()
{
    // The zeroed buffer, with its last byte never written, keeps a truncated name terminated.
    char buffer[HOST_NAME_MAX + 1] = {};
    gethostname(buffer, sizeof buffer - 1);
    return buffer;
}

// Name of the current user from the password database.
std::string system_user() { return getpwuid(getuid())->pw_name; }

TEST(VaultKeyFileTest, MachineIdentityOrder)
{
    test::TempDir dir;
    test::ScopedEnv env;
    using Env = std::map<std::string, std::optional<std::string>>;
    auto open_with = [&](Env const& values) {
        // All four variables are set or cleared on every call, so that no case inherits the
        // previous one's values.
        for (auto name : {"COMPUTERNAME", "HOSTNAME", "USERNAME", "USER"}) {
            auto found = values.find(name);
            env.set(name, found == values.end() ? std::nullopt : found->second);
        }
        return test::value_of(CredentialVault::open(dir.path()));
    };

    // Nothing exported: the system's own host and user names.
    auto sealed = *open_with({}).encrypt("secret");

    struct Case {
        Env env;
        bool opens;
    } const cases[] = {
        {{{"HOSTNAME", system_host()}, {"USER", system_user()}}, true},
        {{{"COMPUTERNAME", system_host()}, {"USERNAME", system_user()}, {"USER", "other"}}, true},
        {{{"HOSTNAME", "other-host"}}, false},
        {{{"COMPUTERNAME", "other-host"}, {"HOSTNAME", system_host()}}, false},
        {{{"COMPUTERNAME", ""}}, false},  // empty counts as set
        {{{"USER", "other-user"}}, false},
        {{{"HOSTNAME", "\xFF"}, {"USER", system_user()}}, true},  // not UTF-8: skipped
    };
    // The cases show COMPUTERNAME taking precedence over HOSTNAME and USERNAME over USER. An empty
    // value still counts as set, while a value that is not UTF-8 falls back to the system name.
    for (auto const& c : cases) {
        auto opened = open_with(c.env).decrypt(sealed);
        EXPECT_EQ(opened.has_value(), c.opens) << testing::PrintToString(c.env);
        if (c.opens) {
            EXPECT_EQ(opened, "secret");
        }
    }
}

}  // namespace
}  // namespace orvanta
