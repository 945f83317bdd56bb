/*
 * Closes the owned descriptor on destruction and on reset, and lets close() report the system's
 * failure; -1 marks that none is owned.
 */
#include "util/descriptor.hpp"

#include <unistd.h>

#include <cerrno>

namespace orvanta {

Descriptor::~Descriptor()
{
    if (m_fd >= 0) ::close(m_fd);
}

void Descriptor::reset(int fd)
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
}

Result<void> Descriptor::close()
{
    int const fd = std::exchange(m_fd, -1);
    if (fd >= 0 && ::close(fd) != 0) return fail(AppError::from_errno(errno));
    return {};
}

}  // namespace orvanta
