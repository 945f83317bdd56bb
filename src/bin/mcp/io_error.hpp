#pragma once
// The bridge's I/O failures and the one-line form it reports them in.

#include <string>

namespace orvanta::mcp {

// An I/O failure as the bridge reports it on standard error: the kind of the
// failure, the operating-system code when the system gave one, and a message.
class IoError {
public:
    static IoError from_errno(int code);
    static IoError invalid_data(std::string message);
    static IoError write_zero();
    static IoError timed_out(std::string message);

    // Whether time ran out: a deadline of the bridge passed (timed_out), or
    // the system gave up on the peer (ETIMEDOUT).
    bool is_timeout() const { return m_kind == TIMED_OUT; }

    // One-line description: kind, code and message, e.g.
    // Os { code: 111, kind: ConnectionRefused, message: "Connection refused" }
    std::string description() const;

private:
    static constexpr char const* TIMED_OUT = "TimedOut";

    IoError(std::string kind, int code, std::string message);

    std::string m_kind;
    int m_code = 0;  // 0: not an operating-system error
    std::string m_message;
};

}  // namespace orvanta::mcp
