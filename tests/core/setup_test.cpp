#include "setup.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "database/schema.hpp"
#include "paths.hpp"
#include "services/backup/writer.hpp"
#include "support/files.hpp"
#include "support/origin_db.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "util/file_io.hpp"
#include "util/random.hpp"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

using test::make_db;
using test::read_file;
using test::write_file;

int64_t pragma(db::Connection& connection, std::string const& name)
{
    auto value = db::query_one<int64_t>(connection, "PRAGMA " + name, {}, db::read_integer0);
    EXPECT_TRUE(value) << name;
    return value.value_or(-1);
}

TEST(SetupTest, FreshDirectoryEndsMigratedWithVault)
{
    test::TempDir dir;
    auto data_dir = dir.path() / "nested" / "com.halvorn.orvanta";
    auto state = setup_core(data_dir);
    ASSERT_TRUE(state) << state.error().debug();
    EXPECT_EQ((*state)->data_dir, data_dir);
    EXPECT_TRUE(fs::is_regular_file(data_dir / "app.db"));
    EXPECT_EQ(fs::file_size(data_dir / ".vault_key"), 32u);
    {
        auto connection = lock_db((*state)->db);
        ASSERT_TRUE(connection);
        EXPECT_EQ(pragma(**connection, "user_version"), schema::SCHEMA_VERSION);
        EXPECT_EQ(pragma(**connection, "busy_timeout"), 5000);
        EXPECT_EQ(pragma(**connection, "foreign_keys"), 1);
        auto mode = db::query_one<std::string>(**connection, "PRAGMA journal_mode", {}, db::read_text0);
        EXPECT_EQ(mode, "wal");
    }
    auto sealed = (*state)->vault.encrypt("secret");
    state->reset();

    // A second start reuses the database and the key.
    auto again = setup_core(data_dir);
    ASSERT_TRUE(again) << again.error().debug();
    EXPECT_EQ((*again)->vault.decrypt(*sealed), "secret");
}

TEST(SetupTest, RestoredDatabaseIsOpened)
{
    test::TempDir dir;
    ASSERT_TRUE(setup_core(dir.path()));
    ASSERT_TRUE(make_db(dir.path() / "restore-staging.db", "restored", schema::SCHEMA_VERSION));
    auto state = setup_core(dir.path());
    ASSERT_TRUE(state) << state.error().debug();
    EXPECT_FALSE(fs::exists(dir.path() / "restore-staging.db"));
    auto connection = lock_db((*state)->db);
    ASSERT_TRUE(connection);
    EXPECT_EQ(db::query_one<std::string>(**connection, "SELECT name FROM origin", {}, db::read_text0), "restored");
}

TEST(SetupTest, StopsOnUncreatableDirectoryOrUnreadableKey)
{
    test::TempDir dir;
    write_file(dir.path() / "file", "x");
    auto blocked = setup_core(dir.path() / "file" / "data");
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().kind(), ErrorKind::Io);
    EXPECT_EQ(blocked.error().display(), "IO 错误: Not a directory (os error 20)");

    fs::create_directory(dir.path() / "data");
    fs::create_directory(dir.path() / "data" / ".vault_key");
    auto unreadable = setup_core(dir.path() / "data");
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().kind(), ErrorKind::Io);
}

