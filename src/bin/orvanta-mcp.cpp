// orvanta-mcp: relays an MCP client's lines on standard input and output to
// one TCP connection on 127.0.0.1, one request and one answer at a time, and
// adds the scoped token to every request that is a JSON object.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <string>
#include <string_view>

#include "mcp/io_error.hpp"
#include "mcp/line_io.hpp"
#include "mcp/request.hpp"
#include "mcp/text.hpp"
#include "util/utf8.hpp"

namespace orvanta::mcp {

namespace {

constexpr char const* PORT_VARIABLE = "ORVANTA_MCP_PORT";
constexpr char const* TOKEN_VARIABLE = "ORVANTA_MCP_TOKEN";
constexpr std::string_view MISSING_CONFIGURATION = "orvanta-mcp: 缺少 ORVANTA_MCP_PORT / ORVANTA_MCP_TOKEN，退出\n";

enum ExitStatus {
    EXIT_DONE = 0,
    EXIT_IO_ERROR = 1,
    EXIT_MISSING_CONFIGURATION = 2,
};

// An environment value that is absent or not valid UTF-8 counts as missing.
std::string_view environment_text(char const* name)
{
    char const* value = std::getenv(name);
    if (!value || !text::is_valid_utf8(value)) return {};
    return value;
}

void write_to_stderr(std::string_view text)
{
    // Nothing sensible is left to do when standard error itself fails.
    while (!text.empty()) {
        ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool write_to_stdout(std::string_view text)
{
    while (!text.empty()) {
        ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void report(IoError const& error) { write_to_stderr("Error: " + error.description() + "\n"); }

std::expected<int, IoError> connect_to_endpoint(std::uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(IoError::from_errno(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        int error = errno;
        ::close(fd);
        return std::unexpected(IoError::from_errno(error));
    }
    return fd;
}

// Bounds of the lines each side may send, without the line end. A client's
// request is parsed into a value, so its bound is the smaller one.
constexpr std::size_t MAX_REQUEST_LINE = std::size_t{4} * 1024 * 1024;
constexpr std::size_t MAX_ANSWER_LINE = std::size_t{32} * 1024 * 1024;

// How long the endpoint has to take a request and answer it in full. A build
// may set it shorter (the bridge's tests do, to see a silent endpoint).
#ifndef ORVANTA_MCP_ANSWER_TIMEOUT_MS
#define ORVANTA_MCP_ANSWER_TIMEOUT_MS 120000
#endif
constexpr std::chrono::milliseconds ANSWER_TIMEOUT{ORVANTA_MCP_ANSWER_TIMEOUT_MS};

std::string timeout_text()
{
    auto const ms = ANSWER_TIMEOUT.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " 秒" : std::to_string(ms) + " 毫秒";
}

std::expected<void, IoError> answer_client(std::string const& request_line, ErrorCode code, std::string const& message)
{
    return write_line(STDOUT_FILENO, Sink::File, error_answer(request_line, code, message));
}

// Ends the relay on an endpoint's failure; when the endpoint let the time-out
// pass, the client hears so first.
std::expected<void, IoError> give_up(IoError const& error, std::string const& request_line)
{
    if (error.is_timeout()) {
        auto shown = answer_client(request_line, ErrorCode::RequestTimeout, "端点 " + timeout_text() + "内没有应答");
        if (!shown) return shown;
    }
    return std::unexpected(error);
}

// Runs until standard input ends or the endpoint closes while an answer is
// awaited (success), or until an I/O failure (the error). Lines beyond their
// bound and client lines holding a NUL byte get an error answer in place of
// what the endpoint would have said; an endpoint that lets the time-out pass
// gets one too, and then ends the relay, since a late answer could no longer
// be told from the answer to the next request.
std::expected<void, IoError> relay(int connection, std::string_view token)
{
    LineReader client(STDIN_FILENO, MAX_REQUEST_LINE);
    LineReader endpoint(connection, MAX_ANSWER_LINE);
    for (;;) {
        auto request = client.read_line();
        if (!request) return std::unexpected(request.error());
        if (request->kind == LineKind::End) return {};
        if (request->kind == LineKind::TooLong) {
            auto shown = answer_client({}, ErrorCode::InvalidRequest,
                                       "请求行超过 " + std::to_string(MAX_REQUEST_LINE) + " 字节的上限");
            if (!shown) return shown;
            continue;
        }
        std::string const& line = request->text;
        if (is_blank(line)) continue;
        if (line.find('\0') != std::string::npos) {
            if (auto shown = answer_client(line, ErrorCode::ParseError, "请求行含有 NUL 字符"); !shown) return shown;
            continue;
        }

        Deadline const deadline = std::chrono::steady_clock::now() + ANSWER_TIMEOUT;
        auto sent = write_line(connection, Sink::Socket, outgoing_text(line, token), deadline);
        if (!sent) return give_up(sent.error(), line);
        auto answer = endpoint.read_line(deadline);
        if (!answer) return give_up(answer.error(), line);
        if (answer->kind == LineKind::End) return {};
        if (answer->kind == LineKind::TooLong) {
            auto shown = answer_client(line, ErrorCode::InternalError,
                                       "端点应答超过 " + std::to_string(MAX_ANSWER_LINE) + " 字节的上限");
            if (!shown) return shown;
            continue;
        }
        if (auto shown = write_line(STDOUT_FILENO, Sink::File, answer->text); !shown) return shown;
    }
}

int run()
{
    // A closed pipe or socket must show up as a write error (exit 1), not
    // end the process by signal.
    std::signal(SIGPIPE, SIG_IGN);

    std::uint16_t port = parse_port(environment_text(PORT_VARIABLE));
    std::string_view token = environment_text(TOKEN_VARIABLE);
    if (port == 0 || token.empty()) {
        write_to_stderr(MISSING_CONFIGURATION);
        return EXIT_MISSING_CONFIGURATION;
    }

    auto connection = connect_to_endpoint(port);
    if (!connection) {
        report(connection.error());
        return EXIT_IO_ERROR;
    }

    auto outcome = relay(*connection, token);
    // Half-close first, so the endpoint reads the end of the stream.
    ::shutdown(*connection, SHUT_WR);
    ::close(*connection);
    if (!outcome) {
        report(outcome.error());
        return EXIT_IO_ERROR;
    }
    return EXIT_DONE;
}

}  // namespace

}  // namespace orvanta::mcp

namespace {

constexpr char const* HELP =
    "用法: orvanta-mcp [--help] [--version]\n"
    "\n"
    "Orvanta 的 MCP 桥接：AI 客户端把它作为 stdio MCP 服务器启动；它把标准输入上的每行请求\n"
    "转发到 127.0.0.1 上的本地 MCP 端点（每个 JSON 对象请求加上 token），再把应答行写回标准输出。\n"
    "\n"
    "环境变量:\n"
    "  ORVANTA_MCP_PORT   本地 MCP 端点的 TCP 端口\n"
    "  ORVANTA_MCP_TOKEN  Orvanta「MCP 接入」页签发的 scoped token\n"
    "\n"
    "选项:\n"
    "  --help     显示本帮助并退出\n"
    "  --version  显示版本并退出\n";

enum class Arguments { Relay, Help, Version, Unknown };

// Only the two informational options mean anything; any other word is
// ignored, and an option this program does not know is refused.
Arguments read_arguments(int argc, char** argv, std::string_view& unknown)
{
    for (int i = 1; i < argc; ++i) {
        std::string_view argument(argv[i]);
        if (argument == "--") break;
        if (argument == "--help") return Arguments::Help;
        if (argument == "--version") return Arguments::Version;
        if (argument.starts_with("-")) {
            unknown = argument;
            return Arguments::Unknown;
        }
    }
    return Arguments::Relay;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string_view unknown;
    switch (read_arguments(argc, argv, unknown)) {
    case Arguments::Help: return orvanta::mcp::write_to_stdout(HELP) ? 0 : 1;
    case Arguments::Version: return orvanta::mcp::write_to_stdout("orvanta-mcp " ORVANTA_VERSION "\n") ? 0 : 1;
    case Arguments::Unknown:
        orvanta::mcp::write_to_stderr("orvanta-mcp: 未知选项 '" + std::string(unknown) + "'（用 --help 查看用法）\n");
        return 2;
    case Arguments::Relay: break;
    }
    return orvanta::mcp::run();
}
