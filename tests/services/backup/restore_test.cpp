#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <optional>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "services/backup/backup_fixture.hpp"
#include "services/backup/restore.hpp"
#include "services/cost_import.hpp"
#include "support/files.hpp"
#include "support/origin_db.hpp"
#include "support/succeeded.hpp"
#include "support/temp_dir.hpp"
#include "util/codec.hpp"

namespace orvanta::test {
namespace {

using commands::Json;
namespace fs = std::filesystem;

class Restore : public BackupFixture {
protected:
    void SetUp() override { ASSERT_TRUE(restart()); }  // a real start: WAL mode, vault from the key file

    fs::path staging() const { return data() / "restore-staging.db"; }
    std::string marker() { return ok("get_config", {{"key", "marker"}}); }
    void set_marker(std::string const& value) { ok("set_config", {{"key", "marker"}, {"value", value}}); }

    // Writes `sealed` as a backup file to restore from.
    fs::path backup_file(std::string const& name, std::string const& sealed)
    {
        auto path = data() / "incoming" / name;
        fs::create_directories(path.parent_path());
        orvanta::write_file(path, sealed).value();
        return path;
    }
    std::string seal(std::string const& plaintext) { return m_state->vault.encrypt(plaintext).value(); }
    std::string seal_bytes(std::string const& bytes) { return seal(base64_encode(bytes)); }

    // The bytes of a small database with the given schema version.
    std::string database_bytes(int version)
    {
        auto path = data() / "incoming" / fmt::format("v{}.db", version);
        fs::create_directories(path.parent_path());
        {
            auto connection = test::value_of(db::open(path));
            EXPECT_TRUE(
                db::execute_batch(*connection, fmt::format("CREATE TABLE t(x); PRAGMA user_version = {};", version)));
        }
        return content(path);
    }

    // The plain snapshot inside a backup made now.
    std::string snapshot_bytes()
    {
        auto path = ok("backup_database", {{"name", "source"}}).get<std::string>();
        auto bytes = base64_decode(m_state->vault.decrypt(content(path)).value()).value();
        return std::string(bytes.begin(), bytes.end());
    }

    fs::path fifo(std::string const& name)
    {
        auto path = data() / "incoming" / name;
        fs::create_directories(path.parent_path());
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }

    bool no_partial_files()
    {
        for (auto const& name : names_in(data()))
            if (name.find("restore-staging.db.") != std::string::npos) return false;
        return true;
    }
};

TEST_F(Restore, RoundTripThroughANewStart)
{
    set_marker("at backup");
    std::string token_id = ok("issue_mcp_token", {{"name", "kept"}, {"capabilities", {"list_stores"}}})["id"];
    auto backup = ok("backup_database", {{"name", "before"}});

    set_marker("changed later");
    ok("revoke_mcp_token", {{"id", token_id}});
    ok("issue_mcp_token", {{"name", "added later"}, {"capabilities", {"list_stores"}}});

    EXPECT_EQ(ok("restore_database", {{"backupPath", backup}}), text(staging()));
    EXPECT_TRUE(fs::exists(staging()));
    EXPECT_TRUE(no_partial_files());
    EXPECT_EQ(marker(), "changed later");  // the live database is not touched

    ASSERT_TRUE(restart());
    EXPECT_FALSE(fs::exists(staging()));
    EXPECT_EQ(marker(), "at backup");
    auto tokens = ok("list_mcp_tokens");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0]["id"], token_id);
    EXPECT_EQ(tokens[0]["revoked"], false);
    EXPECT_EQ(ok("db_integrity_check"), "ok");

    // The restored database keeps working and backs up again.
    set_marker("after restore");
    ok("backup_database", {{"name", "again"}});
    ASSERT_TRUE(restart());
    EXPECT_EQ(marker(), "after restore");
}

constexpr char const* MALFORMED = "base64 解码失败: 备份文件不是有效的 base64 文本";

