/*
 * Tests sealed backup files against a reference reader built only on OpenSSL. The reader
 * base64-decodes the file, opens it with AES-256-GCM under a fixed key, then base64-decodes the
 * plaintext. Its result is compared with the database that restore writes to the staging path. The
 * tests cover a file from an earlier build, a multi-megabyte streamed backup, and an oversized
 * sparse file that restore must refuse.
 */
#include <unistd.h>

#include <algorithm>
#include <array>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "services/backup/backup_fixture.hpp"
#include "support/succeeded.hpp"
#include "util/codec.hpp"

namespace orvanta::test {
namespace {

using commands::Json;
namespace fs = std::filesystem;

class SealedBackup : public BackupFixture {};

// The backup format read the plain way, with OpenSSL alone and the whole file
// at once: base64, AES-256-GCM under the fixture's key (32 bytes of 7), base64.
std::string reference_base64_decode(std::string_view text)
{
    // EVP_DecodeBlock emits 3 bytes per 4 characters and counts padding as zero bytes, so "QQ=="
    // gives n=3 and the 2 padding bytes are trimmed to leave 1.
    std::string out(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<unsigned char const*>(text.data()), static_cast<int>(text.size()));
    EXPECT_GE(n, 0);
    size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    out.resize(static_cast<size_t>(std::max(n, 0)) - padding);
    return out;
}

std::string reference_open(std::string const& file)
{
    auto sealed = reference_base64_decode(file);
    // The sealed bytes hold a 12-byte IV, then the ciphertext, then a 16-byte tag, so 28 bytes is
    // the smallest valid size.
    EXPECT_GE(sealed.size(), 28u);
    std::array<unsigned char, 32> key{};
    key.fill(7);
    auto const* bytes = reinterpret_cast<unsigned char const*>(sealed.data());
    std::string text(sealed.size() - 28, '\0');
    std::string tag = sealed.substr(sealed.size() - 16);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    // The chain stops at the first failing step. The tag is set before the final step, which fails
    // if the tag does not match.
    bool opened = EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.data(), bytes) == 1 &&
                  EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(text.data()), &length, bytes + 12,
                                    static_cast<int>(text.size())) == 1 &&
                  EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
                  EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(text.data()) + length, &length) == 1;
    EVP_CIPHER_CTX_free(context);
    EXPECT_TRUE(opened);
    // The decrypted text is itself base64 of the database file.
    return reference_base64_decode(text);
}

std::string marker_in(std::filesystem::path const& database)
{
    auto connection = test::value_of(db::open(database));
    return db::query_one<std::string>(*connection, "SELECT value FROM app_config WHERE key = 'marker'", {},
                                      db::read_text0)
        .value_or("<none>");
}

TEST_F(SealedBackup, PreviousVersionsBackupStillRestores)
{
    // Written by the version before backups were streamed.
    auto const fixture =
        fs::path(ORVANTA_SOURCE_DIR) / "tests" / "services" / "backup" / "fixtures" / "previous_build.ovbak";
    auto const staging = data() / "restore-staging.db";
    // Restore answers with the staging path it wrote.
    EXPECT_EQ(ok("restore_database", {{"backupPath", text(fixture)}}), text(staging));
    EXPECT_EQ(content(staging), reference_open(content(fixture)));
    EXPECT_EQ(marker_in(staging), "written by the previous build");
}

TEST_F(SealedBackup, StreamedBackupsReadAsAWhole)
{
    // A few megabytes, so the file is written and read in several pieces.
    ok("set_config", {{"key", "marker"}, {"value", "streamed"}});
    // This makes 37 random blobs of 100003 bytes, 3,700,111 in all, which is the bound checked on
    // the snapshot below.
    ASSERT_TRUE(db::execute_batch(connection(),
                                  "CREATE TABLE bulk(b BLOB);"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 37) "
                                  "INSERT INTO bulk SELECT randomblob(100003) FROM n;"));
    auto const path = ok("backup_database", {{"name", "big"}}).get<std::string>();
    auto const file = content(path);
    auto const snapshot = reference_open(file);
    ASSERT_GT(snapshot.size(), 3'700'000u);
    EXPECT_EQ(snapshot.substr(0, 16), std::string("SQLite format 3\0", 16));
    // The expected size is base64 of (12 + base64(snapshot) + 16). For a 1-byte snapshot that is
    // (12+4+16+2)/3*4 = 44.
    EXPECT_EQ(file.size(), (12 + (snapshot.size() + 2) / 3 * 4 + 16 + 2) / 3 * 4);
    // The vault's whole-text opening, as every earlier version reads a backup.
    EXPECT_EQ(m_state->vault.decrypt(file), base64_encode(snapshot));

    auto const staging = data() / "restore-staging.db";
    EXPECT_EQ(ok("restore_database", {{"backupPath", path}}), text(staging));
    EXPECT_EQ(content(staging), snapshot);
    EXPECT_EQ(marker_in(staging), "streamed");
}

TEST_F(SealedBackup, FilesLongerThanAnyBackupAreRefusedUnread)
{
    ASSERT_TRUE(restart());
    // The backup file of the largest database SQLite holds at 4096-byte pages.
    constexpr off_t LONGEST_BACKUP = 7'818'749'345'832;
    auto const path = data() / "incoming" / "huge.ovbak";
    fs::create_directories(path.parent_path());
    write_file(path, "").value();
    // The file is made sparse, one byte past the largest possible backup, so nothing is actually
    // written to disk.
    if (::truncate(path.c_str(), LONGEST_BACKUP + 1) != 0) GTEST_SKIP() << "no sparse file that long here";
    EXPECT_EQ(err("restore_database", {{"backupPath", text(path)}}),
              payload("INTERNAL", "读取备份失败: File too large (os error 27)"));
    // The refusal comes before any staging file is created.
    EXPECT_FALSE(fs::exists(data() / "restore-staging.db"));
}

}  // namespace
}  // namespace orvanta::test
