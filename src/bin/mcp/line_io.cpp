#include "mcp/line_io.hpp"

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "mcp/text.hpp"
#include "util/utf8.hpp"

namespace orvanta::mcp {

namespace {

constexpr std::size_t BUFFER_SIZE = std::size_t{64} * 1024;

}  // namespace

LineReader::LineReader(int fd) : m_fd(fd), m_buffer(BUFFER_SIZE) {}

std::expected<std::optional<std::string>, IoError> LineReader::read_line()
{
    std::string line;
    bool got_bytes = false;
    bool ended_by_newline = false;
    for (;;) {
        if (m_start < m_end) {
            got_bytes = true;
            char const* begin = m_buffer.data() + m_start;
            std::size_t available = m_end - m_start;
            auto const* newline = static_cast<char const*>(std::memchr(begin, '\n', available));
            if (newline) {
                line.append(begin, newline);
                m_start += static_cast<std::size_t>(newline - begin) + 1;
                ended_by_newline = true;
                break;
            }
            line.append(begin, available);
            m_start = m_end = 0;
        }
        ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(IoError::from_errno(errno));
        }
        if (n == 0) break;
        m_start = 0;
        m_end = static_cast<std::size_t>(n);
    }
    if (!got_bytes) return std::optional<std::string>{};
    if (ended_by_newline && !line.empty() && line.back() == '\r') line.pop_back();
    if (!text::is_valid_utf8(line)) return std::unexpected(IoError::invalid_data("stream did not contain valid UTF-8"));
    return std::optional<std::string>{std::move(line)};
}

std::expected<void, IoError> write_line(int fd, Sink sink, std::string_view text)
{
    // One gathered write of text and line feed: no copy of a large line, and
    // no second small segment held back on the socket.
    char newline = '\n';
    iovec parts[2] = {
        {const_cast<char*>(text.data()), text.size()},
        {&newline, 1},
    };
    iovec* next = parts;
    int count = 2;
    while (count > 0) {
        if (next->iov_len == 0) {
            ++next;
            --count;
            continue;
        }
        ssize_t n;
        if (sink == Sink::Socket) {
            msghdr message{};
            message.msg_iov = next;
            message.msg_iovlen = static_cast<std::size_t>(count);
            n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        } else {
            n = ::writev(fd, next, count);
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(IoError::from_errno(errno));
        }
        if (n == 0) return std::unexpected(IoError::write_zero());
        auto written = static_cast<std::size_t>(n);
        while (count > 0 && written >= next->iov_len) {
            written -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + written;
            next->iov_len -= written;
        }
    }
    return {};
}

}  // namespace orvanta::mcp