TEST_F(Restore, RefusedBackupsLeaveTheStagingAndTheDatabaseAlone)
{
    set_marker("live");
    auto const good = snapshot_bytes();
    std::array<uint8_t, 32> other_key{};
    other_key.fill(42);
    auto const foreign = CredentialVault::from_key(other_key).encrypt(base64_encode(good)).value();
    auto const& empty = std::string();

    struct Case {
        std::string label;
        fs::path path;
        std::string message;  // a prefix of the message
    };
    std::string invalid_utf8 = "\xff\xfe";
    Case const cases[] = {
        {"another key", backup_file("foreign.ovbak", foreign), "解密失败（密钥不匹配或数据被篡改）"},
        {"not a vault text", backup_file("plain.ovbak", "AAAA"), "密文长度异常"},
        {"not base64 inside", backup_file("text.ovbak", seal("not base64!")), "备份内容 base64 解码失败: "},
        {"not a database", backup_file("junk.ovbak", seal_bytes("hello, not sqlite at all")),
         "备份完整性校验失败: 不是 SQLite 数据库文件"},
        {"empty", backup_file("empty.ovbak", seal_bytes(empty)), "备份完整性校验失败: 不是 SQLite 数据库文件"},
        {"newer version", backup_file("newer.ovbak", seal_bytes(database_bytes(18))),
         "备份完整性校验失败: 数据库版本 18 不在 1..17 之内"},
        {"no version", backup_file("v0.ovbak", seal_bytes(database_bytes(0))),
         "备份完整性校验失败: 数据库版本 0 不在 1..17 之内"},
        {"truncated", backup_file("cut.ovbak", seal_bytes(good.substr(0, good.size() / 2))), ""},
        {"missing file", data() / "incoming" / "nothing.ovbak", "读取备份失败: No such file or directory (os error 2)"},
        {"a folder", data() / "incoming", "读取备份失败: Is a directory (os error 21)"},
        {"not text", backup_file("binary.ovbak", invalid_utf8), "读取备份失败: stream did not contain valid UTF-8"},
        {"a pipe", fifo("pipe.ovbak"), "读取备份失败: 不是普通文件"},
        {"a device", "/dev/zero", "读取备份失败: 不是普通文件"},
        // Nothing of a file that is not a backup is quoted back.
        {"someone's text", backup_file("leak.ovbak", "AAAA!secret=AAAA"), MALFORMED},
        {"another process file", "/proc/self/environ", MALFORMED},
        {"not text after a fault", backup_file("late.ovbak", "AAA!" + invalid_utf8),
         "读取备份失败: stream did not contain valid UTF-8"},
        // Reading stops at the first byte that is not base64: what lies far
        // beyond it (here a byte that is not UTF-8) is never read.
        {"not base64 from the start",
         backup_file("early.ovbak", "!" + std::string(size_t{3} << 20, 'A') + invalid_utf8), MALFORMED},
    };

    auto check_all = [&](std::string const& staged_before) {
        for (auto const& c : cases) {
            auto rejected = err("restore_database", {{"backupPath", text(c.path)}});
            EXPECT_EQ(rejected["code"], "INTERNAL") << c.label << rejected;
            EXPECT_TRUE(rejected["message"].get<std::string>().starts_with(c.message)) << c.label << rejected;
            EXPECT_EQ(content(staging()), staged_before) << c.label;
            EXPECT_TRUE(no_partial_files()) << c.label;
        }
        EXPECT_EQ(marker(), "live");
    };
    check_all("<missing>");

    // A pending good restore survives later refused ones.
    auto const good_backup = backup_file("good.ovbak", seal_bytes(good));
    ok("restore_database", {{"backupPath", text(good_backup)}});
    auto const staged = content(staging());
    EXPECT_EQ(staged, good);
    check_all(staged);

    ASSERT_TRUE(restart());
    EXPECT_EQ(marker(), "live");
}

