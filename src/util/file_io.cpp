/*
 * Wraps the POSIX read, write, open and rename calls. read_to_end, read_full and write_all loop
 * over partial transfers and retry EINTR; read_file, write_file and rename_no_replace open or
 * rename paths and build on them. Each failure carries the errno of the call that failed.
 */
#include "util/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orvanta {

namespace {

// Growth step of read_to_end: the string is enlarged by this much before each read, then cut back
// to what actually arrived.
constexpr size_t READ_CHUNK = 65536;

}  // namespace

Result<std::string> read_to_end(int fd)
{
    // Read straight into the result, so no other buffer holds a copy of
    // what may be key material.
    std::string content;
    for (;;) {
        size_t const had = content.size();
        content.resize(had + READ_CHUNK);
        ssize_t got = ::read(fd, content.data() + had, READ_CHUNK);
        // errno is saved before the resize, so no later call can change it before it is reported.
        int const err = errno;
        // A failed read (-1) counts as zero bytes, so the string never keeps the unread tail of
        // the chunk.
        content.resize(had + static_cast<size_t>(got > 0 ? got : 0));
        if (got < 0) {
            if (err == EINTR) continue;
            return fail(AppError::from_errno(err));
        }
        if (got == 0) return content;
    }
}

Result<size_t> read_full(int fd, std::span<uint8_t> buffer)
{
    size_t done = 0;
    while (done < buffer.size()) {
        ssize_t got = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(AppError::from_errno(errno));
        }
        // The input ended before the buffer was full: the count so far, possibly 0, is returned as
        // success.
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

Result<void> write_all(int fd, std::span<uint8_t const> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return fail(AppError::from_errno(errno));
        }
        if (wrote == 0) return fail(AppError::from_errno(EIO));
        done += static_cast<size_t>(wrote);
    }
    return {};
}

Result<std::string> read_file(std::filesystem::path const& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(AppError::from_errno(errno));
    auto content = read_to_end(fd);
    ::close(fd);
    return content;
}

Result<void> write_file(std::filesystem::path const& path, std::string_view bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(AppError::from_errno(errno));
    // A file that existed keeps its mode through O_TRUNC: the content is ours now.
    if (::fchmod(fd, 0600) != 0) {
        int err = errno;
        ::close(fd);
        return fail(AppError::from_errno(err));
    }
    if (auto written = write_all(fd, bytes); !written) {
        ::close(fd);
        return written;
    }
    // The close result is checked because some file systems report a failed write only at close.
    if (::close(fd) != 0) return fail(AppError::from_errno(errno));
    return {};
}

std::filesystem::path with_suffix(std::filesystem::path path, std::string_view suffix)
{
    path += suffix;
    return path;
}

Result<bool> rename_no_replace(std::filesystem::path const& from, std::filesystem::path const& to)
{
    // With RENAME_NOREPLACE the check for an existing `to` and the rename are one step, failing
    // with EEXIST.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    // EINVAL, ENOSYS and ENOTSUP mean the flag itself is unsupported; any other error is returned
    // as a failure.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return fail(AppError::from_errno(errno));
    // A file system without the flag: a hard link cannot replace either.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    // Nor links (FAT and the like): check, then rename.
    struct stat info {};
    // lstat does not follow links, so a dangling symlink at `to` also counts as taken.
    if (::lstat(to.c_str(), &info) == 0) return false;
    if (errno != ENOENT) return fail(AppError::from_errno(errno));
    if (::rename(from.c_str(), to.c_str()) != 0) return fail(AppError::from_errno(errno));
    return true;
}

}  // namespace orvanta
