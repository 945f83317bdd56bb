// The bridge's handling of what a client or endpoint sends: lines are read
// within their bound from any byte stream, each line goes out either as read
// or as the object it holds with the token set, and the bridge's own error
// answers are JSON-RPC objects with the request's id or null.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "mcp/line_io.hpp"
#include "mcp/request.hpp"

namespace {

constexpr std::string_view TOKEN = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr std::size_t MAX_LINE = 256;

void check(bool condition)
{
    if (!condition) std::abort();
}

void check_line(std::string const& line)
{
    std::string const sent = orvanta::mcp::outgoing_text(line, TOKEN);
    if (sent != line) {
        // Rewritten: only ever a single object without NUL, now with the token.
        check(line.find('\0') == std::string::npos);
        auto const object = nlohmann::json::parse(sent, nullptr, false);
        check(object.is_object());
        check(object.value("token", "") == TOKEN);
    }
    auto const answer = nlohmann::json::parse(
        orvanta::mcp::error_answer(line, orvanta::mcp::ErrorCode::InternalError, "端点应答超过上限"), nullptr, false);
    check(answer.is_object() && answer.size() == 3);
    check(answer["jsonrpc"] == "2.0" && answer["error"]["code"] == -32603);
    check(answer["id"].is_null() || answer["id"].is_string() || answer["id"].is_number());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static int const fd = ::memfd_create("bridge-lines", MFD_CLOEXEC);
    check(fd >= 0);
    check(::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0);
    for (std::size_t at = 0; at < size;) {
        ssize_t n = ::write(fd, data + at, size - at);
        check(n > 0);
        at += static_cast<std::size_t>(n);
    }
    check(::lseek(fd, 0, SEEK_SET) == 0);

    orvanta::mcp::LineReader reader(fd, MAX_LINE);
    for (std::size_t lines = 0;; ++lines) {
        check(lines <= size);
        auto read = reader.read_line();
        if (!read) break;  // not UTF-8: the bridge ends there
        if (read->kind == orvanta::mcp::LineKind::End) break;
        if (read->kind == orvanta::mcp::LineKind::TooLong) continue;
        check(read->text.size() <= MAX_LINE && read->text.find('\n') == std::string::npos);
        check_line(read->text);
    }
    return 0;
}
