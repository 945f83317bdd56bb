/*
 * Builds IoError values from errno codes or from the bridge's own failures, and renders each as
 * one line. An errno code is mapped to a kind name and the system's message. Failures without a
 * system code carry code 0, which description uses to choose the Custom form over the Os form.
 */
#include "mcp/io_error.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

namespace orvanta::mcp {

namespace {

char const* kind_of_errno(int code)
{
    // Several codes share one kind (EPERM and EACCES both give PermissionDenied), and any code not
    // listed here becomes Uncategorized.
    switch (code) {
    case EPERM:
    case EACCES: return "PermissionDenied";
    case ENOENT: return "NotFound";
    case EINTR: return "Interrupted";
    case EAGAIN: return "WouldBlock";
    case ENOMEM: return "OutOfMemory";
    case EINVAL: return "InvalidInput";
    case ENOSPC: return "StorageFull";
    case EPIPE: return "BrokenPipe";
    case EADDRINUSE: return "AddrInUse";
    case EADDRNOTAVAIL: return "AddrNotAvailable";
    case ENETDOWN: return "NetworkDown";
    case ENETUNREACH: return "NetworkUnreachable";
    case ECONNABORTED: return "ConnectionAborted";
    case ECONNRESET: return "ConnectionReset";
    case ENOTCONN: return "NotConnected";
    case ETIMEDOUT: return "TimedOut";
    case ECONNREFUSED: return "ConnectionRefused";
    case EHOSTUNREACH: return "HostUnreachable";
    default: return "Uncategorized";
    }
}

// The message as a quoted string, so that a reader can tell where it ends.
void append_quoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        // Only the quotation mark and the backslash are escaped, so a"b becomes "a\"b"; every
        // other byte, newlines included, passes through unchanged.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

}  // namespace

IoError::IoError(std::string kind, int code, std::string message)
    : m_kind(std::move(kind)), m_code(code), m_message(std::move(message))
{
}

IoError IoError::from_errno(int code) { return IoError(kind_of_errno(code), code, std::strerror(code)); }

IoError IoError::invalid_data(std::string message) { return IoError("InvalidData", 0, std::move(message)); }

// Uses the same kind text that kind_of_errno gives ETIMEDOUT, so is_timeout answers true for both.
IoError IoError::timed_out(std::string message) { return IoError(TIMED_OUT, 0, std::move(message)); }

IoError IoError::write_zero() { return IoError("WriteZero", 0, "failed to write whole buffer"); }

std::string IoError::description() const
{
    std::string out;
    if (m_code != 0) {
        char digits[16];
        // Sixteen bytes hold any int's sign and digits; if to_chars still failed, the code would
        // be written as empty text.
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, m_code);
        out = "Os { code: ";
        out.append(digits, ec == std::errc{} ? end : digits);
        out += ", kind: ";
        out += m_kind;
        out += ", message: ";
        append_quoted(out, m_message);
        out += " }";
    } else {
        out = "Custom { kind: ";
        out += m_kind;
        out += ", error: ";
        append_quoted(out, m_message);
        out += " }";
    }
    return out;
}

}  // namespace orvanta::mcp
