#include "shell/page_log.hpp"

#include <fstream>
#include <iterator>
#include <regex>

#include <gtest/gtest.h>

#include "logging.hpp"
#include "support/temp_dir.hpp"

namespace orvanta::shell {
namespace {

TEST(PageLog, MapsThePageLevels)
{
    EXPECT_EQ(page_log_level(1), spdlog::level::trace);
    EXPECT_EQ(page_log_level(2), spdlog::level::debug);
    EXPECT_EQ(page_log_level(3), spdlog::level::info);
    EXPECT_EQ(page_log_level(4), spdlog::level::warn);
    EXPECT_EQ(page_log_level(5), spdlog::level::err);
    EXPECT_FALSE(page_log_level(0));
    EXPECT_FALSE(page_log_level(6));
}

TEST(PageLog, WritesWarningsInTheLogLineFormatAndDropsInfo)
{
    test::TempDir dir;
    log::init(dir.path());
    EXPECT_TRUE(write_page_log(3, "页面信息"));
    EXPECT_TRUE(write_page_log(4, "页面警告"));
    EXPECT_TRUE(write_page_log(5, "页面错误"));
    EXPECT_FALSE(write_page_log(9, "unknown"));
    log::target(TARGET_WEBVIEW).flush();

    std::ifstream file(dir.path() / "orvanta.log");
    std::string text(std::istreambuf_iterator<char>(file), {});
    EXPECT_EQ(text.find("页面信息"), std::string::npos);
    std::regex warn_line(R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[webview\]\[WARN\] 页面警告\n)");
    std::regex error_line(R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[webview\]\[ERROR\] 页面错误\n)");
    EXPECT_TRUE(std::regex_search(text, warn_line)) << text;
    EXPECT_TRUE(std::regex_search(text, error_line)) << text;
}

}  // namespace
}  // namespace orvanta::shell