mode_t mode_of(fs::path const& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

TEST(SetupTest, StartUpLeavesTheDataDirectoryOwnerOnly)
{
    test::TempDir dir;
    auto data = dir.path() / "data";
    auto outside = dir.path() / "outside.txt";
    ::umask(022);
    ASSERT_TRUE(setup_core(data));
    // An existing directory as an older version or a wider umask left it.
    for (auto folder : {"backups", "exports", "logs", "prefs"}) fs::create_directory(data / folder);
    for (auto file : {"backups/b.ovbak", "exports/e.csv", "logs/orvanta.log", "prefs/ui.json", ".vault_key.bad"})
        write_file(data / file, "x");
    write_file(outside, "x");
    fs::create_symlink(outside, data / "prefs" / "link");
    for (auto const& entry : fs::recursive_directory_iterator(data))
        if (!entry.is_symlink()) ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    ::chmod(data.c_str(), 0755);
    ::chmod(outside.c_str(), 0644);

    ASSERT_TRUE(setup_core(data));
    EXPECT_EQ(mode_of(data), 0700u);
    size_t checked = 0;
    for (auto const& entry : fs::recursive_directory_iterator(data)) {
        if (entry.is_symlink()) continue;
        EXPECT_EQ(mode_of(entry.path()), entry.is_directory() ? 0700u : 0600u) << entry.path();
        ++checked;
    }
    EXPECT_GE(checked, 11u);
    EXPECT_EQ(mode_of(outside), 0644u) << "a link is not followed";
}

TEST(SetupTest, NewFilesAreOwnerOnly)
{
    test::TempDir dir;
    auto data = dir.path() / "fresh";
    ::umask(022);
    {
        auto state = setup_core(data);
        ASSERT_TRUE(state);
        EXPECT_EQ(mode_of(data), 0700u);
        for (auto file : {"app.db", "app.db-wal", "app.db-shm", ".vault_key"}) {
            ASSERT_TRUE(fs::exists(data / file)) << file;
            EXPECT_EQ(mode_of(data / file), 0600u) << file;
        }
    }
    // write_file makes even a file that was there owner-only.
    write_file(data / "old.csv", "x");
    ::chmod((data / "old.csv").c_str(), 0644);
    ASSERT_TRUE(orvanta::write_file(data / "old.csv", "y"));
    ASSERT_TRUE(orvanta::write_file(data / "new.csv", "y"));
    EXPECT_EQ(mode_of(data / "old.csv"), 0600u);
    EXPECT_EQ(mode_of(data / "new.csv"), 0600u);

    // Everything else the running program creates (backup folders, logs) goes by the mask.
    restrict_new_file_modes();
    fs::create_directories(dir.path() / "chosen" / "backups");
    write_file(dir.path() / "chosen" / "backups" / "x", "x");
    EXPECT_EQ(mode_of(dir.path() / "chosen"), 0700u);
    EXPECT_EQ(mode_of(dir.path() / "chosen" / "backups"), 0700u);
    EXPECT_EQ(mode_of(dir.path() / "chosen" / "backups" / "x"), 0600u);
    ::umask(022);
}

TEST(PathsTest, DataDirectoryFollowsXdgThenHome)
{
    test::ScopedEnv env;
    env.set("XDG_DATA_HOME", "/srv/xdg");
    env.set("HOME", "/home/someone");
    EXPECT_EQ(resolve_data_dir(), fs::path("/srv/xdg/com.halvorn.orvanta"));
    EXPECT_EQ(app_data_dir(), fs::path("/srv/xdg/com.halvorn.orvanta"));
    for (std::optional<std::string> const& xdg :
         {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional<std::string>{"relative/dir"}}) {
        env.set("XDG_DATA_HOME", xdg);
        EXPECT_EQ(resolve_data_dir(), fs::path("/home/someone/.local/share/com.halvorn.orvanta"));
    }
}

// One instance per data folder: the default folder keeps the identifier as
// its bus name, however it is written; every other folder gets a name of
// its own, the same for the same folder.
TEST(DataDirTest, EachDataFolderHasItsOwnBusName)
{
    test::TempDir home;
    fs::create_directories(home.path() / ".local/share");
    fs::create_directory_symlink(home.path() / ".local/share", home.path() / "share-link");
    test::ScopedEnv env;
    env.set("HOME", home.path().string());
    auto const share = home.path() / ".local/share";
    for (auto const& folder : {share / "com.halvorn.orvanta", fs::path(share.string() + "/./com.halvorn.orvanta/"),
                               home.path() / "share-link/com.halvorn.orvanta"})
        EXPECT_EQ(instance_bus_name(folder), "com.halvorn.orvanta") << folder;

    // A bus name element: letters, digits and '_', not starting with a digit.
    std::regex const element("[A-Za-z_][A-Za-z0-9_]*");
    std::set<std::string> names;
    for (auto const& folder : {home.path() / "other/com.halvorn.orvanta", home.path() / "other2/com.halvorn.orvanta",
                               fs::path("/srv/xdg/com.halvorn.orvanta"), share / "com.halvorn.orvanta.bak",
                               fs::path("/srv/数据 目录/com.halvorn.orvanta")}) {
        auto name = instance_bus_name(folder);
        EXPECT_TRUE(name.starts_with("com.halvorn.orvanta.")) << name;
        EXPECT_TRUE(std::regex_match(name.substr(std::string_view("com.halvorn.orvanta.").size()), element)) << name;
        EXPECT_LE(name.size(), 255u);
        EXPECT_EQ(instance_bus_name(folder), name);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 5u);
}

// Runs `body` in a child process and answers its exit status.
template <typename Body>
int in_child(Body body)
{
    pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the database's entries of the data folder, and every entry of
// `disk`, hold: a file its bytes, a link where it points, a folder nothing.
// The logs' indexes are left out: what they hold is SQLite's to rebuild.
std::map<fs::path, std::string> database_files(fs::path const& data, fs::path const& disk)
{
    std::map<fs::path, std::string> found;
    for (auto const& folder : {data, disk})
        for (auto const& entry : fs::directory_iterator(folder)) {
            auto const& path = entry.path();
            if (path.string().ends_with("-shm")) continue;
            if (folder == data && !path.filename().string().starts_with("app.db")) continue;
            found[path] = entry.is_symlink()     ? "-> " + fs::read_symlink(path).string()
                          : entry.is_directory() ? "folder"
                                                 : "file " + read_file(path);
        }
    return found;
}

// A damaged, emptied or missing app.db stops the start; the writes that only
// the log holds must outlive that start, so that putting the sound file back
// brings them all back. The dialog says how to keep the log. Where app.db is
// a link, SQLite opens, and keeps the log beside, the file it points to: a log
// left beside the link, and a path SQLite cannot follow, stop the start too.
TEST(SetupTest, AStartStoppedByADamagedOrMissingDatabaseLeavesItAndItsLogAsTheyWere)
{
    constexpr int WRITES = 20;
    constexpr size_t PAGE = 4096;
    auto const randomised = [](std::string bytes, size_t from) {
        auto noise = random_bytes(bytes.size() - from);
        std::copy(noise.begin(), noise.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from));
        return bytes;
    };
    std::string const keep_together =
        "app.db-wal 中保存着最新写入的数据，它和 app.db 属于同一个数据库：请让这些文件留在一起；"
        "如需移动，请把 app.db、app.db-wal 和 app.db-shm 三个文件一起移动。";
    // What the dialog says of a log whose file is gone, named as in the data
    // folder or, through a link, by the paths of the file it points to.
    auto const put_back = [](std::string const& file, std::string const& state, std::string const& log,
                             std::string const& index, std::string const& name, std::string const& place) {
        return fmt::format(
            "数据库文件 {0} {1}，而它的日志 {2} 中保存着最新写入的数据。\n\n"
            "这个日志只属于写入它的那一个数据库文件：请把原来的 {3} 放回{4}后再启动，换成别的文件都不行。\n\n"
            "如果只有较早的副本或备份，不要把它放到这个日志旁边，否则数据库会损坏：请先把 {2} 和 {5} "
            "移出{4}（日志中的写入随之丢失），再放回副本，或者启动后在“设置 → 数据与同步”中恢复备份。"
            "要从空数据库重新开始，也请先移出这两个文件。",
            file, state, log, name, place, index);
    };
    auto const in_folder = [&](std::string const& state) {
        return put_back("app.db", state, "app.db-wal", "app.db-shm", "app.db", "数据目录");
    };
    auto const not_a_file =
        in_folder("不是普通文件") +
        "\n\n无论放回原来的文件、放回副本还是从空数据库重新开始，都请先把不是普通文件的 app.db 移出数据目录。";
    auto const rewrite = [](std::function<std::string(std::string const& sound, fs::path const& backup)> bytes) {
        return [bytes](fs::path const& file, std::string const& sound, fs::path const& backup) {
            write_file(file, bytes(sound, backup));
        };
    };
    auto const remove = [](fs::path const& file, auto const&, auto const&) { fs::remove(file); };
    struct Damage {
        char const* name;
        int links;  // how many links lead from app.db to the file the writes went to
        std::function<void(fs::path const& file, std::string const& sound, fs::path const& backup)> damage;
        std::string dialog;  // how the dialog's text begins, or ends before the folder
        std::string said;    // how the start's error begins, where it is not SQLite's own
        // Puts the files right; by default the sound file goes back in its place.
        std::function<void(fs::path const& file, std::string const& sound)> repair = {};
    };
    auto const linked_dialog = [&](fs::path const& disk, std::string const& state) {
        auto const real = (disk / "real.db").string();
        return put_back(fmt::format("app.db（链接到 {}）", real), state, real + "-wal", real + "-shm", "real.db",
                        " " + disk.string() + " 文件夹");
    };
    test::TempDir dir;
    auto const data = dir.path() / "data";
    auto const disk = dir.path() / "disk";
    // The seller moved app.db to another disk and left a link in its place,
    // but its log, and the index, beside the link.
    auto const moved = [&](bool and_gone) {
        return [&, and_gone](fs::path const& file, auto const&, auto const&) {
            fs::rename(file, disk / "real.db");
            fs::create_symlink(disk / "real.db", file);
            if (and_gone) fs::remove(disk / "real.db");
        };
    };
    auto const logs_moved_beside_the_file = [&](fs::path const&, std::string const& sound) {
        write_file(disk / "real.db", sound);
        fs::rename(data / "app.db-wal", disk / "real.db-wal");
        fs::rename(data / "app.db-shm", disk / "real.db-shm");
    };
    auto const beside_the_link = [&](bool gone) {
        auto const real = (disk / "real.db").string();
        return fmt::format(
            "数据库文件 app.db 是一个链接，指向 {0}，而链接旁边的日志 app.db-wal 中保存着最新写入的数据。"
            "数据库只读取 {0} 旁边的日志：这样启动，这些写入就会丢失。\n\n"
            "{1}把 app.db-wal 和 app.db-shm 移到 {2} 文件夹，放在 real.db 旁边，"
            "并分别改名为 real.db-wal 和 real.db-shm，再启动。",
            real, gone ? real + " 不存在：请先把原来的数据库文件放回那里。然后" : "请", disk.string());
    };
    auto const beside_the_link_said = [&](bool gone) {
        return fmt::format("app.db (a link to {}{}) has a log beside the link that holds writes: {}",
                           (disk / "real.db").string(), gone ? ", which is missing" : "",
                           (data / "app.db-wal").string());
    };
    // A link more than SQLite follows before data/app.db: its chain then
    // stops at the link next to the file.
    auto const one_link_more = [&](fs::path const&, auto const&, auto const&) {
        fs::create_symlink("l200", disk / "l201");
        fs::remove(data / "app.db");
        fs::create_symlink(disk / "l201", data / "app.db");
    };
    auto const back_to_as_many_as_followed = [&](fs::path const&, auto const&) {
        fs::remove(data / "app.db");
        fs::create_symlink(disk / "l200", data / "app.db");
    };
    auto const linked_said = [&](char const* state) {
        auto const real = (disk / "real.db").string();
        return fmt::format("app.db (a link to {}) is {}, but its log {}-wal holds writes", real, state, real);
    };
    std::vector<Damage> const damages = {
        {"random bytes", 0, rewrite([&](auto const& sound, auto const&) { return randomised(sound, 0); }),
         keep_together, ""},
        {"header zeroed", 0,
         rewrite([](auto const& sound, auto const&) { return std::string(100, '\0') + sound.substr(100); }),
         keep_together, ""},
        {"a sealed backup copied over", 0, rewrite([](auto const&, auto const& backup) { return read_file(backup); }),
         keep_together, ""},
        {"every page after the first random", 0,
         rewrite([&](auto const& sound, auto const&) { return randomised(sound, PAGE); }), keep_together, ""},
        {"emptied", 0, rewrite([](auto const&, auto const&) { return std::string(); }), in_folder("为空"),
         "app.db is empty, but its log app.db-wal holds writes"},
        // SQLite's Unix layer takes a file of one byte for an empty one.
        {"cut to one byte", 0, rewrite([](auto const& sound, auto const&) { return sound.substr(0, 1); }),
         in_folder("为空"), "app.db is empty, but its log app.db-wal holds writes"},
        {"missing", 0, remove, in_folder("不存在"), "app.db is missing, but its log app.db-wal holds writes"},
        {"a folder in its place", 0,
         [&](fs::path const& file, auto const&, auto const&) {
             fs::remove(file);
             fs::create_directory(file);
         },
         not_a_file, "app.db is not a regular file, but its log app.db-wal holds writes"},
        {"the file a link points to emptied", 1, rewrite([](auto const&, auto const&) { return std::string(); }),
         linked_dialog(disk, "为空"), linked_said("empty")},
        {"the file a link points to gone", 1, remove, linked_dialog(disk, "不存在"), linked_said("missing")},
        {"the file at the end of 150 links emptied", 150,
         rewrite([](auto const&, auto const&) { return std::string(); }), linked_dialog(disk, "为空"),
         linked_said("empty")},
        {"the file at the end of 201 links emptied", 201,
         rewrite([](auto const&, auto const&) { return std::string(); }), linked_dialog(disk, "为空"),
         linked_said("empty")},
        {"a link more than SQLite follows", 201, one_link_more,
         fmt::format("找不到数据库文件 app.db：它的路径在 {} 处走不通（符号链接太多，或者链接首尾相连）。"
                     "数据库文件和它的日志都保持原样。\n\n"
                     "请检查这条路径上的符号链接和文件夹权限，让它指向数据库文件，再启动。",
                     (disk / "l1").string()),
         fmt::format("app.db cannot be followed to its file: {}: Too many levels of symbolic links",
                     (disk / "l1").string()),
         back_to_as_many_as_followed},
        {"its log left beside a link to it", 0, moved(false), beside_the_link(false), beside_the_link_said(false),
         logs_moved_beside_the_file},
        {"its log left beside a link to where it was", 0, moved(true), beside_the_link(true),
         beside_the_link_said(true), logs_moved_beside_the_file},
    };
    for (auto const& damage : damages) {
        SCOPED_TRACE(damage.name);
        auto const backup = data / "backups" / "b.ovbak";
        release_data_dirs();
        fs::remove_all(data);
        fs::remove_all(disk);
        fs::create_directories(data);
        fs::create_directories(disk);
        auto const file = damage.links > 0 ? disk / "real.db" : data / "app.db";
        if (damage.links > 0) {
            // data/app.db, then disk/l<links-1> ... disk/l1, to disk/real.db
            auto target = file;
            for (int i = 1; i < damage.links; ++i) {
                fs::create_symlink(target.filename(), disk / fmt::format("l{}", i));
                target = disk / fmt::format("l{}", i);
            }
            fs::create_symlink(target, data / "app.db");
        }
        auto const log = with_suffix(file, "-wal");
        // The writing program is killed: the schema is in the file, the writes only in its log.
        int written = in_child([&] {
            auto state = setup_core(data);
            if (!state) return 1;
            if (!write_backup((*state)->db, (*state)->vault, data, backup.parent_path(), "b")) return 2;
            auto connection = lock_db((*state)->db);
            if (!connection || !db::execute_batch(**connection, "PRAGMA wal_checkpoint(TRUNCATE)")) return 3;
            for (int i = 0; i < WRITES; ++i)
                if (!db::execute(**connection, "INSERT INTO app_config(key, value) VALUES (?1, 'kept')",
                                 {fmt::format("write-{}", i)}))
                    return 4;
            ::_exit(0);  // killed: nothing is closed
        });
        ASSERT_EQ(written, 0);
        for (auto const& made : {file, log, with_suffix(file, "-shm")}) ASSERT_TRUE(fs::exists(made)) << made;
        ASSERT_GT(fs::file_size(log), 0u);

        auto const sound = read_file(file);
        damage.damage(file, sound, backup);
        // What the index holds is SQLite's to rebuild; the database, its
        // logs and every link must stay.
        auto const before = database_files(data, disk);

        auto stopped = setup_core(data);
        if (stopped) {
            ADD_FAILURE() << "the damaged file opened";  // the next rows still run
            continue;
        }
        EXPECT_EQ(stopped.error().kind(), ErrorKind::Database) << stopped.error().debug();
        if (!damage.said.empty()) {
            EXPECT_EQ(stopped.error().text(), damage.said);
        }
        auto const after = database_files(data, disk);
        for (auto const& [path, held] : before)
            EXPECT_TRUE(after.contains(path) && after.at(path) == held) << path << " changed";
        for (auto const& [path, held] : after) EXPECT_TRUE(before.contains(path)) << path << " was made";
        auto const dialog = setup_failure_text(stopped.error(), data);
        auto const folder = "\n\n数据目录：" + data.string();
        EXPECT_TRUE(dialog.starts_with(damage.dialog + folder) ||
                    (dialog.starts_with("数据库文件 app.db 无法使用：") && dialog.ends_with(damage.dialog + folder)))
            << dialog;

        if (damage.repair) {
            damage.repair(file, sound);
        } else {
            fs::remove_all(file);
            write_file(file, sound);
        }
        auto state = setup_core(data);
        ASSERT_TRUE(state) << state.error().debug();
        auto connection = lock_db((*state)->db);
        ASSERT_TRUE(connection);
        EXPECT_EQ(db::query_one<int64_t>(**connection, "SELECT count(*) FROM app_config WHERE value = 'kept'", {},
                                         db::read_integer0),
                  WRITES);
    }
}

// With nothing in its log, a missing database is a new one.
TEST(SetupTest, AMissingDatabaseBesideALogWithoutWritesStartsAnew)
{
    struct Case {
        char const* name;
        std::optional<std::string> log;
    };
    for (auto const& [name, log] : std::vector<Case>{
             {"a first run", std::nullopt},
             {"an empty log", std::string()},
             {"a log of its header only", std::string("\x37\x7f\x06\x82\x00\x2d\xe2\x18", 8) + std::string(24, '\0')},
         }) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        fs::create_directory(dir.path() / "data");
        if (log) write_file(dir.path() / "data" / "app.db-wal", *log);
        auto state = setup_core(dir.path() / "data");
        ASSERT_TRUE(state) << state.error().debug();
        auto connection = lock_db((*state)->db);
        ASSERT_TRUE(connection);
        EXPECT_EQ(pragma(**connection, "user_version"), schema::SCHEMA_VERSION);
    }
}

