#include "database/files_as_found.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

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
    enum class Where { Nowhere, ThisProcess, AnotherProcess };

    OtherUser(Where where, fs::path const& db_path) : m_ready(where == Where::Nowhere)
    {
        if (where == Where::ThisProcess) {
            auto connection = db::open(db_path);
            if (connection && reads(**connection)) m_connection = std::move(*connection);
            m_ready = m_connection != nullptr;
        }
        if (where != Where::AnotherProcess) return;
        int ready[2];
        int until[2];
        if (::pipe(ready) != 0 || ::pipe(until) != 0) return;
        m_child = ::fork();
        if (m_child == 0) {
            auto connection = db::open(db_path);
            if (!connection || !reads(**connection) || ::write(ready[1], "r", 1) != 1) ::_exit(1);
            // Until the test closes its end.
            char ignored = 0;
            ::close(until[1]);
            ::_exit(::read(until[0], &ignored, 1) == 0 ? 0 : 2);
        }
        ::close(ready[1]);
        ::close(until[0]);
        m_until = until[1];
        char said = 0;
        m_ready = ::read(ready[0], &said, 1) == 1;
        ::close(ready[0]);
    }
    ~OtherUser()
    {
        if (m_child <= 0) return;
        ::close(m_until);
        ::waitpid(m_child, nullptr, 0);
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

// A start that stopped made the log and its index when it opened a database
// that was closed cleanly. It takes the log away only when the log is empty
// and nobody else has the database open: another program may be writing
// into it.
TEST(FilesAsFoundTest, FilesAStoppedStartMadeGoOnlyWhenNobodyElseUsesThem)
{
    using Where = OtherUser::Where;
    struct Case {
        char const* name;
        Where other;
        bool log_stays;
    };
    for (auto const& [name, other, log_stays] : std::vector<Case>{
             {"nobody else", Where::Nowhere, false},
             {"a connection of this process", Where::ThisProcess, true},
             {"a connection of another process", Where::AnotherProcess, true},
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
        found.close_leaving_them(std::move(*ours));
        EXPECT_EQ(fs::exists(log), log_stays);
        EXPECT_TRUE(fs::exists(db_path));
    }
}

}  // namespace
}  // namespace orvanta
