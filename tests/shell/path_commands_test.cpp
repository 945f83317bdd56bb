#include "shell/path_commands.hpp"

#include <gtest/gtest.h>

namespace orvanta::shell {
namespace {

ipc::Json run(std::string_view command, ipc::Json args)
{
    PathDirectories directories{std::filesystem::path("/data/com.halvorn.orvanta"),
                                std::filesystem::path("/data/com.halvorn.orvanta/logs"), "com.halvorn.orvanta"};
    auto result = run_path_command(directories, command, args);
    EXPECT_TRUE(result) << command;
    if (!result) return nullptr;
    return *result ? **result : ipc::Json({{"error", result->error()}});
}

TEST(PathCommands, ResolvesTheApplicationFolders)
{
    EXPECT_EQ(run("resolve_directory", {{"directory", "appData"}}), "/data/com.halvorn.orvanta");
    EXPECT_EQ(run("resolve_directory", {{"directory", "appLog"}, {"path", "orvanta.log"}}),
              "/data/com.halvorn.orvanta/logs/orvanta.log");
    EXPECT_TRUE(run("resolve_directory", {{"directory", "nowhere"}}).contains("error"));
    // The program's own folder, where its bridge lies; unknown, it is an error like any missing folder.
    PathDirectories installed{std::nullopt, {}, "com.halvorn.orvanta", "/usr/bin"};
    EXPECT_EQ(run_path_command(installed, "resolve_directory", {{"directory", "executable"}, {"path", "orvanta-mcp"}}),
              std::optional(std::expected<ipc::Json, std::string>(ipc::Json("/usr/bin/orvanta-mcp"))));
    EXPECT_TRUE(run("resolve_directory", {{"directory", "executable"}}).contains("error"));
    EXPECT_TRUE(run("resolve_directory", ipc::Json::object()).contains("error"));
}

TEST(PathCommands, PathArithmetic)
{
    EXPECT_EQ(run("basename", {{"path", "/a/b/report.csv"}}), "report.csv");
    EXPECT_EQ(run("basename", {{"path", "/a/b/report.csv"}, {"ext", ".csv"}}), "report");
    EXPECT_EQ(run("dirname", {{"path", "/a/b/report.csv"}}), "/a/b");
    EXPECT_EQ(run("extname", {{"path", "/a/b/report.csv"}}), "csv");
    EXPECT_TRUE(run("extname", {{"path", "/a/b/README"}}).contains("error"));
    EXPECT_EQ(run("is_absolute", {{"path", "a/b"}}), false);
    EXPECT_EQ(run("normalize", {{"path", "/a/./b/../c"}}), "/a/c");
    EXPECT_EQ(run("join", {{"paths", {"/a", "b", "../c"}}}), "/a/c");
    EXPECT_FALSE(run_path_command({}, "no_such_command", ipc::Json::object()));
}

}  // namespace
}  // namespace orvanta::shell
