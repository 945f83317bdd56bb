/*
 * Exercises the backup commands end to end through the fixture's ok and err helpers: sealing
 * snapshots into .ovbak files, choosing and refusing names, listing, deleting, restoring, the
 * backup folder setting, and the cleanup of plain snapshots and partial files in the private
 * workspace and the backup folder. Helpers here pin the clock, cap the file size and hold file
 * locks to drive the error and race paths. A reference decoder built on OpenSSL alone checks the
 * file format independently of the vault.
 */
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <regex>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "backup/backup_fixture.hpp"
#include "clock.hpp"
#include "codec.hpp"
#include "services/backup.hpp"

namespace orvanta::test {
namespace {

using commands::Json;
namespace fs = std::filesystem;

// Pins the application clock for its lifetime so default names are predictable, and removes the
// override when it goes out of scope.
struct FixedClock {
    explicit FixedClock(LocalTime time) { set_clock_override(time); }
    ~FixedClock() { set_clock_override(std::nullopt); }
};

bool is_snapshot_leftover(std::string const& name) { return name.find(".snap.tmp") != std::string::npos; }

class Backups : public BackupFixture {};

// The backup format read the plain way, with OpenSSL alone and the whole file
// at once: base64, AES-256-GCM under the fixture's key (32 bytes of 7), base64.
std::string reference_base64_decode(std::string_view text)
{
    // EVP_DecodeBlock yields three bytes for every four characters, padding included, so the
    // padding count is removed afterwards: "YQ==" decodes to 3 bytes, cut to 1.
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
    // A sealed payload is a 12-byte nonce, the ciphertext and a 16-byte tag, so 28 bytes is the
    // least a valid one can hold.
    EXPECT_GE(sealed.size(), 28u);
    std::array<unsigned char, 32> key{};
    key.fill(7);
    auto const* bytes = reinterpret_cast<unsigned char const*>(sealed.data());
    std::string text(sealed.size() - 28, '\0');
    std::string tag = sealed.substr(sealed.size() - 16);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    // The nonce is the first 12 bytes; the tag must be set before the final step so that it is
    // verified there.
    bool opened = EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.data(), bytes) == 1 &&
                  EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(text.data()), &length, bytes + 12,
                                    static_cast<int>(text.size())) == 1 &&
                  EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
                  EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(text.data()) + length, &length) == 1;
    EVP_CIPHER_CTX_free(context);
    EXPECT_TRUE(opened);
    // The decrypted text is itself the base64 of the database, hence the second decoding.
    return reference_base64_decode(text);
}

std::string marker_in(std::filesystem::path const& database)
{
    auto connection = db::open(database);
    EXPECT_TRUE(connection);
    return db::query_one<std::string>(**connection, "SELECT value FROM app_config WHERE key = 'marker'", {},
                                      db::read_text0)
        .value_or("<none>");
}

TEST_F(Backups, PreviousVersionsBackupStillRestores)
{
    // Written by the version before backups were streamed.
    auto const fixture = fs::path(ORVANTA_SOURCE_DIR) / "tests" / "backup" / "fixtures" / "previous_build.ovbak";
    auto const staging = data() / "restore-staging.db";
    // Restore answers with the staging path in the data folder; its bytes must equal what the
    // reference decoder gets from the old file.
    EXPECT_EQ(ok("restore_database", {{"backupPath", text(fixture)}}), text(staging));
    EXPECT_EQ(content(staging), reference_open(content(fixture)));
    EXPECT_EQ(marker_in(staging), "written by the previous build");
}