// The next start replaces the database with the staged one: a write
// acknowledged before then would be lost, so none is taken. Reads, backups
// and another restore, which replaces the staged file, go on.
TEST_F(Restore, AStagedRestoreRefusesEveryWriteUntilTheNextStart)
{
    set_marker("at backup");
    auto const first = ok("backup_database", {{"name", "first"}});
    set_marker("live");
    std::string const token_id = ok("issue_mcp_token", {{"name", "t"}, {"capabilities", {"list_stores"}}})["id"];
    ok("restore_database", {{"backupPath", first}});

    struct Write {
        std::string name;
        Json args;
    };
    Write const writes[] = {
        {"set_config", {{"key", "marker"}, {"value", "lost"}}},
        {"delete_config", {{"key", "marker"}}},
        {"set_current_role", {{"role", "operator"}}},
        {"set_backup_dir", {{"dir", text(data() / "elsewhere")}}},
        {"reset_backup_dir", Json::object()},
        {"create_store_group", {{"input", {{"name", "g"}}}}},
        {"issue_mcp_token", {{"name", "t2"}, {"capabilities", {"list_stores"}}}},
        {"revoke_mcp_token", {{"id", token_id}}},
        {"seed_demo_data", Json::object()},
    };
    // A backup copies with the write block lifted for its copy alone.
    auto every_write_refused = [&](std::string const& when) {
        SCOPED_TRACE(when);
        for (auto const& write : writes)
            EXPECT_EQ(err(write.name, write.args), payload("INTERNAL", RESTORE_PENDING_TEXT)) << write.name;
        EXPECT_EQ(err("import_product_costs", {{"storeId", "st1"},
                                               {"csvText", "sku,purchase_cost,currency,effective_from\n"
                                                           "A,1,USD,2024-01-01\n"}}),
                  payload("INTERNAL", fmt::format("成本导入已停止：{}", RESTORE_PENDING_TEXT)));
    };
    every_write_refused("after the restore");

    EXPECT_EQ(marker(), "live");
    auto tokens = ok("list_mcp_tokens");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0]["revoked"], false);
    EXPECT_EQ(ok("list_stores"), Json::array());
    EXPECT_EQ(ok("get_current_role"), "boss");
    EXPECT_EQ(ok("db_integrity_check"), "ok");

    auto const second = ok("backup_database", {{"name", "second"}});
    every_write_refused("after a backup");
    EXPECT_EQ(ok("restore_database", {{"backupPath", second}}), text(staging()));
    every_write_refused("after a second restore");

    ASSERT_TRUE(restart());
    EXPECT_EQ(marker(), "live");
    set_marker("after the start");
    EXPECT_EQ(marker(), "after the start");
}

