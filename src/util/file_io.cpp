#include "util/file_io.hpp"

#include <unistd.h>

#include <cerrno>

namespace orvanta {

namespace {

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
        int const err = errno;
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

}  // namespace orvanta
