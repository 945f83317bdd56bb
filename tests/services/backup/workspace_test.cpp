#include <sys/stat.h>

#include <gtest/gtest.h>

#include "services/backup/backup_fixture.hpp"

namespace orvanta::test {
namespace {

namespace fs = std::filesystem;

class BackupWorkspace : public BackupFixture {};

TEST_F(BackupWorkspace, SnapshotsLiveOnlyInThePrivateFolder)
{
    auto mode = [](fs::path const& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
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
    ASSERT_TRUE(restart());
    EXPECT_FALSE(fs::exists(workspace()));

    // Another thing under the folder's name is replaced, never written through.
    fs::create_directories(data() / "elsewhere");
    fs::create_symlink(data() / "elsewhere", workspace());
    ok("backup_database", {{"name", "two"}});
    EXPECT_EQ(names_in(data() / "elsewhere"), (std::vector<std::string>{}));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(workspace())));
    EXPECT_EQ(names_in(backups()), (std::vector<std::string>{"one.ovbak", "two.ovbak"}));
}

}  // namespace
}  // namespace orvanta::test