// A staged restore is taken over by the next start or by none: a start that
// cannot take it over tells the seller, and no later start drops what the
// run after it wrote.
TEST_F(Restore, AStagedRestoreTheStartDidNotTakeOverIsNeverTakenOverLater)
{
    auto const failed = data() / FAILED_STAGING_FILE_NAME;
    auto const obstacle = data() / "app.db-wal.pre-restore";
    // Where the take-over moves the old log, a folder: the take-over fails.
    auto block_takeover = [&] {
        if (!fs::exists(data() / "app.db-wal")) orvanta::write_file(data() / "app.db-wal", "").value();
        fs::create_directories(obstacle / "x");
    };
    struct Case {
        std::string label;
        std::function<void()> spoil;  // between the staging and the next start
        std::string notice;           // a part of what that start says
        bool set_aside;
    } const cases[] = {
        {"the take-over fails", block_takeover, "接管恢复数据失败: ", true},
        {"the staged file fails its check", [&] { orvanta::write_file(staging(), "SQLite format 3").value(); },
         "暂存的恢复数据未通过校验（", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        set_marker("at backup");
        auto const backup = ok("backup_database", {{"name", "b"}});
        set_marker("live");
        ok("restore_database", {{"backupPath", backup}});
        m_state.reset();
        c.spoil();

        ASSERT_TRUE(restart());
        ASSERT_TRUE(m_state->start_notice);
        EXPECT_NE(m_state->start_notice->find(c.notice), std::string::npos) << *m_state->start_notice;
        EXPECT_NE(m_state->start_notice->find("当前数据保持不变"), std::string::npos) << *m_state->start_notice;
        EXPECT_FALSE(fs::exists(staging()));
        EXPECT_EQ(fs::exists(failed), c.set_aside);
        EXPECT_EQ(marker(), "live");
        set_marker("written after the failed start");

        m_state.reset();
        fs::remove_all(obstacle);
        ASSERT_TRUE(restart());
        EXPECT_FALSE(m_state->start_notice);
        EXPECT_EQ(marker(), "written after the failed start");
        fs::remove(failed);
    }
}

// A staged file that can neither be taken over nor moved keeps every write
// out until a start takes it over, so that start loses nothing.
TEST_F(Restore, AStagingThatCannotBeMovedStopsWritesUntilAStartTakesItOver)
{
    set_marker("at backup");
    auto const backup = ok("backup_database", {{"name", "b"}});
    set_marker("live");
    ok("restore_database", {{"backupPath", backup}});
    m_state.reset();
    if (!fs::exists(data() / "app.db-wal")) orvanta::write_file(data() / "app.db-wal", "").value();
    fs::create_directories(data() / "app.db-wal.pre-restore" / "x");
    fs::create_directories(data() / FAILED_STAGING_FILE_NAME / "x");

    ASSERT_TRUE(restart());
    ASSERT_TRUE(m_state->start_notice);
    EXPECT_NE(m_state->start_notice->find("本次运行不能写入数据"), std::string::npos) << *m_state->start_notice;
    EXPECT_EQ(err("set_config", {{"key", "marker"}, {"value", "lost"}}), payload("INTERNAL", STAGING_STUCK_TEXT));
    EXPECT_EQ(marker(), "live");

    m_state.reset();
    fs::remove_all(data() / "app.db-wal.pre-restore");
    fs::remove_all(data() / FAILED_STAGING_FILE_NAME);
    ASSERT_TRUE(restart());
    EXPECT_FALSE(m_state->start_notice);
    EXPECT_EQ(marker(), "at backup");
    set_marker("after the restore");
    EXPECT_EQ(marker(), "after the restore");
}

// An import running when a restore is staged in one of its yields stops at
// its next batch boundary with the restore's message: the rows it wrote go
// with the database the restore replaces, so its answer counts none of them.
TEST_F(Restore, AnImportStopsAtTheBatchAfterARestoreIsStaged)
{
    auto const backup = ok("backup_database", {{"name", "no costs"}});
    std::string csv = "sku,purchase_cost,currency,effective_from\n";
    for (size_t i = 0; i < 5 * COST_IMPORT_BATCH_ROWS; ++i) csv += fmt::format("SKU-{},1.5,USD,2024-01-01\n", i);

    std::promise<commands::Answer> imported;
    std::promise<commands::Answer> restored;
    {
        // Held so that the restore waits behind the import and runs after its first batch.
        auto guard = lock_db(m_state->db);
        ASSERT_TRUE(guard.has_value());
        ASSERT_TRUE(commands::dispatch(m_context, "import_product_costs", Json{{"storeId", "st1"}, {"csvText", csv}},
                                       [&](commands::Answer answer) { imported.set_value(std::move(answer)); }));
        ASSERT_TRUE(commands::dispatch(m_context, "restore_database", Json{{"backupPath", backup}},
                                       [&](commands::Answer answer) { restored.set_value(std::move(answer)); }));
    }
    auto const restore = restored.get_future().get();
    EXPECT_TRUE(restore.ok) << restore.json().dump();
    auto const import = imported.get_future().get();
    EXPECT_FALSE(import.ok);
    EXPECT_EQ(import.json(), payload("INTERNAL", fmt::format("成本导入已停止：{}", RESTORE_PENDING_TEXT)));

    auto costs = [&] {
        return db::query_one<int64_t>(connection(), "SELECT COUNT(*) FROM product_cost", {}, db::read_integer0).value();
    };
    EXPECT_EQ(costs(), static_cast<int64_t>(COST_IMPORT_BATCH_ROWS));
    ASSERT_TRUE(restart());
    EXPECT_EQ(costs(), 0);
}

}  // namespace
}  // namespace orvanta::test

// The take-over by the next start, and the check of a file, on files laid
// out by hand in a bare folder.
namespace orvanta {
namespace {

namespace fs = std::filesystem;

using test::make_db;
using test::read_file;
using test::write_file;

std::string origin_of(fs::path const& path)
{
    auto connection = db::open(path);
    if (!connection) return "<no db>";
    auto name = db::query_one<std::string>(**connection, "SELECT name FROM origin", {}, db::read_text0);
    return name ? *name : "<" + name.error().text() + ">";
}

// A database that opens and reads, but whose index disagrees with its table.
[[nodiscard]] testing::AssertionResult make_inconsistent_db(fs::path const& path)
{
    if (auto made = make_db(path, "broken", 17); !made) return made;
    auto spoilt = [&]() -> Result<void> {
        auto connection = TRY(db::open(path));
        return db::execute_batch(*connection, "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT);"
                                              "CREATE INDEX ti ON t(b);"
                                              "INSERT INTO t(b) VALUES ('x'), ('y');"
                                              "PRAGMA writable_schema = ON;"
                                              "UPDATE sqlite_schema SET sql = 'CREATE INDEX ti ON t(a)' "
                                              "WHERE name = 'ti';");
    }();
    return test::succeeded(spoilt) << " (spoiling " << path << ")";
}

class TakeoverTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(make_db(db_path(), "current", 17));
        m_db_bytes = read_file(db_path());
        write_file(wal_path(), "old wal");
        write_file(shm_path(), "old shm");
    }
    fs::path db_path() const { return m_dir.path() / "app.db"; }
    fs::path wal_path() const { return m_dir.path() / "app.db-wal"; }
    fs::path shm_path() const { return m_dir.path() / "app.db-shm"; }
    fs::path staging_path() const { return m_dir.path() / "restore-staging.db"; }
    bool no_aside_files() const
    {
        for (auto const& entry : fs::directory_iterator(m_dir.path()))
            if (entry.path().string().ends_with(".pre-restore")) return false;
        return true;
    }