TEST_F(Backups, StreamedBackupsReadAsAWhole)
{
    // A few megabytes, so the file is written and read in several pieces.
    ok("set_config", {{"key", "marker"}, {"value", "streamed"}});
    // 37 random blobs of 100003 bytes, 3,700,111 bytes in all, push the snapshot past the size
    // checked below.
    ASSERT_TRUE(db::execute_batch(connection(),
                                  "CREATE TABLE bulk(b BLOB);"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 37) "
                                  "INSERT INTO bulk SELECT randomblob(100003) FROM n;"));
    auto const path = ok("backup_database", {{"name", "big"}}).get<std::string>();
    auto const file = content(path);
    auto const snapshot = reference_open(file);
    ASSERT_GT(snapshot.size(), 3'700'000u);
    EXPECT_EQ(snapshot.substr(0, 16), std::string("SQLite format 3\0", 16));
    // Two base64 layers around the 28 bytes of nonce and tag: for a 3-byte snapshot the inner text
    // is 4 characters and the file is (12+4+16+2)/3*4 = 44.
    EXPECT_EQ(file.size(), (12 + (snapshot.size() + 2) / 3 * 4 + 16 + 2) / 3 * 4);
    // The vault's whole-text opening, as every earlier version reads a backup.
    EXPECT_EQ(m_state->vault.decrypt(file), base64_encode(snapshot));

    auto const staging = data() / "restore-staging.db";
    EXPECT_EQ(ok("restore_database", {{"backupPath", path}}), text(staging));
    EXPECT_EQ(content(staging), snapshot);
    EXPECT_EQ(marker_in(staging), "streamed");
}

TEST_F(Backups, DefaultNameSealsASnapshotAndListsIt)
{
    FixedClock clock({2025, 3, 1, 14, 25, 30});
    auto path = ok("backup_database");
    auto const file = backups() / "orvanta_20250301_142530.ovbak";
    EXPECT_EQ(path, text(file));
    EXPECT_EQ(names_in(backups()), (std::vector<std::string>{"orvanta_20250301_142530.ovbak"}));

    // The file is one sealed line holding the base64 of a SQLite database.
    auto sealed = content(file);
    EXPECT_EQ(sealed.find('\n'), std::string::npos);
    auto opened = m_state->vault.decrypt(sealed);
    ASSERT_TRUE(opened) << opened.error().debug();
    auto snapshot = base64_decode(*opened);
    ASSERT_TRUE(snapshot);
    ASSERT_GT(snapshot->size(), 100u);
    EXPECT_EQ(std::string(snapshot->begin(), snapshot->begin() + 16), std::string("SQLite format 3\0", 16));

    auto listed = ok("list_backups");
    ASSERT_EQ(listed.size(), 1u);
    std::vector<std::string> keys;
    for (auto const& [key, value] : listed[0].items()) keys.push_back(key);
    // The listing's objects must keep this field order.
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "path", "sizeBytes", "modifiedAt"}));
    EXPECT_EQ(listed[0]["name"], "orvanta_20250301_142530.ovbak");
    EXPECT_EQ(listed[0]["path"], text(file));
    EXPECT_EQ(listed[0]["sizeBytes"], fs::file_size(file));
    EXPECT_TRUE(
        std::regex_match(listed[0]["modifiedAt"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    // The database is still intact after a backup was taken from it.
    EXPECT_EQ(ok("db_integrity_check"), "ok");
}

TEST_F(Backups, NamesTable)
{
    FixedClock clock({2025, 1, 2, 3, 4, 5});
    struct Case {
        Json name;
        std::string file;  // empty: refused as an invalid name
    };
    // Path parts, dot names, an empty stem and hidden characters are refused; a blank or missing
    // name takes the clock's default, with _2 once that file exists; .ovbak is appended unless the
    // name already ends in lowercase .ovbak; outer spaces of a non-blank name are kept.
    Case const cases[] = {
        {"../x/../../evil.ovbak", ""},
        {"x/y", ""},
        {"folder/", ""},
        {"plain", "plain.ovbak"},
        {"备份 2025\u00a0一", "备份 2025\u00a0一.ovbak"},
        {"   ", "orvanta_20250102_030405.ovbak"},
        {nullptr, "orvanta_20250102_030405_2.ovbak"},  // the same second: never the same file
        {"a.ovbak.ovbak", "a.ovbak.ovbak"},
        {"caps.OVBAK", "caps.OVBAK.ovbak"},
        {".hidden", ".hidden.ovbak"},
        {" it's ", " it's .ovbak"},
        {".", ""},
        {"..", ""},
        {"/", ""},
        {"a/..", ""},
        {".ovbak", ""},
        {"x/.ovbak", ""},
        {std::string("nul\0name", 8), ""},
        {"x.csv\n.ovbak", ""},
        {"tab\there", ""},
        {"del\x7f", ""},
        {"c1\xc2\x85", ""},
        {"\x01", ""},
        // Characters that hide or reorder what the name shows.
        {"orvanta_\u202ekabvo.exe", ""},
        {"line\u2028break", ""},
        {"para\u2029graph", ""},
        {"zero\u200bwidth", ""},
        {"\ufeffbom", ""},
        {"arabic\u061cmark", ""},
        {"isolate\u2066x\u2069", ""},
    };
    std::set<std::string> written;
    for (auto const& c : cases) {
        Json args = Json::object();
        // A null case sends no name at all, unlike the blank one.
        if (!c.name.is_null()) args["name"] = c.name;
        if (c.file.empty()) {
            EXPECT_EQ(err("backup_database", args), payload("INVALID_INPUT", "参数无效: 非法文件名")) << c.name;
            continue;
        }
        EXPECT_EQ(ok("backup_database", args), text(backups() / c.file)) << c.name;
        written.insert(c.file);
    }
    // The traversal attempt must not have written anything outside the backup folder.
    EXPECT_FALSE(fs::exists(data() / "evil.ovbak"));
    auto present = names_in(backups());
    // The folder holds exactly the accepted cases' files and nothing from the refused ones.
    EXPECT_EQ(std::set<std::string>(present.begin(), present.end()), written);
    // Every backup made can be seen in the listing.
    std::set<std::string> listed;
    for (auto const& info : ok("list_backups")) listed.insert(info["name"].get<std::string>());
    EXPECT_EQ(listed, written);
}

TEST_F(Backups, QuoteInTheFolderPath)
{
    // A single quote in the folder name must reach the file system unchanged, for both the folder
    // setting and the written file.
    auto const dir = data() / "it's 'quoted'";
    ok("set_backup_dir", {{"dir", text(dir)}});
    EXPECT_EQ(ok("backup_database", {{"name", "q"}}), text(dir / "q.ovbak"));
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"q.ovbak"}));
}