// Another program keeps the database open and writes while starts stop one
// after another on it (the database is newer than the program, so each stops
// right after opening it): they take nothing from under it.
TEST(SetupTest, StartsThatStopLeaveAnotherProgramOnTheDatabaseAlone)
{
    constexpr int STARTS = 12;
    test::TempDir dir;
    auto const data = dir.path() / "data";
    auto const db_path = data / "app.db";
    int const newer = in_child([&] {
        auto state = setup_core(data);
        if (!state) return 1;
        auto connection = lock_db((*state)->db);
        auto const version = fmt::format("PRAGMA user_version = {}", schema::SCHEMA_VERSION + 1);
        return connection && db::execute_batch(**connection, version) ? 0 : 2;
    });
    ASSERT_EQ(newer, 0);

    // The writer says when its first row is in and, once `stop` closes, how many it committed.
    int said[2];
    int stop[2];
    ASSERT_EQ(::pipe(said), 0);
    ASSERT_EQ(::pipe(stop), 0);
    pid_t writer = ::fork();
    if (writer == 0) {
        ::close(said[0]);
        ::close(stop[1]);
        auto connection = db::open(db_path);
        if (!connection || !db::execute_batch(**connection, "PRAGMA busy_timeout = 5000")) ::_exit(10);
        int64_t commits = 0;
        for (pollfd stopped{stop[0], POLLIN, 0}; ::poll(&stopped, 1, 0) == 0;) {
            if (!db::execute(**connection, "INSERT INTO app_config(key, value) VALUES (?1, 'writer')",
                             {fmt::format("row-{}", commits)}))
                ::_exit(11);
            if (++commits == 1 && ::write(said[1], "r", 1) != 1) ::_exit(12);
        }
        auto const count = std::to_string(commits);
        ::_exit(::write(said[1], count.data(), count.size()) == static_cast<ssize_t>(count.size()) ? 0 : 13);
    }
    ::close(said[1]);
    ::close(stop[0]);
    char first = 0;
    ASSERT_EQ(::read(said[0], &first, 1), 1);

    for (int i = 0; i < STARTS; ++i) {
        auto stopped = setup_core(data);
        ASSERT_FALSE(stopped);
        EXPECT_EQ(stopped.error().kind(), ErrorKind::Custom) << stopped.error().debug();
    }
    ::close(stop[1]);
    std::string count;
    for (char c = 0; ::read(said[0], &c, 1) == 1;) count += c;
    ::close(said[0]);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the writer died of signal " << WTERMSIG(status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << "a commit of the writer failed";

    auto connection = db::open(db_path);
    ASSERT_TRUE(connection);
    auto const rows = db::query_one<int64_t>(**connection, "SELECT count(*) FROM app_config WHERE value = 'writer'", {},
                                             db::read_integer0);
    ASSERT_TRUE(rows);
    EXPECT_EQ(std::to_string(*rows), count) << "committed rows are missing";
    EXPECT_EQ(db::query_one<std::string>(**connection, "PRAGMA integrity_check", {}, db::read_text0), "ok");
}

