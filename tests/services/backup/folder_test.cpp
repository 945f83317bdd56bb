/*
 * Tests the backup folder commands: listing .ovbak entries newest first, deleting a backup by a
 * bare name, setting, resetting and reading the folder, and the errors that come when the data
 * folder cannot be resolved. BackupFixture supplies the folder paths. set_mtime fixes modification
 * times so the listing order is known.
 */
#include <gtest/gtest.h>

#include "services/backup/backup_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;
namespace fs = std::filesystem;

class BackupFolder : public BackupFixture {};

TEST_F(BackupFolder, ListingKeepsOvbakEntriesNewestFirst)
{
    // No backup folder exists yet, and listing it gives an empty array rather than an error.
    EXPECT_EQ(ok("list_backups"), Json::array());

    fs::create_directories(backups() / "folder.ovbak");
    // Only entries whose name ends in lowercase ".ovbak" with something before the suffix are
    // listed, including a folder and a dangling symlink. caps.OVBAK, .ovbak, note.txt and
    // x.ovbak.bak are left out.
    for (auto name : {"old.ovbak", "new.ovbak", "caps.OVBAK", ".ovbak", "note.txt", "x.ovbak.bak"})
        write_file(backups() / name, name).value();
    fs::create_symlink(backups() / "missing-target", backups() / "link.ovbak");
    // set_mtime uses AT_SYMLINK_NOFOLLOW, so the link's own time is set and not that of its
    // missing target.
    ASSERT_TRUE(set_mtime(backups() / "old.ovbak", 1'600'000'000));
    ASSERT_TRUE(set_mtime(backups() / "folder.ovbak", 1'650'000'000));
    ASSERT_TRUE(set_mtime(backups() / "link.ovbak", 1'680'000'000));
    ASSERT_TRUE(set_mtime(backups() / "new.ovbak", 1'700'000'000));

    auto listed = ok("list_backups");
    std::vector<std::string> names;
    for (auto const& info : listed) names.push_back(info["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"new.ovbak", "link.ovbak", "folder.ovbak", "old.ovbak"}));
    // new.ovbak holds its own name, "new.ovbak", which is 9 bytes.
    EXPECT_EQ(listed[0]["sizeBytes"], 9);
    // The link's size is its own: the length of the target path text, since the target does not
    // exist.
    EXPECT_EQ(listed[1]["sizeBytes"], text(backups() / "missing-target").size());  // the link itself
    EXPECT_GT(listed[0]["modifiedAt"].get<std::string>(), listed[3]["modifiedAt"].get<std::string>());

    // A file where the folder should be cannot be listed.
    ok("set_backup_dir", {{"dir", text(data() / "other")}});
    fs::remove(data() / "other");
    write_file(data() / "other", "file").value();
    EXPECT_EQ(err("list_backups")["code"], "IO_ERROR");
}

TEST_F(BackupFolder, DeleteOnlyBareOvbakNames)
{
    ok("backup_database", {{"name", "keep"}});
    ok("backup_database", {{"name", "gone"}});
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
    // Deleting a valid name returns null and removes only that file.
    EXPECT_EQ(ok("delete_backup", {{"name", "gone.ovbak"}}), nullptr);
    EXPECT_EQ(names_in(backups()), (std::vector<std::string>{"keep.ovbak"}));
}

TEST_F(BackupFolder, FolderSetting)
{
    // By default the folder is "backups" under the data folder, reported without being created.
    EXPECT_EQ(ok("get_backup_dir"), text(backups()));
    EXPECT_FALSE(fs::exists(backups()));  // nothing is created by asking

    auto const custom = data() / "custom" / "nested";
    // Surrounding whitespace is trimmed, missing parents are created, and the answer is the stored
    // path.
    EXPECT_EQ(ok("set_backup_dir", {{"dir", "  " + text(custom) + "\t"}}), text(custom));
    EXPECT_TRUE(fs::is_directory(custom));
    // The write check leaves no probe file behind.
    EXPECT_EQ(names_in(custom), std::vector<std::string>{});  // the probe is gone
    EXPECT_EQ(ok("get_backup_dir"), text(custom));
    EXPECT_EQ(ok("backup_database", {{"name", "here"}}), text(custom / "here.ovbak"));

    write_file(data() / "a-file", "x").value();
    // A folder already named .ov_write_probe makes the write check fail with "Is a directory",
    // which is reported as INTERNAL rather than IO_ERROR.
    fs::create_directories(data() / "probe-blocked" / ".ov_write_probe");
    std::pair<std::string, Json> const refused[] = {
        {" \n ", payload("INVALID_INPUT", "参数无效: 备份目录不能为空")},
        {text(data() / "a-file"), payload("INVALID_INPUT", "参数无效: 所选路径不是文件夹")},
        {text(data() / "a-file" / "sub"), payload("IO_ERROR", "IO 错误: Not a directory (os error 20)")},
        {text(data() / "probe-blocked"), payload("INTERNAL", "备份目录不可写: Is a directory (os error 21)")},
    };
    for (auto const& [dir, expected] : refused) EXPECT_EQ(err("set_backup_dir", {{"dir", dir}}), expected) << dir;
    // None of the refused paths changed the setting.
    EXPECT_EQ(ok("get_backup_dir"), text(custom));

    EXPECT_EQ(ok("reset_backup_dir"), text(backups()));
    EXPECT_EQ(ok("get_backup_dir"), text(backups()));
    // Reset deletes the config row rather than storing the default path.
    EXPECT_EQ(*db::query_one<int64_t>(connection(), "SELECT COUNT(*) FROM app_config WHERE key = 'backup_dir'", {},
                                      db::read_integer0),
              0);

    // Values written through the generic setting commands.
    ok("set_config", {{"key", "backup_dir"}, {"value", " \t "}});
    EXPECT_EQ(ok("get_backup_dir"), text(backups()));
    ok("set_config", {{"key", "backup_dir"}, {"value", "  /srv/backups  "}});
    EXPECT_EQ(ok("get_backup_dir"), "/srv/backups");
    ok("delete_config", {{"key", "backup_dir"}});
    EXPECT_EQ(ok("get_backup_dir"), text(backups()));
}

TEST_F(BackupFolder, UnresolvableDataDirectory)
{
    // Without a data folder, every command that derives a path from it fails with IO_ERROR. The
    // integrity check does not need it and still answers ok.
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
