#pragma once
// Line reading and writing on the bridge's descriptors.

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/io_error.hpp"

namespace orvanta::mcp {

using Deadline = std::chrono::steady_clock::time_point;

// What one read of a line found.
enum class LineKind {
    Line,     // a line, in the text
    TooLong,  // a line longer than the reader's bound; its bytes were read and dropped
    End,      // the end of the stream, with no byte of a further line left
};

struct ReadLine {
    LineKind kind;
    std::string text;  // the line, for LineKind::Line
};

// Reads UTF-8 lines of at most `max_length` bytes from a blocking file
// descriptor through a buffer. The descriptor stays owned by the caller.
class LineReader {
public:
    LineReader(int fd, std::size_t max_length);

    // The next line without its line feed and without one carriage return
    // directly before it. The last line may lack its line feed. A longer
    // line is read to its end but never held whole: it answers TooLong, and
    // the next read starts after it. A line that is not valid UTF-8 is an
    // InvalidData error. With a deadline, a TimedOut error when no line is
    // complete by then.
    std::expected<ReadLine, IoError> read_line(std::optional<Deadline> deadline = std::nullopt);

private:
    int m_fd;
    std::size_t m_max_length;
    std::vector<char> m_buffer;
    std::size_t m_start = 0;
    std::size_t m_end = 0;
};

// Writes the text and then one line feed, retrying short writes. Sockets are
// written with MSG_NOSIGNAL so a closed peer is an EPIPE error, not a signal,
// and, with a deadline, without blocking past it (a TimedOut error).
enum class Sink {
    File,
    Socket,
};
std::expected<void, IoError> write_line(int fd, Sink sink, std::string_view text,
                                        std::optional<Deadline> deadline = std::nullopt);

}  // namespace orvanta::mcp