// Another program's transaction holds the database while a start opens it
// (a script or a database browser that opens a connection for each one): the
// start waits for it. One that waits in vain says the database is in use,
// not that the file is unusable, and nothing of either is lost.
TEST(SetupTest, AStartWaitsForAnotherProgramsLockAndSaysWhenItWaitedInVain)
{
    using namespace std::chrono_literals;
    struct Case {
        char const* name;
        std::chrono::milliseconds held;
        bool opens;
    };
    for (auto const& [name, held, opens] : {
             Case{"for a second", 1000ms, true},
             Case{"past the wait", db::BUSY_TIMEOUT + 2000ms, false},
         }) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        auto const data = dir.path() / "data";
        ASSERT_EQ(in_child([&] { return setup_core(data) ? 0 : 1; }), 0);

        int held_now[2];
        ASSERT_EQ(::pipe(held_now), 0);
        pid_t other = ::fork();
        if (other == 0) {
            auto connection = db::open(data / DB_FILE_NAME);
            if (!connection ||
                !db::execute_batch(**connection, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                                 "INSERT INTO app_config(key, value) VALUES ('other', 'kept')") ||
                ::write(held_now[1], "h", 1) != 1)
                ::_exit(1);
            std::this_thread::sleep_for(held);
            ::_exit(db::execute_batch(**connection, "COMMIT") ? 0 : 2);
        }
        ::close(held_now[1]);
        char said = 0;
        ASSERT_EQ(::read(held_now[0], &said, 1), 1);
        ::close(held_now[0]);

        auto start = setup_core(data);
        int status = 0;
        ::waitpid(other, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program's commit failed";
        if (opens) {
            ASSERT_TRUE(start) << start.error().debug();
            auto connection = lock_db((*start)->db);
            ASSERT_TRUE(connection);
            EXPECT_TRUE(db::execute(**connection, "INSERT INTO app_config(key, value) VALUES ('start', 'kept')"));
        } else {
            ASSERT_FALSE(start);
            EXPECT_TRUE(start.error().in_use()) << start.error().debug();
            auto const dialog = setup_failure_text(start.error(), data);
            EXPECT_TRUE(dialog.starts_with("数据库文件 app.db 正被另一个程序使用，等待 5 秒后仍未释放：数据库错误: "
                                           "database is locked\n\n请先关闭正在使用它的程序"))
                << dialog;
            start = setup_core(data);
            ASSERT_TRUE(start) << start.error().debug();
        }
        auto connection = lock_db((*start)->db);
        ASSERT_TRUE(connection);
        EXPECT_EQ(db::query_one<int64_t>(**connection, "SELECT count(*) FROM app_config WHERE value = 'kept'", {},
                                         db::read_integer0),
                  opens ? 2 : 1);
    }
}

