#pragma once
// Line reading and writing on the bridge's descriptors.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/io_error.hpp"

namespace orvanta::mcp {

// Reads UTF-8 lines from a blocking file descriptor through a buffer. The
// descriptor stays owned by the caller.
class LineReader {
public:
    explicit LineReader(int fd);

    // The next line without its line feed and without one carriage return
    // directly before it; nullopt at the end of the stream when no byte of a
    // further line is left. The last line may lack its line feed. A line that
    // is not valid UTF-8 is an InvalidData error.
    std::expected<std::optional<std::string>, IoError> read_line();

private:
    int m_fd;
    std::vector<char> m_buffer;
    std::size_t m_start = 0;
    std::size_t m_end = 0;
};

// Writes the text and then one line feed, retrying short writes. Sockets are
// written with MSG_NOSIGNAL so a closed peer is an EPIPE error, not a signal.
enum class Sink {
    File,
    Socket,
};
std::expected<void, IoError> write_line(int fd, Sink sink, std::string_view text);

}  // namespace orvanta::mcp