    test::TempDir m_dir;
    std::string m_db_bytes;
};

TEST_F(TakeoverTest, NothingStaged)
{
    EXPECT_EQ(take_over_restore_staging(m_dir.path())->outcome, TakeoverOutcome::NoStaging);
    EXPECT_EQ(read_file(wal_path()), "old wal");
}

TEST_F(TakeoverTest, SoundStagingReplacesDatabaseAndDropsOldLog)
{
    ASSERT_TRUE(make_db(staging_path(), "restored", 12));
    EXPECT_EQ(take_over_restore_staging(m_dir.path())->outcome, TakeoverOutcome::TakenOver);
    EXPECT_FALSE(fs::exists(staging_path()));
    EXPECT_FALSE(fs::exists(wal_path()));
    EXPECT_FALSE(fs::exists(shm_path()));
    EXPECT_TRUE(no_aside_files());
    EXPECT_EQ(origin_of(db_path()), "restored");
}

TEST_F(TakeoverTest, UnsoundStagingIsDeletedWithAWarning)
{
    using Make = std::function<testing::AssertionResult(fs::path const&)>;
    auto written = [](std::string content) -> Make {
        return [content](fs::path const& p) {
            write_file(p, content);
            return testing::AssertionSuccess();
        };
    };
    auto database = [](int64_t version) -> Make {
        return [version](fs::path const& p) { return make_db(p, "restored", version); };
    };
    struct Case {
        std::string name;
        Make make;
    } const cases[] = {
        {"not a database", written("just some text that is not a database file")},
        {"empty", written("")},
        {"header only", written(std::string("SQLite format 3\0", 16))},
        {"failed check", make_inconsistent_db},
        {"version 0", database(0)},
        {"version 18", database(18)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make(staging_path()));
        testing::internal::CaptureStderr();
        auto const takeover = take_over_restore_staging(m_dir.path()).value();
        std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_EQ(takeover.outcome, TakeoverOutcome::Discarded);
        EXPECT_TRUE(takeover.notice.starts_with("上次暂存的恢复没有完成：暂存的恢复数据未通过校验（"))
            << takeover.notice;
        EXPECT_NE(logged.find("[orvanta_lib][WARN] 恢复暂存文件未通过校验，已删除: "), std::string::npos) << logged;
        EXPECT_FALSE(fs::exists(staging_path()));
        // Compared as bytes: opening it with SQLite would touch the old log.
        EXPECT_EQ(read_file(db_path()), m_db_bytes);
        EXPECT_EQ(read_file(wal_path()), "old wal");
        EXPECT_EQ(read_file(shm_path()), "old shm");
    }
}

// A start that cannot take the staged file over moves it out of the way, so
// that no later start takes it over and drops what this run writes.
TEST_F(TakeoverTest, AFailedRenameSetsTheStagingAsideAndKeepsTheDatabase)
{
    ASSERT_TRUE(make_db(staging_path(), "restored", 17));
    // A non-empty directory where the database should be: the rename must fail.
    ASSERT_TRUE(fs::remove(db_path()));
    fs::create_directory(db_path());
    write_file(db_path() / "keep", "x");

    testing::internal::CaptureStderr();
    auto const takeover = take_over_restore_staging(m_dir.path()).value();
    std::string logged = testing::internal::GetCapturedStderr();

    EXPECT_EQ(takeover.outcome, TakeoverOutcome::SetAside);
    EXPECT_NE(logged.find("[orvanta_lib][WARN] 恢复暂存接管失败（忽略，继续用现有库）: 接管恢复数据失败: "),
              std::string::npos)
        << logged;
    EXPECT_TRUE(takeover.notice.starts_with("上次暂存的恢复没有完成：接管恢复数据失败: ")) << takeover.notice;
    EXPECT_NE(takeover.notice.find("当前数据保持不变"), std::string::npos) << takeover.notice;
    EXPECT_NE(takeover.notice.find("请重新从备份恢复"), std::string::npos) << takeover.notice;
    EXPECT_FALSE(fs::exists(staging_path()));
    EXPECT_EQ(origin_of(m_dir.path() / FAILED_STAGING_FILE_NAME), "restored");
    EXPECT_EQ(read_file(wal_path()), "old wal");
    EXPECT_EQ(read_file(shm_path()), "old shm");
    EXPECT_TRUE(no_aside_files());
}

