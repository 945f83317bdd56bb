#include "mcp/line_io.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "util/utf8.hpp"

namespace orvanta::mcp {

namespace {

constexpr std::size_t BUFFER_SIZE = std::size_t{64} * 1024;

// Waits until `fd` is ready for `events`; false once the deadline has passed.
// A descriptor that failed or hung up counts as ready: the next read or
// write reports what happened.
std::expected<bool, IoError> wait_ready(int fd, short events, Deadline deadline)
{
    for (;;) {
        auto const now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        auto const left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        pollfd p{fd, events, 0};
        int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (rc > 0) return true;
        if (rc < 0 && errno != EINTR) return std::unexpected(IoError::from_errno(errno));
    }
}

}  // namespace

LineReader::LineReader(int fd, std::size_t max_length) : m_fd(fd), m_max_length(max_length), m_buffer(BUFFER_SIZE) {}

std::expected<ReadLine, IoError> LineReader::read_line(std::optional<Deadline> deadline)
{
    // One byte beyond the bound is kept, for a carriage return before the
    // line feed; a line that outgrows that is dropped as it arrives.
    std::size_t const kept = m_max_length + 1;
    std::string line;
    bool got_bytes = false;
    bool ended_by_newline = false;
    bool too_long = false;
    for (;;) {
        if (m_start < m_end) {
            got_bytes = true;
            char const* begin = m_buffer.data() + m_start;
            std::size_t available = m_end - m_start;
            auto const* newline = static_cast<char const*>(std::memchr(begin, '\n', available));
            std::size_t const taken = newline ? static_cast<std::size_t>(newline - begin) : available;
            if (!too_long && taken > kept - line.size()) {
                too_long = true;
                line = std::string();
            }
            if (!too_long) line.append(begin, taken);
            if (newline) {
                m_start += taken + 1;
                ended_by_newline = true;
                break;
            }
            m_start = m_end = 0;
        }
        if (deadline) {
            auto ready = wait_ready(m_fd, POLLIN, *deadline);
            if (!ready) return std::unexpected(ready.error());
            if (!*ready) return std::unexpected(IoError::timed_out("no whole line arrived in time"));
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
    if (!got_bytes) return ReadLine{LineKind::End, {}};
    if (ended_by_newline && !line.empty() && line.back() == '\r') line.pop_back();
    if (too_long || line.size() > m_max_length) return ReadLine{LineKind::TooLong, {}};
    if (!text::is_valid_utf8(line)) return std::unexpected(IoError::invalid_data("stream did not contain valid UTF-8"));
    return ReadLine{LineKind::Line, std::move(line)};
}

std::expected<void, IoError> write_line(int fd, Sink sink, std::string_view text, std::optional<Deadline> deadline)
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
            // Under a deadline the socket is never waited on inside the
            // call: poll does the waiting, with what time is left.
            n = ::sendmsg(fd, &message, MSG_NOSIGNAL | (deadline ? MSG_DONTWAIT : 0));
        } else {
            n = ::writev(fd, next, count);
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            if (deadline && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                auto ready = wait_ready(fd, POLLOUT, *deadline);
                if (!ready) return std::unexpected(ready.error());
                if (!*ready) return std::unexpected(IoError::timed_out("the line could not be sent in time"));
                continue;
            }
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
