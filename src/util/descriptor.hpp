#pragma once
// An open file descriptor owned by one scope: the backup files, the plain
// database copies, the database files a stopped start looks at, and the
// folders and files that are written and read through it.

#include <utility>

#include "error.hpp"

namespace orvanta {

// An open file descriptor, closed when this goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Descriptor();
    int get() const { return m_fd; }
    void reset(int fd);
    explicit operator bool() const { return m_fd >= 0; }
    // Closes now, so that a failed close is seen.
    Result<void> close();

private:
    int m_fd;
};

}  // namespace orvanta