TEST_F(TakeoverTest, AStagingThatCanNeitherBeTakenOverNorMovedIsKeptAndSaysWritesStop)
{
    ASSERT_TRUE(make_db(staging_path(), "restored", 17));
    ASSERT_TRUE(fs::remove(db_path()));
    fs::create_directory(db_path());
    write_file(db_path() / "keep", "x");
    fs::create_directory(m_dir.path() / FAILED_STAGING_FILE_NAME);
    write_file(m_dir.path() / FAILED_STAGING_FILE_NAME / "keep", "x");

    testing::internal::CaptureStderr();
    auto const takeover = take_over_restore_staging(m_dir.path()).value();
    std::string logged = testing::internal::GetCapturedStderr();

    EXPECT_EQ(takeover.outcome, TakeoverOutcome::Kept);
    EXPECT_NE(logged.find("[orvanta_lib][ERROR] 恢复暂存文件无法移开，本次运行不写入数据: "), std::string::npos)
        << logged;
    EXPECT_NE(takeover.notice.find("本次运行不能写入数据"), std::string::npos) << takeover.notice;
    EXPECT_EQ(origin_of(staging_path()), "restored");
    EXPECT_EQ(read_file(wal_path()), "old wal");
    EXPECT_TRUE(no_aside_files());
}

// A start stopped inside a take-over leaves the old log set aside: before the
// staging file's rename it is "app.db"'s own and goes back unless the staging
// is taken over; after the rename it belongs to the replaced database.
TEST_F(TakeoverTest, LogSetAsideByAStoppedTakeOverGoesBackOnlyWhileTheStagingIsThere)
{
    auto set_aside = [&](fs::path const& live) { fs::rename(live, with_suffix(live, ".pre-restore")); };
    auto start_afresh = [&] {
        for (auto const& entry : fs::directory_iterator(m_dir.path())) fs::remove_all(entry.path());
    };
    struct Case {
        std::string name;
        bool shm_aside;  // the stop came after the "-shm" file was moved as well
        bool sound_staging;
        TakeoverOutcome outcome;
    } const cases[] = {
        {"log moved, staging unsound", false, false, TakeoverOutcome::Discarded},
        {"both moved, staging unsound", true, false, TakeoverOutcome::Discarded},
        {"both moved, staging sound", true, true, TakeoverOutcome::TakenOver},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        start_afresh();
        ASSERT_NO_FATAL_FAILURE(SetUp());
        set_aside(wal_path());
        if (c.shm_aside) set_aside(shm_path());
        if (c.sound_staging) {
            ASSERT_TRUE(make_db(staging_path(), "restored", 17));
        } else {
            write_file(staging_path(), std::string("SQLite format 3\0", 16));
        }

        EXPECT_EQ(take_over_restore_staging(m_dir.path()).value().outcome, c.outcome);
        EXPECT_TRUE(no_aside_files());
        if (c.outcome == TakeoverOutcome::TakenOver) {
            EXPECT_EQ(origin_of(db_path()), "restored");
            EXPECT_FALSE(fs::exists(wal_path()));
        } else {
            EXPECT_EQ(read_file(db_path()), m_db_bytes);
            EXPECT_EQ(read_file(wal_path()), "old wal");
            EXPECT_EQ(read_file(shm_path()), "old shm");
        }
    }

    // Stopped after the rename: the restored file is "app.db", and the old
    // log is dropped, never put back by a later start.
    start_afresh();
    ASSERT_TRUE(make_db(db_path(), "restored", 17));
    write_file(with_suffix(wal_path(), ".pre-restore"), "old wal");
    write_file(with_suffix(shm_path(), ".pre-restore"), "old shm");
    EXPECT_EQ(take_over_restore_staging(m_dir.path()).value().outcome, TakeoverOutcome::NoStaging);
    EXPECT_TRUE(no_aside_files());
    EXPECT_FALSE(fs::exists(wal_path()));
    EXPECT_EQ(origin_of(db_path()), "restored");
}