// Writes past `bytes` fail with EFBIG (instead of the signal) while this lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Only the soft limit changes; the hard limit is kept, so the destructor can raise the
        // soft one back without privilege.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {bytes, m_saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    struct rlimit m_saved {};
    void (*m_handler)(int) = nullptr;
};

TEST_F(Backups, PlainSnapshotNeverOutlivesTheCall)
{
    // A sealed file that cannot be written whole (its size is past the
    // limit, the snapshot's is not) leaves neither the snapshot nor a part.
    ok("backup_database", {{"name", "first"}});
    auto const sealed_size = fs::file_size(backups() / "first.ovbak");
    {
        // The sealed file is about 16/9 of the snapshot (base64 twice), so three quarters of it,
        // about 4/3 of the snapshot, lets the snapshot be written and stops the sealed file.
        FileSizeLimit limit(sealed_size * 3 / 4);
        EXPECT_EQ(err("backup_database", {{"name", "blocked"}}),
                  payload("IO_ERROR", "IO 错误: File too large (os error 27)"));
    }
    EXPECT_EQ(names_in(backups()), (std::vector<std::string>{"first.ovbak"}));
    // The plain snapshot in the workspace is gone as well after the failure.
    EXPECT_EQ(names_in(workspace()), (std::vector<std::string>{}));

    // Snapshots that earlier versions left in the backup folder are removed.
    write_file(backups() / ".stale.snap.tmp", "old plain data").value();
    write_file(backups() / ".stale.snap.tmp-wal", "old wal").value();
    ok("backup_database", {{"name", "stale"}});
    // Both leftovers, the -wal one included, are gone after one backup.
    for (auto const& name : names_in(backups())) EXPECT_FALSE(is_snapshot_leftover(name)) << name;

    // A snapshot path that cannot be cleared stops the backup.
    fs::create_directories(workspace() / "snapshot.db" / "inside");
    EXPECT_EQ(err("backup_database", {{"name", "stuck"}}),
              payload("IO_ERROR", "IO 错误: Directory not empty (os error 39)"));
    EXPECT_FALSE(fs::exists(backups() / "stuck.ovbak"));
}

