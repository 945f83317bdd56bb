#include "database/files_as_found.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "util/file_io.hpp"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

bool reads(db::Connection& connection)
{
    return db::query_one<int64_t>(connection, "SELECT count(*) FROM t", {}, db::read_integer0).has_value();
}

// Another connection on the database for as long as it lives: one of this
// process, or one of a child process that ends with it.
class OtherUser {
public:
    enum class Where { Nowhere, ThisProcess, AnotherProcess, AnotherProcessThatWrites };

    OtherUser(Where where, fs::path const& db_path) : m_ready(where == Where::Nowhere)
    {
        if (where == Where::ThisProcess) {
            auto connection = db::open(db_path);
            if (connection && reads(**connection)) m_connection = std::move(*connection);
            m_ready = m_connection != nullptr;
        }
        if (where != Where::AnotherProcess && where != Where::AnotherProcessThatWrites) return;
        bool const writes = where == Where::AnotherProcessThatWrites;
        int ready[2];
        int until[2];
        if (::pipe(ready) != 0 || ::pipe(until) != 0) return;
        m_child = ::fork();
        if (m_child == 0) {
            auto connection = db::open(db_path);
            if (!connection || !reads(**connection) || ::write(ready[1], "r", 1) != 1) ::_exit(1);
            // Until the test closes its end; a writer then writes once and
            // closes its connection before it goes.
            char ignored = 0;
            ::close(until[1]);
            if (::read(until[0], &ignored, 1) != 0) ::_exit(2);
            if (writes && !db::execute(**connection, "INSERT INTO t VALUES (1)")) ::_exit(3);
            connection->reset();
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(until[0]);
        m_until = until[1];
        char said = 0;
        m_ready = ::read(ready[0], &said, 1) == 1;
        ::close(ready[0]);
    }
    ~OtherUser() { leave(); }

    // Ends the other connection; answers whether it ended well.
    bool leave()
    {
        m_connection.reset();
        if (m_child <= 0) return true;
        ::close(m_until);
        int status = 0;
        ::waitpid(m_child, &status, 0);
        m_child = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    OtherUser(OtherUser const&) = delete;
    OtherUser& operator=(OtherUser const&) = delete;

    bool ready() const { return m_ready; }

private:
    bool m_ready;
    std::unique_ptr<db::Connection> m_connection;
    pid_t m_child = -1;
    int m_until = -1;
};

// SQLite keeps the log beside the file it opens, which for a link is the
// file the link points to: follow_path must name the file SQLite itself
// opened, through every kind of link, and give up where SQLite refuses.
TEST(FilesAsFoundTest, ThePathFollowedIsTheFileSQLiteOpens)
{
    struct Case {
        char const* name;
        std::function<fs::path(fs::path const& dir)> lay_out;  // answers the path the start names
        char const* opened;  // relative to the folder; null where SQLite opens nothing
    };
    auto const link = [](fs::path const& target, fs::path const& at) {
        fs::create_directories(at.parent_path());
        fs::create_symlink(target, at);
    };
    // data/app.db, then disk/l<n-1> ... disk/l1 to disk/real.db: `count` links.
    auto const chain = [&](int count) {
        return [&link, count](fs::path const& dir) {
            auto target = dir / "disk" / "real.db";
            for (int i = 1; i < count; ++i) {
                auto const at = dir / "disk" / fmt::format("l{}", i);
                link(target.filename(), at);
                target = at;
            }
            link(target, dir / "data" / "app.db");
            return dir / "data" / "app.db";
        };
    };
    for (auto const& [name, lay_out, opened] : std::vector<Case>{
             {"a plain file",
              [](auto const& dir) {
                  fs::create_directories(dir / "data");
                  return dir / "data" / "app.db";
              },
              "data/app.db"},
             {"a link to a file elsewhere",
              [&](auto const& dir) {
                  link(dir / "disk" / "real.db", dir / "data" / "app.db");
                  return dir / "data" / "app.db";
              },
              "disk/real.db"},
             {"a relative link",
              [&](auto const& dir) {
                  link("../disk/real.db", dir / "data" / "app.db");
                  return dir / "data" / "app.db";
              },
              "disk/real.db"},
             {"a link to a link",
              [&](auto const& dir) {
                  link(dir / "disk" / "real.db", dir / "middle" / "hop.db");
                  link("../middle/hop.db", dir / "data" / "app.db");
                  return dir / "data" / "app.db";
              },
              "disk/real.db"},
             {"a linked folder",
              [&](auto const& dir) {
                  fs::create_directories(dir / "disk");
                  link(dir / "disk", dir / "data");
                  return dir / "data" / "app.db";
              },
              "disk/app.db"},
             {"a link through a linked folder, back up and down",
              [&](auto const& dir) {
                  fs::create_directories(dir / "disk" / "deep");
                  link(dir / "disk" / "deep", dir / "data");
                  link("../real.db", dir / "disk" / "deep" / "app.db");
                  return dir / "data" / "app.db";
              },
              "disk/real.db"},
             {"as many links as SQLite follows", chain(201), "disk/real.db"},
             {"a link more", chain(202), nullptr},
             {"links in a circle",
              [&](auto const& dir) {
                  link("b.db", dir / "disk" / "a.db");
                  link("a.db", dir / "disk" / "b.db");
                  link(dir / "disk" / "a.db", dir / "data" / "app.db");
                  return dir / "data" / "app.db";
              },
              nullptr},
             {"a file where a folder should be",
              [&](auto const& dir) {
                  test::write_file(dir / "disk" / "file", "x");
                  link(dir / "disk" / "file" / "real.db", dir / "data" / "app.db");
                  return dir / "data" / "app.db";
              },
              nullptr},
         }) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        fs::create_directories(dir.path() / "disk");
        auto const named = lay_out(dir.path());
        auto const followed = db::follow_path(named);
        if (!opened) {
            EXPECT_FALSE(followed) << followed->file;
            EXPECT_FALSE(db::open(named)) << "SQLite opened a path that was not followed";
            continue;
        }
        ASSERT_TRUE(followed) << followed.error().at << ": " << followed.error().error;
        auto const expected = dir.path() / opened;
        EXPECT_EQ(followed->file, expected);
        auto connection = db::open(named);
        ASSERT_TRUE(connection) << connection.error().debug();
        ASSERT_TRUE(db::execute_batch(**connection, "PRAGMA journal_mode = WAL; CREATE TABLE t(n)"));
        EXPECT_TRUE(fs::is_regular_file(expected)) << "SQLite opened another file";
        EXPECT_TRUE(fs::exists(with_suffix(expected, "-wal"))) << "SQLite keeps its log elsewhere";
    }
}

// Only a log that SQLite would never read stops a start: one beside a link to
// the database, not one beside the file or one that is the file's own log
// under the link's name.
TEST(FilesAsFoundTest, ALogBesideALinkIsFoundOnlyWhereSQLiteWouldNotReadIt)
{
    std::string const frames(100, 'w');  // longer than a log's header
    struct Case {
        char const* name;
        std::function<void(fs::path const& data, fs::path const& disk)> lay_out;
        char const* link;  // the link the log lies beside, relative to the folder; null where nothing stops
    };
    for (auto const& [name, lay_out, link] : std::vector<Case>{
             {"the log beside the file",
              [&](auto const&, auto const&disk) { test::write_file(disk / "real.db-wal", frames); }, nullptr},
             {"the file's log linked under the link's name",
              [&](auto const&data, auto const&disk) {
                  test::write_file(disk / "real.db-wal", frames);
                  fs::create_symlink(disk / "real.db-wal", data / "app.db-wal");
              },
              nullptr},
             {"a log of its header only beside the link",
              [&](auto const&data, auto const&) { test::write_file(data / "app.db-wal", std::string(32, 'h')); },
              nullptr},
             {"a log with writes beside the link",
              [&](auto const&data, auto const&) { test::write_file(data / "app.db-wal", frames); }, "data/app.db"},
             {"a log with writes beside a link further on",
              [&](auto const&, auto const&disk) { test::write_file(disk / "hop.db-wal", frames); }, "disk/hop.db"},
         }) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        auto const data = dir.path() / "data";
        auto const disk = dir.path() / "disk";
        fs::create_directories(data);
        fs::create_directories(disk);
        test::write_file(disk / "real.db", "a database of more than one byte");
        fs::create_symlink("real.db", disk / "hop.db");
        fs::create_symlink(disk / "hop.db", data / "app.db");
        lay_out(data, disk);
        auto const unsafe = db::unsafe_to_open(data / "app.db");
        if (!link) {
            EXPECT_FALSE(unsafe);
            continue;
        }
        ASSERT_TRUE(unsafe);
        auto const* beside = std::get_if<db::LogBesideALink>(&*unsafe);
        ASSERT_TRUE(beside);
        EXPECT_EQ(beside->link, dir.path() / link);
        EXPECT_EQ(beside->named, beside->link == data / "app.db");
        EXPECT_EQ(beside->database, disk / "real.db");
    }
}

