#include "shell/store_registry.hpp"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace orvanta::shell {
namespace {

namespace fs = std::filesystem;

std::string read_file(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(StoreFiles, NamesStayInsideTheDataDirectory)
{
    fs::path base = "/data/app";
    EXPECT_EQ(store_file_path(base, "settings.json"), base / "settings.json");
    EXPECT_EQ(store_file_path(base, "ui/prefs.json"), base / "ui/prefs.json");
    for (auto const* name : {"", "/etc/passwd", "../outside.json", "a/../../b.json", "a/./b.json", "./a.json", "a/",
                             "..", "a/.."})
        EXPECT_FALSE(store_file_path(base, name)) << name;
    EXPECT_FALSE(store_file_path(base, std::string_view("a\0b", 3)));
}

class StoreRegistryTest : public ::testing::Test {
protected:
    test::TempDir m_dir;
};

TEST_F(StoreRegistryTest, SavesAndReadsBack)
{
    {
        StoreRegistry stores(m_dir.path());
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
    EXPECT_EQ(ipc::Json::parse(read_file(m_dir.path() / "prefs/ui.json")), (ipc::Json{{"theme", "dark"}, {"count", 3}}));
    for (auto const& entry : fs::directory_iterator(m_dir.path() / "prefs"))
        EXPECT_EQ(entry.path().filename(), "ui.json") << "no temporary file left behind";

    StoreRegistry again(m_dir.path());
    auto rid = again.load("prefs/ui.json");
    ASSERT_TRUE(rid);
    EXPECT_EQ(again.keys(*rid), (ipc::Json{"theme", "count"}));
    EXPECT_EQ(again.entries(*rid), ipc::Json::array({ipc::Json::array({"theme", "dark"}), ipc::Json::array({"count", 3})}));
    EXPECT_EQ(again.has(*rid, "count"), true);
    EXPECT_EQ(again.remove(*rid, "count"), true);
    EXPECT_EQ(again.remove(*rid, "count"), false);
    EXPECT_EQ(again.values(*rid), (ipc::Json{"dark"}));
}

TEST_F(StoreRegistryTest, ResetGoesBackToDefaultsAndReloadToTheFile)
{
    StoreRegistry stores(m_dir.path());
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

TEST_F(StoreRegistryTest, ReportsBadFilesAndUnknownResources)
{
    std::ofstream(m_dir.path() / "broken.json") << "{not json";
    StoreRegistry stores(m_dir.path());
    auto broken = stores.load("broken.json");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("does not hold a JSON object"), std::string::npos);
    EXPECT_FALSE(stores.load("../escape.json"));
    EXPECT_FALSE(stores.get(99, "x"));
    EXPECT_EQ(stores.set(99, "x", 1).error(), "store resource 99 is not open");
}

}  // namespace
}  // namespace orvanta::shell
