#include "shell/key_value_files.hpp"

#include <fstream>

#include <sys/stat.h>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace orvanta::shell {
namespace {

namespace fs = std::filesystem;

using test::read_file;

TEST(StoreFiles, NamesStayInsideTheDataDirectory)
{
    fs::path base = "/data/app";
    EXPECT_EQ(key_value_file_path(base, "settings.json"), base / "settings.json");
    EXPECT_EQ(key_value_file_path(base, "ui/prefs.json"), base / "ui/prefs.json");
    for (auto const* name :
         {"", "/etc/passwd", "../outside.json", "a/../../b.json", "a/./b.json", "./a.json", "a/", "..", "a/.."})
        EXPECT_FALSE(key_value_file_path(base, name)) << name;
    EXPECT_FALSE(key_value_file_path(base, std::string_view("a\0b", 3)));
}

TEST(StoreFiles, TheProgramsOwnFilesAreNotStores)
{
    fs::path base = "/data/app";
    for (auto const* name :
         {"app.db", "app.db-wal", "app.db-shm", "restore-staging.db", "restore-staging.db.partial", ".vault_key",
          ".vault_key.bad", ".hidden/x.json", "backups", "backups/x.ovbak", "exports/x.csv", "logs/orvanta.log"}) {
        auto refused = key_value_file_path(base, name);
        ASSERT_FALSE(refused) << name;
        EXPECT_EQ(refused.error(),
                  fmt::format("store name `{}` refused: it names one of the program's own files", name));
    }
    // Only the top level is the program's; alike names deeper down are ordinary stores.
    for (auto const* name : {"my-app.db.json", "prefs/app.db", "prefs/backups", "ui/.theme.json", "logs.json"})
        EXPECT_TRUE(key_value_file_path(base, name)) << name;
}

class KeyValueFilesTest : public ::testing::Test {
protected:
    test::TempDir m_dir;
};

TEST_F(KeyValueFilesTest, SavesAndReadsBack)
{
    {
        KeyValueFiles stores(m_dir.path());
        auto rid = stores.load("prefs/ui.json");
        ASSERT_TRUE(rid);
        EXPECT_EQ(stores.load("prefs/ui.json"), *rid);  // loading again gives the open store
        ASSERT_TRUE(stores.set(*rid, "theme", "dark"));
        ASSERT_TRUE(stores.set(*rid, "count", 3));
        EXPECT_EQ(stores.get(*rid, "theme"), ipc::Json("dark"));
        EXPECT_EQ(stores.get(*rid, "missing"), ipc::Json(nullptr));
        EXPECT_EQ(stores.length(*rid), 2u);
        EXPECT_FALSE(fs::exists(m_dir.path() / "prefs/ui.json"));  // nothing written before save
        ASSERT_TRUE(stores.save(*rid));
    }
    EXPECT_EQ(ipc::Json::parse(read_file(m_dir.path() / "prefs/ui.json")),
              (ipc::Json{{"theme", "dark"}, {"count", 3}}));
    for (auto const& entry : fs::directory_iterator(m_dir.path() / "prefs"))
        EXPECT_EQ(entry.path().filename(), "ui.json") << "no temporary file left behind";

    KeyValueFiles again(m_dir.path());
    auto rid = again.load("prefs/ui.json");
    ASSERT_TRUE(rid);
    EXPECT_EQ(again.keys(*rid), (ipc::Json{"theme", "count"}));
    EXPECT_EQ(again.entries(*rid),
              ipc::Json::array({ipc::Json::array({"theme", "dark"}), ipc::Json::array({"count", 3})}));
    EXPECT_EQ(again.has(*rid, "count"), true);
    EXPECT_EQ(again.remove(*rid, "count"), true);
    EXPECT_EQ(again.remove(*rid, "count"), false);
    EXPECT_EQ(again.values(*rid), (ipc::Json{"dark"}));
}

TEST_F(KeyValueFilesTest, ResetGoesBackToDefaultsAndReloadToTheFile)
{
    KeyValueFiles stores(m_dir.path());
    auto rid = stores.load("s.json", {{"lang", "zh-CN"}});
    ASSERT_TRUE(rid);
    EXPECT_EQ(stores.get(*rid, "lang"), ipc::Json("zh-CN"));
    ASSERT_TRUE(stores.set(*rid, "lang", "en"));
    ASSERT_TRUE(stores.save(*rid));
    ASSERT_TRUE(stores.set(*rid, "extra", true));
    ASSERT_TRUE(stores.reload(*rid));
    EXPECT_EQ(stores.has(*rid, "extra"), false);
    EXPECT_EQ(stores.get(*rid, "lang"), ipc::Json("en"));
    ASSERT_TRUE(stores.reset(*rid));
    EXPECT_EQ(stores.get(*rid, "lang"), ipc::Json("zh-CN"));
    ASSERT_TRUE(stores.clear(*rid));
    EXPECT_EQ(stores.length(*rid), 0u);
}

TEST_F(KeyValueFilesTest, SymbolicLinksAreNeverFollowed)
{
    test::TempDir outside;
    auto data = m_dir.path();
    std::ofstream(outside.path() / "secret.json") << R"({"secret":1})";
    fs::create_directory_symlink(outside.path(), data / "linked");
    fs::create_symlink(outside.path() / "secret.json", data / "file.json");
    fs::create_symlink(outside.path() / "new.json", data / "dangling.json");
    fs::create_directories(data / "real");
    fs::create_directory_symlink(outside.path(), data / "real" / "deeper");

    KeyValueFiles stores(data);
    for (auto const* name : {"linked/secret.json", "file.json", "real/deeper/secret.json"}) {
        auto loaded = stores.load(name);
        ASSERT_FALSE(loaded) << name;
        EXPECT_NE(loaded.error().find("passes through a symbolic link"), std::string::npos) << loaded.error();
    }
    // Links planted after the load: no write through a linked folder or over a link, dangling or not.
    auto later_file = stores.load("later.json");
    auto later_folder = stores.load("later/new.json");
    ASSERT_TRUE(later_file && later_folder);
    fs::create_symlink(outside.path() / "new.json", data / "later.json");
    fs::create_directory_symlink(outside.path(), data / "later");
    for (auto rid : {*later_file, *later_folder}) {
        ASSERT_TRUE(stores.set(rid, "k", 1));
        auto saved = stores.save(rid);
        ASSERT_FALSE(saved);
        EXPECT_NE(saved.error().find("passes through a symbolic link"), std::string::npos) << saved.error();
    }
    EXPECT_FALSE(stores.load("dangling.json"));
    EXPECT_FALSE(fs::exists(outside.path() / "new.json"));
    EXPECT_EQ(read_file(outside.path() / "secret.json"), R"({"secret":1})");
    size_t outside_files = 0;
    for ([[maybe_unused]] auto const& entry : fs::directory_iterator(outside.path())) ++outside_files;
    EXPECT_EQ(outside_files, 1u);

    // The data directory itself may be a link of the user's.
    fs::create_directory_symlink(data / "real", m_dir.path() / "data-link");
    KeyValueFiles through(m_dir.path() / "data-link");
    auto rid = through.load("ok.json");
    ASSERT_TRUE(rid);
    ASSERT_TRUE(through.save(*rid));
    EXPECT_TRUE(fs::exists(data / "real" / "ok.json"));
}

TEST_F(KeyValueFilesTest, FilesAreOwnerOnlyAndFifosDoNotHang)
{
    ::mkfifo((m_dir.path() / "pipe.json").c_str(), 0600);
    KeyValueFiles stores(m_dir.path());
    EXPECT_FALSE(stores.load("pipe.json"));

    auto rid = stores.load("sub/dir/s.json");
    ASSERT_TRUE(rid);
    ASSERT_TRUE(stores.save(*rid));
    EXPECT_EQ(fs::status(m_dir.path() / "sub").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(m_dir.path() / "sub/dir").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(m_dir.path() / "sub/dir/s.json").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(KeyValueFilesTest, ReportsBadFilesAndUnknownResources)
{
    std::ofstream(m_dir.path() / "broken.json") << "{not json";
    KeyValueFiles stores(m_dir.path());
    auto broken = stores.load("broken.json");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("does not hold a JSON object"), std::string::npos);
    EXPECT_FALSE(stores.load("../escape.json"));
    std::ofstream(m_dir.path() / "deep.json")
        << "{\"a\":" << std::string(100'000, '[') << std::string(100'000, ']') << "}";
    auto deep = stores.load("deep.json");
    ASSERT_FALSE(deep);
    EXPECT_NE(deep.error().find("does not hold a JSON object"), std::string::npos);
    EXPECT_FALSE(stores.get(99, "x"));
    EXPECT_EQ(stores.set(99, "x", 1).error(), "store resource 99 is not open");
}

}  // namespace
}  // namespace orvanta::shell
