#include <sys/resource.h>

#include <csignal>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "services/backup/backup_fixture.hpp"
#include "services/backup/leftovers.hpp"
#include "util/clock.hpp"
#include "util/codec.hpp"

namespace orvanta::test {
namespace {

using commands::Json;
namespace fs = std::filesystem;

struct FixedClock {
    explicit FixedClock(LocalTime time) { set_clock_override(time); }
    ~FixedClock() { set_clock_override(std::nullopt); }
};

bool is_snapshot_leftover(std::string const& name) { return name.find(".snap.tmp") != std::string::npos; }

class BackupWriter : public BackupFixture {};

TEST_F(BackupWriter, DefaultNameSealsASnapshotAndListsIt)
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
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "path", "sizeBytes", "modifiedAt"}));
    EXPECT_EQ(listed[0]["name"], "orvanta_20250301_142530.ovbak");
    EXPECT_EQ(listed[0]["path"], text(file));
    EXPECT_EQ(listed[0]["sizeBytes"], fs::file_size(file));
    EXPECT_TRUE(
        std::regex_match(listed[0]["modifiedAt"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    EXPECT_EQ(ok("db_integrity_check"), "ok");
}

TEST_F(BackupWriter, NamesTable)
{
    FixedClock clock({2025, 1, 2, 3, 4, 5});
    struct Case {
        Json name;
        std::string file;  // empty: refused as an invalid name
    };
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
        if (!c.name.is_null()) args["name"] = c.name;
        if (c.file.empty()) {
            EXPECT_EQ(err("backup_database", args), payload("INVALID_INPUT", "参数无效: 非法文件名")) << c.name;
            continue;
        }
        EXPECT_EQ(ok("backup_database", args), text(backups() / c.file)) << c.name;
        written.insert(c.file);
    }
    EXPECT_FALSE(fs::exists(data() / "evil.ovbak"));
    auto present = names_in(backups());
    EXPECT_EQ(std::set<std::string>(present.begin(), present.end()), written);
    // Every backup made can be seen in the listing.
    std::set<std::string> listed;
    for (auto const& info : ok("list_backups")) listed.insert(info["name"].get<std::string>());
    EXPECT_EQ(listed, written);
}

// The bound counts bytes ("备" is three) of the name without ".ovbak", which
// leaves room for the copy number and the suffix in the system's 255.
TEST_F(BackupWriter, NamesLongerThanTheBoundAreRefusedInWords)
{
    std::string const longest = std::string(197, 'a') + "备";
    EXPECT_EQ(ok("backup_database", {{"name", longest}}), text(backups() / (longest + ".ovbak")));
    EXPECT_EQ(ok("backup_database", {{"name", longest + ".ovbak"}}), text(backups() / (longest + "_2.ovbak")));

    std::string const too_long[] = {longest + "a", std::string(300, 'a'), std::string(300, 'a') + ".ovbak"};
    for (auto const& name : too_long)
        EXPECT_EQ(err("backup_database", {{"name", name}}),
                  payload("INVALID_INPUT", "参数无效: 文件名过长，最多 200 字节"))
            << name.size();
    EXPECT_EQ(names_in(backups()).size(), 2u);
}

TEST_F(BackupWriter, QuoteInTheFolderPath)
{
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

TEST_F(BackupWriter, PlainSnapshotNeverOutlivesTheCall)
{
    // A sealed file that cannot be written whole (its size is past the
    // limit, the snapshot's is not) leaves neither the snapshot nor a part.
    ok("backup_database", {{"name", "first"}});
    auto const sealed_size = fs::file_size(backups() / "first.ovbak");
    {
        FileSizeLimit limit(sealed_size * 3 / 4);
        EXPECT_EQ(err("backup_database", {{"name", "blocked"}}),
                  payload("IO_ERROR", "IO 错误: File too large (os error 27)"));
    }
    EXPECT_EQ(names_in(backups()), (std::vector<std::string>{"first.ovbak"}));
    EXPECT_EQ(names_in(workspace()), (std::vector<std::string>{}));

    // Snapshots that earlier versions left in the backup folder are removed.
    write_file(backups() / ".stale.snap.tmp", "old plain data").value();
    write_file(backups() / ".stale.snap.tmp-wal", "old wal").value();
    ok("backup_database", {{"name", "stale"}});
    for (auto const& name : names_in(backups())) EXPECT_FALSE(is_snapshot_leftover(name)) << name;

    // A snapshot path that cannot be cleared stops the backup.
    fs::create_directories(workspace() / "snapshot.db" / "inside");
    EXPECT_EQ(err("backup_database", {{"name", "stuck"}}),
              payload("IO_ERROR", "IO 错误: Directory not empty (os error 39)"));
    EXPECT_FALSE(fs::exists(backups() / "stuck.ovbak"));
}

TEST_F(BackupWriter, NeverReplacesAnExistingBackup)
{
    FixedClock clock({2025, 3, 1, 14, 25, 30});
    std::vector<std::string> answers;
    answers.reserve(3);
    for (int i = 0; i < 3; ++i) answers.push_back(ok("backup_database"));
    EXPECT_EQ(answers, (std::vector<std::string>{text(backups() / "orvanta_20250301_142530.ovbak"),
                                                 text(backups() / "orvanta_20250301_142530_2.ovbak"),
                                                 text(backups() / "orvanta_20250301_142530_3.ovbak")}));
    std::set<std::string> sealed;
    for (auto const& answer : answers) sealed.insert(content(answer));
    EXPECT_EQ(sealed.size(), 3u);  // three files, none written over

    // Whatever holds a name keeps it: a dangling link, a folder.
    fs::create_symlink(data() / "nowhere", backups() / "taken.ovbak");
    fs::create_directories(backups() / "taken_2.ovbak");
    EXPECT_EQ(ok("backup_database", {{"name", "taken"}}), text(backups() / "taken_3.ovbak"));
    EXPECT_TRUE(fs::is_symlink(backups() / "taken.ovbak"));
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

    EXPECT_EQ(ok("delete_backup", {{"name", "orvanta_20250301_142530_2.ovbak"}}), nullptr);
    EXPECT_FALSE(fs::exists(answers[1]));
    EXPECT_TRUE(fs::exists(answers[2]));
    // A NUL would cut the name: "keep\0.ovbak" must not delete "keep".
    write_file(backups() / "keep", "not a backup").value();
    EXPECT_EQ(err("delete_backup", {{"name", std::string("keep\0.ovbak", 11)}}),
              payload("INVALID_INPUT", "参数无效: 非法备份文件名"));
    EXPECT_TRUE(fs::exists(backups() / "keep"));
}

}  // namespace
}  // namespace orvanta::test