// A start that stopped made the log and its index when it opened a database
// that was closed cleanly. It takes the log away only when it made it, the
// log is empty and nobody else has the database open: another program may be
// writing into it, or have written into it and gone.
TEST(FilesAsFoundTest, FilesAStoppedStartMadeGoOnlyWhenNobodyElseUsesThem)
{
    using Where = OtherUser::Where;
    enum class Log { MadeByTheStart, EmptyBeforeTheStart };
    struct Case {
        char const* name;
        Where other;
        Log log;
        bool other_leaves_first;
        bool log_stays;
    };
    for (auto const& [name, other, log_was, leaves_first, log_stays] : std::vector<Case>{
             {"nobody else", Where::Nowhere, Log::MadeByTheStart, false, false},
             {"a connection of this process", Where::ThisProcess, Log::MadeByTheStart, false, true},
             {"a connection of another process", Where::AnotherProcess, Log::MadeByTheStart, false, true},
             {"another process wrote into it and left", Where::AnotherProcessThatWrites, Log::MadeByTheStart, true,
              true},
             {"an empty log that was there before", Where::Nowhere, Log::EmptyBeforeTheStart, false, true},
         }) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        auto const db_path = dir.path() / "app.db";
        auto const log = dir.path() / "app.db-wal";
        {
            auto made = db::open(db_path);
            ASSERT_TRUE(made);
            ASSERT_TRUE(db::execute_batch(**made, "PRAGMA journal_mode = WAL; CREATE TABLE t(n)"));
        }
        ASSERT_FALSE(fs::exists(log)) << "a clean close leaves no log";
        if (log_was == Log::EmptyBeforeTheStart) test::write_file(log, "");

        // The other program comes in after the start looked at the files.
        // (A child must open its connection before this process opens one:
        // SQLite's file locks do not survive a fork.)
        auto const found = db::FilesAsFound::note(db_path);
        ASSERT_TRUE(found.check_log_has_its_database());
        OtherUser user(other, db_path);
        ASSERT_TRUE(user.ready());
        auto ours = db::open(db_path);
        ASSERT_TRUE(ours);
        ASSERT_TRUE(reads(**ours));
        ASSERT_TRUE(fs::exists(log));
        if (leaves_first) {
            ASSERT_TRUE(user.leave());
        }
        found.close_leaving_them(std::move(*ours));
        EXPECT_EQ(fs::exists(log), log_stays);
        EXPECT_TRUE(fs::exists(db_path));
        if (leaves_first) {
            auto again = db::open(db_path);
            ASSERT_TRUE(again);
            EXPECT_EQ(db::query_one<int64_t>(**again, "SELECT count(*) FROM t", {}, db::read_integer0), 1)
                << "the other program's write is lost";
        }
    }
}