TEST(DataDirLockTest, SecondProcessNeverTakesOverTheHeldFolder)
{
    test::TempDir dir;
    auto state = setup_core(dir.path());
    ASSERT_TRUE(state) << state.error().debug();
    ASSERT_TRUE(make_db(dir.path() / "restore-staging.db", "restored", schema::SCHEMA_VERSION));
    auto const db_before = std::hash<std::string>{}(read_file(dir.path() / "app.db"));

    int status = in_child([&] {
        auto second = setup_core(dir.path());
        if (second) return 1;
        auto expected = fmt::format("数据目录 {} 正被另一个 Orvanta 进程使用，本次启动退出", dir.path().string());
        return second.error().kind() == ErrorKind::Custom && second.error().text() == expected ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(dir.path() / "restore-staging.db")) << "the staged restore is left for its owner";
    EXPECT_EQ(std::hash<std::string>{}(read_file(dir.path() / "app.db")), db_before) << "app.db is untouched";
    EXPECT_TRUE(lock_db((*state)->db)) << "the first process keeps working";
    // Taking it again in the owning process succeeds.
    EXPECT_TRUE(lock_data_dir(dir.path()));
}

// A start that stopped and waits for its dialog to be closed lets go of the
// folder, so that a start after the seller cleared the cause can open it.
TEST(DataDirLockTest, AFolderLetGoOfIsFreeForAnotherProcess)
{
    test::TempDir dir;
    ASSERT_TRUE(lock_data_dir(dir.path()));
    auto const other_start = [&] { return in_child([&] { return lock_data_dir(dir.path()) ? 0 : 1; }); };
    EXPECT_EQ(other_start(), 1);
    release_data_dirs();
    EXPECT_EQ(other_start(), 0);
}

TEST(SetupTest, AStoppedStartSaysWhyWithTheFileAndTheFolderItConcerns)
{
    fs::path const data = "/home/seller/.local/share/com.halvorn.orvanta";
    struct Case {
        AppError error;
        std::optional<fs::path> data_dir;
        std::string text;
    };
    for (auto const& [error, data_dir, text] : std::vector<Case>{
             {AppError::database("file is not a database"), data,
              "数据库文件 app.db 无法使用：数据库错误: file is not a database\n\n数据目录：" + data.string()},
             {AppError::from_errno(EACCES), data,
              "IO 错误: Permission denied (os error 13)\n\n数据目录：" + data.string()},
             {AppError::custom("数据库版本(99)高于应用支持的版本(30), 请升级应用"), std::nullopt,
              "数据库版本(99)高于应用支持的版本(30), 请升级应用"},
         })
        EXPECT_EQ(setup_failure_text(error, data_dir), text);
}

TEST(DataDirLockTest, LockEndsWithItsProcess)
{
    test::TempDir dir;
    EXPECT_EQ(in_child([&] { return lock_data_dir(dir.path()) ? 0 : 1; }), 0);
    EXPECT_EQ(fs::status(dir.path() / ".instance.lock").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    auto state = setup_core(dir.path());
    ASSERT_TRUE(state) << state.error().debug();
    EXPECT_TRUE(lock_data_dir(dir.path() / "missing").error().text().starts_with("No such file or directory"));
}

}  // namespace
}  // namespace orvanta
