/*
 * Tests the cleanup of partial backup files and concurrent backups. Partial files carry a prefix
 * derived from the data folder, and only this folder's partial files that no backup holds locked
 * are removed, by a backup and again at start. Two application states with different data folders
 * then write backups into one shared folder from two threads, with no failures and no leftovers.
 */
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "services/backup/backup_fixture.hpp"
#include "services/backup/leftovers.hpp"
#include "services/backup/writer.hpp"

namespace orvanta::test {
namespace {

namespace fs = std::filesystem;

class BackupLeftovers : public BackupFixture {};

// Unlike names_in, this throws if the folder cannot be read, and a set compares names without
// regard to order.
std::set<std::string> name_set(fs::path const& dir)
{
    std::set<std::string> names;
    for (auto const& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

// Holds an exclusive lock on a file, as a backup does on the file it writes.
class HeldFile {
public:
    // Opens the file read-only and takes a non-blocking exclusive flock. Failures are recorded as
    // non-fatal expectations, and the lock goes when the destructor closes the descriptor.
    explicit HeldFile(fs::path const& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        EXPECT_GE(m_fd, 0) << path;
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0) << path;
    }
    // Copying is deleted so the descriptor is closed only once.
    HeldFile(HeldFile const&) = delete;
    HeldFile& operator=(HeldFile const&) = delete;
    ~HeldFile() { ::close(m_fd); }

private:
    int m_fd;
};

TEST_F(BackupLeftovers, OnlyThisFoldersStoppedPartialFilesAreRemoved)
{
    // A backup folder shared with the program of another data folder.
    auto const shared = data() / "shared";
    ok("set_backup_dir", {{"dir", text(shared)}});
    // Different data folders give different prefixes, which is how another program's partial files
    // are told apart from this one's.
    auto const own = partial_backup_prefix(data());
    auto const other = partial_backup_prefix(data() / "other");
    EXPECT_NE(own, other);
    auto const other_writing = shared / (other + "4242-aaaa.partial");
    auto const other_stopped = shared / (other + "4243-bbbb.partial");
    auto const own_writing = shared / (own + "4244-cccc.partial");
    auto const own_stopped = shared / (own + "4245-dddd.partial");
    for (auto const& path : {other_writing, other_stopped, own_writing, own_stopped}) write_file(path, "half").value();
    {
        HeldFile const writing_elsewhere(other_writing);
        HeldFile const writing_here(own_writing);
        // This backup removes this folder's unlocked partial file. The locked one and both of the
        // other folder's files stay.
        ok("backup_database", {{"name", "mine"}});
        EXPECT_EQ(name_set(shared), (std::set<std::string>{other_writing.filename(), other_stopped.filename(),
                                                           own_writing.filename(), "mine.ovbak"}));
    }

    // At start the files of this folder's stopped backups go, the other folder's stay.
    write_file(own_stopped, "half").value();
    // By now own_writing is no longer locked, so the start removes it together with the rewritten
    // own_stopped.
    ASSERT_TRUE(restart());
    EXPECT_EQ(name_set(shared),
              (std::set<std::string>{other_writing.filename(), other_stopped.filename(), "mine.ovbak"}));
}

TEST_F(BackupLeftovers, TwoDataFoldersBackUpIntoOneFolderAtOnce)
{
    auto const shared = data() / "shared";
    // Each state is started through the real start-up in its own data folder, so the two have
    // different partial-file prefixes.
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
        // Each thread writes twelve backups with names unique to the thread. Failures are counted
        // atomically because both threads update the count.
        threads.emplace_back([&, i] {
            auto& app = *apps[i];
            for (int n = 0; n < BACKUPS_EACH; ++n) {
                auto made = write_backup(app.db, app.vault, app.data_dir, shared, fmt::format("b{}_{}", i, n));
                if (!made) {
                    ADD_FAILURE() << made.error().debug();
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    // Twenty-four entries means every backup finished under its own name and no partial file was
    // left behind.
    EXPECT_EQ(names_in(shared).size(), apps.size() * BACKUPS_EACH);
}

}  // namespace
}  // namespace orvanta::test