// Another program that opens the database, looks and goes, as often as it is
// told to; answers how many rows it saw. Started before this process opens a
// connection, for the reason above.
class Visitor {
public:
    explicit Visitor(fs::path const& db_path)
    {
        if (::pipe(m_go) != 0 || ::pipe(m_saw) != 0) return;
        m_child = ::fork();
        if (m_child != 0) {
            ::close(m_go[0]);
            ::close(m_saw[1]);
            return;
        }
        ::close(m_go[1]);
        ::close(m_saw[0]);
        for (char go = 0; ::read(m_go[0], &go, 1) == 1;) {
            auto connection = db::open(db_path);
            auto rows = connection
                            ? db::query_one<int64_t>(**connection, "SELECT count(*) FROM t", {}, db::read_integer0)
                            : Result<int64_t>(0);
            if (connection) connection->reset();
            auto const said = static_cast<char>(rows.value_or(-1));
            if (::write(m_saw[1], &said, 1) != 1) ::_exit(1);
        }
        ::_exit(0);
    }
    ~Visitor()
    {
        if (m_child <= 0) return;
        ::close(m_go[1]);
        ::close(m_saw[0]);
        ::waitpid(m_child, nullptr, 0);
    }
    Visitor(Visitor const&) = delete;
    Visitor& operator=(Visitor const&) = delete;

    int visit()
    {
        char said = -1;
        if (::write(m_go[1], "v", 1) != 1 || ::read(m_saw[0], &said, 1) != 1) return -1;
        return said;
    }

private:
    int m_go[2] = {-1, -1};
    int m_saw[2] = {-1, -1};
    pid_t m_child = -1;
};

// Closing any descriptor of a file drops every lock the process holds on it,
// SQLite's too. A connection of this process that has the database open must
// keep its locks through a stopped start's clean-up; without them another
// program that comes and goes takes itself for the last connection and
// deletes the log under it, and what it commits next is seen by nobody else.
TEST(FilesAsFoundTest, AConnectionOfThisProcessKeepsItsLocksThroughTheCleanUp)
{
    test::TempDir dir;
    auto const db_path = dir.path() / "app.db";
    Visitor visitor(db_path);
    {
        auto made = db::open(db_path);
        ASSERT_TRUE(made);
        ASSERT_TRUE(db::execute_batch(**made, "PRAGMA journal_mode = WAL; CREATE TABLE t(n)"));
    }
    auto const found = db::FilesAsFound::note(db_path);
    auto theirs = db::open(db_path);
    ASSERT_TRUE(theirs);
    ASSERT_TRUE(db::execute(**theirs, "INSERT INTO t VALUES (1)"));
    auto ours = db::open(db_path);
    ASSERT_TRUE(ours);
    ASSERT_TRUE(reads(**ours));
    found.close_leaving_them(std::move(*ours));

    EXPECT_EQ(visitor.visit(), 1);
    ASSERT_TRUE(db::execute(**theirs, "INSERT INTO t VALUES (2)"));
    EXPECT_EQ(visitor.visit(), 2) << "a committed row is lost to everyone else";
}

}  // namespace
}  // namespace orvanta
