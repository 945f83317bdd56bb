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

TEST(PageLog, ControlCharactersAreEscapedSoAPageCannotForgeLines)
{
    struct Case {
        std::string_view text, expected;
    };
    Case const cases[] = {
        {"a\nb\r\nc\td", "a\\nb\\r\\nc\\td"},
        {std::string_view("nul\0esc\x1b del\x7f", 13), "nul\\u{0}esc\\u{1b} del\\u{7f}"},
        {"nel\xC2\x85 nbsp\xC2\xA0 ls\xE2\x80\xA8 ps\xE2\x80\xA9 dash\xE2\x80\x94",
         "nel\\u{85} nbsp\xC2\xA0 ls\\u{2028} ps\\u{2029} dash\xE2\x80\x94"},
        {"页面 \\n 不变", "页面 \\n 不变"},
        {"cut\xC2", "cut\xC2"},
    };
    for (auto const& c : cases) EXPECT_EQ(escape_page_text(c.text), c.expected) << c.text;

    test::TempDir dir;
    log::init(dir.path());
    std::string forged = "ok\n[2026-01-31][08:15:02][orvanta_lib][ERROR] forged";
    EXPECT_TRUE(write_page_log(4, forged));
    log::target(TARGET_WEBVIEW).flush();
    std::ifstream file(dir.path() / "orvanta.log");
    std::string text(std::istreambuf_iterator<char>(file), {});
    std::regex one_line(R"(\]\[webview\]\[WARN\] ok\\n\[2026-01-31\]\[08:15:02\]\[orvanta_lib\]\[ERROR\] forged\n)");
    EXPECT_TRUE(std::regex_search(text, one_line)) << text;
    EXPECT_EQ(text.find("\n[2026-01-31]"), std::string::npos) << text;
}

}  // namespace
}  // namespace orvanta::shell