TEST_F(Backups, SnapshotsLiveOnlyInThePrivateFolder)
{
    auto mode = [](fs::path const& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        // Permission bits only; lstat makes a link at the path report itself.
        return info.st_mode & 07777;
    };
    // Left by a backup killed half-way: removed before the next one.
    fs::create_directories(workspace());
    ::chmod(workspace().c_str(), 0755);
    for (auto name : {"snapshot.db", "snapshot.db-wal", "snapshot.db-journal"})
        write_file(workspace() / name, "plain").value();
    ok("backup_database", {{"name", "one"}});
    EXPECT_EQ(names_in(workspace()), (std::vector<std::string>{}));
    EXPECT_EQ(mode(workspace()), 0700u);

    // ... and at start-up, whatever is there.
    write_file(workspace() / "snapshot.db", "plain").value();
    write_file(workspace() / "restore-staging.db.partial", "plain").value();
    restart();
    // restart() removes the workspace folder itself, not only its files.
    EXPECT_FALSE(fs::exists(workspace()));

    // Another thing under the folder's name is replaced, never written through.
    fs::create_directories(data() / "elsewhere");
    fs::create_symlink(data() / "elsewhere", workspace());
    ok("backup_database", {{"name", "two"}});
    EXPECT_EQ(names_in(data() / "elsewhere"), (std::vector<std::string>{}));
    // The link is replaced by a real folder, and the snapshot never lands in its target.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(workspace())));
    EXPECT_EQ(names_in(backups()), (std::vector<std::string>{"one.ovbak", "two.ovbak"}));
}

TEST_F(Backups, NeverReplacesAnExistingBackup)
{
    FixedClock clock({2025, 3, 1, 14, 25, 30});
    std::vector<std::string> answers;
    answers.reserve(3);
    // Three default-named backups within one pinned second.
    for (int i = 0; i < 3; ++i) answers.push_back(ok("backup_database"));
    EXPECT_EQ(answers, (std::vector<std::string>{text(backups() / "orvanta_20250301_142530.ovbak"),
                                                 text(backups() / "orvanta_20250301_142530_2.ovbak"),
                                                 text(backups() / "orvanta_20250301_142530_3.ovbak")}));
    std::set<std::string> sealed;
    for (auto const& answer : answers) sealed.insert(content(answer));
    // Three distinct contents mean three separate files, none written over.
    EXPECT_EQ(sealed.size(), 3u);  // three files, none written over

    // Whatever holds a name keeps it: a dangling link, a folder.
    fs::create_symlink(data() / "nowhere", backups() / "taken.ovbak");
    fs::create_directories(backups() / "taken_2.ovbak");
    // Neither the dangling link nor the folder is reused or removed; the next free number is
    // taken.
    EXPECT_EQ(ok("backup_database", {{"name", "taken"}}), text(backups() / "taken_3.ovbak"));
    EXPECT_TRUE(fs::is_symlink(backups() / "taken.ovbak"));
    // The dangling link is not followed: its target is never created.
    EXPECT_FALSE(fs::exists(data() / "nowhere"));

    // A half-written file of an interrupted backup is not listed and goes with the next backup.
    auto const half = backups() / (partial_backup_prefix(data()) + "77-0123456789abcdef.partial");
    write_file(half, "half").value();
    std::set<std::string> listed;
    for (auto const& info : ok("list_backups")) listed.insert(info["name"].get<std::string>());
    EXPECT_EQ(listed, (std::set<std::string>{"orvanta_20250301_142530.ovbak", "orvanta_20250301_142530_2.ovbak",
                                             "orvanta_20250301_142530_3.ovbak", "taken.ovbak", "taken_2.ovbak",
                                             "taken_3.ovbak"}));
    ok("backup_database", {{"name", "later"}});
    EXPECT_FALSE(fs::exists(half));

    // A successful delete answers null and removes only the named file.
    EXPECT_EQ(ok("delete_backup", {{"name", "orvanta_20250301_142530_2.ovbak"}}), nullptr);
    EXPECT_FALSE(fs::exists(answers[1]));
    EXPECT_TRUE(fs::exists(answers[2]));
    // A NUL would cut the name: "keep\0.ovbak" must not delete "keep".
    write_file(backups() / "keep", "not a backup").value();
    EXPECT_EQ(err("delete_backup", {{"name", std::string("keep\0.ovbak", 11)}}),
              payload("INVALID_INPUT", "参数无效: 非法备份文件名"));
    EXPECT_TRUE(fs::exists(backups() / "keep"));
}

