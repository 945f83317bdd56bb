/*
 * Tests the low-level file helpers: whole-file reads and writes, moving every byte through a pipe,
 * partial reads into a fixed buffer, and failures that compare equal to the error built from the
 * system's errno.
 */
#include "util/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace orvanta {
namespace {

// Larger than one read and than a pipe's buffer, so both loops must go round.
std::string sample(size_t size)
{
    std::string text(size, '\0');
    // Bytes vary with their index, so a misplaced chunk shows up in the comparison.
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 7 + i / 251);
    return text;
}

TEST(FileIoTest, PipeCarriesEveryByteBothWays)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string const sent = sample(300'000);
    Result<void> written;
    // The writer runs on its own thread because 300,000 bytes exceed the pipe's buffer and would
    // block with no reader; closing its end lets read_to_end see the end of data.
    std::thread writer([&] {
        written = write_all(ends[1], sent);
        ::close(ends[1]);
    });
    auto received = read_to_end(ends[0]);
    writer.join();
    ::close(ends[0]);
    ASSERT_TRUE(written) << written.error().text();
    ASSERT_TRUE(received) << received.error().text();
    EXPECT_TRUE(*received == sent);
}

TEST(FileIoTest, WholeFilesAndPartialReads)
{
    test::TempDir dir;
    auto const path = dir.path() / "data";
    std::string const content = sample(100'000);
    ASSERT_TRUE(write_file(path, content));
    EXPECT_TRUE(read_file(path) == content);
    // Writing a shorter text replaces the file instead of leaving the old tail.
    ASSERT_TRUE(write_file(path, "short"));
    EXPECT_EQ(read_file(path), "short");

    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> buffer(8, 0);
    // read_full stops at end of file, returning 5 of the 8 bytes asked for, and 0 once nothing is
    // left.
    EXPECT_EQ(read_full(fd, buffer), 5u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 5), "short");
    EXPECT_EQ(read_full(fd, buffer), 0u);
    ::close(fd);
}

TEST(FileIoTest, FailuresCarryTheSystemsText)
{
    test::TempDir dir;
    EXPECT_EQ(read_file(dir.path() / "missing"), std::unexpected(AppError::from_errno(ENOENT)));
    EXPECT_EQ(read_file(dir.path()), std::unexpected(AppError::from_errno(EISDIR)));
    EXPECT_EQ(write_file(dir.path() / "no" / "such", "x"), std::unexpected(AppError::from_errno(ENOENT)));
    int fd = ::open((dir.path() / "read-only").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // A descriptor opened read-only refuses writes with EBADF.
    EXPECT_EQ(write_all(fd, "x"), std::unexpected(AppError::from_errno(EBADF)));
    ::close(fd);
    // The descriptor is already closed here, so reading it fails with EBADF too.
    EXPECT_EQ(read_to_end(fd), std::unexpected(AppError::from_errno(EBADF)));
}

}  // namespace
}  // namespace orvanta
