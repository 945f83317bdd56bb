/*
 * Drives the logger through log::init in forked death-test children, then inspects from the parent
 * the single file left in the log folder. The tests pin the line format and level filter, the
 * owner-only modes, a size cap kept without rotated copies, and how an overlong record is cut.
 */
#include "logging.hpp"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <regex>

#include <gtest/gtest.h>

#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "util/utf8.hpp"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

using test::read_file;

// log::init redirects the whole process, so it runs in a child process.
TEST(LoggingTest, FileGetsWarningsInTheLineFormat)
{
    test::TempDir dir;
    auto log_dir = dir.path() / "logs";
    EXPECT_EXIT(
        {
            log::init(log_dir);
            log::target(log::TARGET_LIB).info("dropped info");
            log::target(log::TARGET_CRYPTO).warn("安装密钥文件长度异常，重建: {}", "/x/.vault_key");
            log::target(log::TARGET_SCHEMA).error("failed {}", 42);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    // Exactly one entry: the logger writes one file and leaves nothing else beside it.
    ASSERT_EQ(std::distance(fs::directory_iterator(log_dir), fs::directory_iterator{}), 1);
    std::string content = read_file(log_dir / "orvanta.log");
    // regex_match must cover the whole file, so the info record is proven dropped and only the
    // warn and error lines, with their target paths, remain.
    std::regex const shape(R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[orvanta_lib::crypto\]\[WARN\] )"
                           "安装密钥文件长度异常，重建: /x/.vault_key\n"
                           R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[orvanta_lib::database::schema\]\[ERROR\] )"
                           "failed 42\n");
    EXPECT_TRUE(std::regex_match(content, shape)) << content;
}

TEST(LoggingTest, FolderAndFileAreOwnerOnly)
{
    test::TempDir dir;
    auto log_dir = dir.path() / "logs";
    fs::create_directory(log_dir);
    fs::permissions(log_dir, fs::perms::all);
    std::ofstream(log_dir / "orvanta.log") << "old\n";
    fs::permissions(log_dir / "orvanta.log",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EXIT(
        {
            ::umask(022);
            log::init(log_dir);
            log::target(log::TARGET_LIB).warn("w");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(fs::status(log_dir).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(log_dir / "orvanta.log").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(LoggingTest, FileStaysUnderItsCapWithoutCopies)
{
    test::TempDir dir;
    auto log_dir = dir.path() / "logs";
    EXPECT_EXIT(
        {
            log::init(log_dir);
            for (int i = 0; i < 1000; ++i) log::target(log::TARGET_LIB).warn("line {} {}", i, std::string(60, 'x'));
            log::target(log::TARGET_LIB).warn("last line");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    ASSERT_EQ(std::distance(fs::directory_iterator(log_dir), fs::directory_iterator{}), 1);
    auto size = fs::file_size(log_dir / "orvanta.log");
    // The bound holds while the last record still ends the file, so older lines give way to newer
    // ones.
    EXPECT_LE(size, 40000u);
    EXPECT_TRUE(read_file(log_dir / "orvanta.log").ends_with("[WARN] last line\n"));
}

TEST(LoggingTest, OverlongRecordsAreCutSoTheCapHolds)
{
    test::TempDir dir;
    auto log_dir = dir.path() / "logs";
    std::string huge;
    // (4 << 20) / 3 is 1398101 copies of a three-byte character: 4194303 bytes of UTF-8.
    for (int i = 0; i < (4 << 20) / 3; ++i) huge += "错";
    EXPECT_EXIT(
        {
            log::init(log_dir);
            log::target(log::TARGET_LIB).warn("page error: {}", huge);
            log::target(log::TARGET_LIB).warn("next");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    std::string content = read_file(log_dir / "orvanta.log");
    EXPECT_LE(content.size(), 40000u);
    auto const first_end = content.find('\n');
    ASSERT_NE(first_end, std::string::npos);
    auto const first = content.substr(0, first_end + 1);
    // Cut at a character boundary, marked, and the records after it intact.
    EXPECT_LE(first.size(), 8000u);
    EXPECT_GT(first.size(), 7000u);
    // A whole 错 before the ellipsis shows the cut fell between three-byte sequences, never inside
    // one.
    EXPECT_TRUE(first.ends_with("错…\n")) << first.substr(first.size() - 20);
    EXPECT_TRUE(first.find("[WARN] page error: 错错") != std::string::npos);
    EXPECT_TRUE(content.substr(first.size()).ends_with("[WARN] next\n"));
    EXPECT_TRUE(text::is_valid_utf8(content));
}

}  // namespace
}  // namespace orvanta
