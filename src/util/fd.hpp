/*
 * A move-only owner of a file descriptor that closes it on destruction. A negative value means
 * none is owned, and move assignment swaps, so the old descriptor closes when the source is
 * destroyed.
 */
#pragma once
// An open file descriptor, closed with its owner.

#include <unistd.h>

#include <utility>

namespace orvanta {

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    Fd(Fd const&) = delete;
    Fd& operator=(Fd const&) = delete;
    ~Fd()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

}  // namespace orvanta