std::set<std::string> name_set(fs::path const& dir)
{
    std::set<std::string> names;
    // A set, so the comparison ignores the order in which the folder lists its entries.
    for (auto const& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

// Holds an exclusive lock on a file, as a backup does on the file it writes.
class HeldFile {
public:
    // Opened read-only: flock needs no write access.
    explicit HeldFile(fs::path const& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        EXPECT_GE(m_fd, 0) << path;
        // LOCK_NB makes a lock already held fail at once instead of waiting, so a taken lock shows
        // up as a test failure.
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0) << path;
    }
    HeldFile(HeldFile const&) = delete;
    HeldFile& operator=(HeldFile const&) = delete;
    ~HeldFile() { ::close(m_fd); }

private:
    int m_fd;
};

TEST_F(Backups, OnlyThisFoldersStoppedPartialFilesAreRemoved)
{
    // A backup folder shared with the program of another data folder.
    auto const shared = data() / "shared";
    ok("set_backup_dir", {{"dir", text(shared)}});
    auto const own = partial_backup_prefix(data());
    auto const other = partial_backup_prefix(data() / "other");
    // The prefix depends on the data folder, so programs sharing a backup folder can tell their
    // partial files apart.
    EXPECT_NE(own, other);
    auto const other_writing = shared / (other + "4242-aaaa.partial");
    auto const other_stopped = shared / (other + "4243-bbbb.partial");
    auto const own_writing = shared / (own + "4244-cccc.partial");
    auto const own_stopped = shared / (own + "4245-dddd.partial");
    for (auto const& path : {other_writing, other_stopped, own_writing, own_stopped}) write_file(path, "half").value();
    {
        HeldFile const writing_elsewhere(other_writing);
        HeldFile const writing_here(own_writing);
        ok("backup_database", {{"name", "mine"}});
        // Locked files of either folder stay, and so does the other folder's stopped file; only
        // this folder's unlocked one goes.
        EXPECT_EQ(name_set(shared), (std::set<std::string>{other_writing.filename(), other_stopped.filename(),
                                                           own_writing.filename(), "mine.ovbak"}));
    }

    // At start the files of this folder's stopped backups go, the other folder's stay.
    write_file(own_stopped, "half").value();
    restart();
    EXPECT_EQ(name_set(shared),
              (std::set<std::string>{other_writing.filename(), other_stopped.filename(), "mine.ovbak"}));
}

TEST_F(Backups, TwoDataFoldersBackUpIntoOneFolderAtOnce)
{
    auto const shared = data() / "shared";
    std::vector<std::unique_ptr<AppState>> apps;
    for (auto const* name : {"first", "second"}) {
        auto started = setup_core(data() / name);
        ASSERT_TRUE(started) << started.error().debug();
        apps.push_back(std::move(*started));
    }
    constexpr int BACKUPS_EACH = 12;
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < apps.size(); ++i) {
        threads.emplace_back([&, i] {
            auto& app = *apps[i];
            auto snapshot = [&app](fs::path const& target) -> Result<void> {
                auto connection = TRY(lock_db(app.db));
                return snapshot_database(*connection, target);
            };
            for (int n = 0; n < BACKUPS_EACH; ++n) {
                // write_backup is called directly, so the two apps race on the same folder with
                // distinct names b0_n and b1_n.
                auto made = write_backup(app.vault, app.data_dir, shared, fmt::format("b{}_{}", i, n), snapshot);
                if (!made) {
                    ADD_FAILURE() << made.error().debug();
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    // No name was lost or overwritten: 2 apps times 12 backups leave 24 files.
    EXPECT_EQ(names_in(shared).size(), apps.size() * BACKUPS_EACH);
}

TEST_F(Backups, ListingKeepsOvbakEntriesNewestFirst)
{
    EXPECT_EQ(ok("list_backups"), Json::array());

    // A folder and a dangling link with the suffix are listed; caps.OVBAK, the bare .ovbak,
    // note.txt and x.ovbak.bak are not.
    fs::create_directories(backups() / "folder.ovbak");
    for (auto name : {"old.ovbak", "new.ovbak", "caps.OVBAK", ".ovbak", "note.txt", "x.ovbak.bak"})
        write_file(backups() / name, name).value();
    fs::create_symlink(backups() / "missing-target", backups() / "link.ovbak");
    // These times, set on each entry itself, fix the expected order: new, link, folder, old.
    set_mtime(backups() / "old.ovbak", 1'600'000'000);
    set_mtime(backups() / "folder.ovbak", 1'650'000'000);
    set_mtime(backups() / "link.ovbak", 1'680'000'000);
    set_mtime(backups() / "new.ovbak", 1'700'000'000);

    auto listed = ok("list_backups");
    std::vector<std::string> names;
    for (auto const& info : listed) names.push_back(info["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"new.ovbak", "link.ovbak", "folder.ovbak", "old.ovbak"}));
    // new.ovbak holds its own name, 9 bytes.
    EXPECT_EQ(listed[0]["sizeBytes"], 9);
    EXPECT_EQ(listed[1]["sizeBytes"], text(backups() / "missing-target").size());  // the link itself
    EXPECT_GT(listed[0]["modifiedAt"].get<std::string>(), listed[3]["modifiedAt"].get<std::string>());

    // A file where the folder should be cannot be listed.
    ok("set_backup_dir", {{"dir", text(data() / "other")}});
    // set_backup_dir created the folder; it is replaced by a file of the same name.
    fs::remove(data() / "other");
    write_file(data() / "other", "file").value();
    EXPECT_EQ(err("list_backups")["code"], "IO_ERROR");
}

TEST_F(Backups, DeleteOnlyBareOvbakNames)
{
    ok("backup_database", {{"name", "keep"}});
    ok("backup_database", {{"name", "gone"}});
    // Empty and dot names, path parts, a wrong or bare suffix and a missing file each get their
    // own message.
    std::pair<std::string, Json> const refused[] = {
        {"", payload("INVALID_INPUT", "参数无效: 非法备份文件名")},
        {"..", payload("INVALID_INPUT", "参数无效: 非法备份文件名")},
        {"../gone.ovbak", payload("INVALID_INPUT", "参数无效: 备份文件名不能包含路径")},
        {"gone.ovbak/", payload("INVALID_INPUT", "参数无效: 备份文件名不能包含路径")},
        {"./gone.ovbak", payload("INVALID_INPUT", "参数无效: 备份文件名不能包含路径")},
        {"gone.txt", payload("INVALID_INPUT", "参数无效: 只能删除 .ovbak 备份文件")},
        {"gone.OVBAK", payload("INVALID_INPUT", "参数无效: 只能删除 .ovbak 备份文件")},
        {".ovbak", payload("INVALID_INPUT", "参数无效: 只能删除 .ovbak 备份文件")},
        {"missing.ovbak", payload("NOT_FOUND", "未找到: 备份不存在: missing.ovbak")},
    };
    for (auto const& [name, expected] : refused) EXPECT_EQ(err("delete_backup", {{"name", name}}), expected) << name;
    EXPECT_EQ(ok("delete_backup", {{"name", "gone.ovbak"}}), nullptr);
    EXPECT_EQ(names_in(backups()), (std::vector<std::string>{"keep.ovbak"}));
}

TEST_F(Backups, FolderSetting)
{
    EXPECT_EQ(ok("get_backup_dir"), text(backups()));
    EXPECT_FALSE(fs::exists(backups()));  // nothing is created by asking

    auto const custom = data() / "custom" / "nested";
    // Surrounding white space is trimmed and the nested folder is created.
    EXPECT_EQ(ok("set_backup_dir", {{"dir", "  " + text(custom) + "\t"}}), text(custom));
    EXPECT_TRUE(fs::is_directory(custom));
    EXPECT_EQ(names_in(custom), std::vector<std::string>{});  // the probe is gone
    EXPECT_EQ(ok("get_backup_dir"), text(custom));
    EXPECT_EQ(ok("backup_database", {{"name", "here"}}), text(custom / "here.ovbak"));

    write_file(data() / "a-file", "x").value();
    // A folder where the write probe goes makes the probe fail with EISDIR.
    fs::create_directories(data() / "probe-blocked" / ".ov_write_probe");
    std::pair<std::string, Json> const refused[] = {
        {" \n ", payload("INVALID_INPUT", "参数无效: 备份目录不能为空")},
        {text(data() / "a-file"), payload("INVALID_INPUT", "参数无效: 所选路径不是文件夹")},
        {text(data() / "a-file" / "sub"), payload("IO_ERROR", "IO 错误: Not a directory (os error 20)")},
        {text(data() / "probe-blocked"), payload("INTERNAL", "备份目录不可写: Is a directory (os error 21)")},
    };
    for (auto const& [dir, expected] : refused) EXPECT_EQ(err("set_backup_dir", {{"dir", dir}}), expected) << dir;
    // Refused settings leave the stored folder unchanged.
    EXPECT_EQ(ok("get_backup_dir"), text(custom));

    EXPECT_EQ(ok("reset_backup_dir"), text(backups()));
    EXPECT_EQ(ok("get_backup_dir"), text(backups()));
    // Reset deletes the stored row instead of writing the default path.
    EXPECT_EQ(*db::query_one<int64_t>(connection(), "SELECT COUNT(*) FROM app_config WHERE key = 'backup_dir'", {},
                                      db::read_integer0),
              0);

    // Values written through the generic setting commands.
    ok("set_config", {{"key", "backup_dir"}, {"value", " \t "}});
    // A blank stored value reads as the default, and a stored path is trimmed.
    EXPECT_EQ(ok("get_backup_dir"), text(backups()));
    ok("set_config", {{"key", "backup_dir"}, {"value", "  /srv/backups  "}});
    EXPECT_EQ(ok("get_backup_dir"), "/srv/backups");
    ok("delete_config", {{"key", "backup_dir"}});
    EXPECT_EQ(ok("get_backup_dir"), text(backups()));
}

TEST_F(Backups, UnresolvableDataDirectory)
{
    // Drops the resolved data folder; every backup command needs it, while the integrity check
    // does not.
    m_context.app.data_dir.reset();
    for (auto name : {"backup_database", "list_backups", "get_backup_dir", "reset_backup_dir"}) {
        auto rejected = err(name);
        EXPECT_EQ(rejected["code"], "IO_ERROR") << name;
        EXPECT_TRUE(rejected["message"].get<std::string>().starts_with("获取数据目录失败: ")) << rejected;
    }
    EXPECT_EQ(err("restore_database", {{"backupPath", "x"}})["code"], "IO_ERROR");
    EXPECT_EQ(err("delete_backup", {{"name", "x.ovbak"}})["code"], "IO_ERROR");
    EXPECT_EQ(ok("db_integrity_check"), "ok");
}

}  // namespace
}  // namespace orvanta::test