// Keeps every name in a folder where it is (the folder is append-only) while
// it lives, also for a user whom permissions do not stop.
class AppendOnlyFolder {
public:
    explicit AppendOnlyFolder(fs::path const& dir) : m_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd < 0 || ::ioctl(m_fd, FS_IOC_GETFLAGS, &m_flags) != 0) return;
        int append_only = m_flags | FS_APPEND_FL;
        m_set = ::ioctl(m_fd, FS_IOC_SETFLAGS, &append_only) == 0;
    }
    ~AppendOnlyFolder()
    {
        if (m_set) ::ioctl(m_fd, FS_IOC_SETFLAGS, &m_flags);
        if (m_fd >= 0) ::close(m_fd);
    }
    AppendOnlyFolder(AppendOnlyFolder const&) = delete;
    AppendOnlyFolder& operator=(AppendOnlyFolder const&) = delete;
    // Whether the file system and the user's rights let the folder be made append-only.
    bool set() const { return m_set; }

private:
    int m_fd;
    int m_flags = 0;
    bool m_set = false;
};

// A set-aside log that cannot go back keeps "app.db" closed: the start fails,
// naming the file to look at, and leaves every file as it found it, for the
// next start to try again.
TEST_F(TakeoverTest, ALogThatCannotGoBackStopsTheStartAndNamesTheFile)
{
    auto const aside = with_suffix(wal_path(), ".pre-restore");
    struct Case {
        std::string name;
        bool log_in_the_way;  // or else the folder refuses the rename
        std::string why;
    } const cases[] = {
        {"its name taken", true, "app.db-wal: File exists (os error 17)"},
        {"the rename refused", false, "app.db-wal.pre-restore -> app.db-wal: Operation not permitted (os error 1)"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(aside, "set-aside wal");
        write_file(staging_path(), "not a database");
        std::optional<AppendOnlyFolder> frozen;
        if (!c.log_in_the_way) {
            ASSERT_TRUE(fs::remove(wal_path()));
            if (!frozen.emplace(m_dir.path()).set())
                GTEST_SKIP() << "this file system or user cannot make a folder append-only";
        }

        testing::internal::CaptureStderr();
        auto const takeover = take_over_restore_staging(m_dir.path());
        std::string logged = testing::internal::GetCapturedStderr();
        frozen.reset();

        ASSERT_FALSE(takeover);
        EXPECT_EQ(takeover.error().text(),
                  fmt::format("上次接管恢复时移开的数据库日志无法放回（{}）；为免丢失数据，本次启动不打开数据库。"
                              "请排除问题后重启应用。",
                              c.why));
        EXPECT_NE(logged.find(fmt::format("[orvanta_lib][ERROR] 恢复接管时移开的数据库日志无法放回: {}", c.why)),
                  std::string::npos)
            << logged;
        EXPECT_EQ(read_file(staging_path()), "not a database");
        EXPECT_EQ(read_file(aside), "set-aside wal");
        if (c.log_in_the_way) EXPECT_EQ(read_file(wal_path()), "old wal");
        else EXPECT_FALSE(fs::exists(wal_path()));
        EXPECT_EQ(read_file(db_path()), m_db_bytes);
    }
}

TEST(CheckDbFileTest, ReportsSoundAndBrokenFiles)
{
    test::TempDir dir;
    ASSERT_TRUE(make_db(dir.path() / "good.db", "good", 17));
    EXPECT_EQ(check_db_file(dir.path() / "good.db"), "ok");

    ASSERT_TRUE(make_inconsistent_db(dir.path() / "bad.db"));
    auto bad = check_db_file(dir.path() / "bad.db");
    ASSERT_TRUE(bad);
    EXPECT_NE(*bad, "ok");

    write_file(dir.path() / "text.db", "just some text that is not a database file");
    auto text = check_db_file(dir.path() / "text.db");
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().kind(), ErrorKind::Custom);
}

}  // namespace
}  // namespace orvanta
