// The bridge is run as the real program, with pipes and an explicit
// environment, against a TCP peer on 127.0.0.1 that the test scripts. Every
// wait is bounded so a hanging bridge fails the test instead of blocking it.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

// Every poll, every line read and every wait for the child's exit is bounded by this value, so a
// silent bridge costs at most this long per wait before a failure is recorded.
constexpr int WAIT_MS = 30'000;  // safety bound only; nothing asserts on time
// The token placed in the environment of every configured bridge; the expected relayed objects
// embed these same 64 characters through with_token.
constexpr std::string_view TOKEN = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// The exact standard error text that every case in the configuration test must produce, byte for
// byte, including the final line feed.
constexpr std::string_view MISSING_CONFIGURATION = "orvanta-mcp: 缺少 ORVANTA_MCP_PORT / ORVANTA_MCP_TOKEN，退出\n";

// Polls once for input, retrying when a signal interrupts the call; returns false on a timeout or
// a poll error, which callers report as a failure.
bool wait_readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, WAIT_MS);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

// Same as wait_readable but for room to write; write_all uses it after a non-blocking send finds
// the buffer full.
bool wait_writable(int fd)
{
    pollfd p{fd, POLLOUT, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, WAIT_MS);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

// Writes without blocking in the call (the descriptor is a socket or a pipe
// end set non-blocking), so a side that stops reading fails the test.
void write_all(int fd, std::string_view data)
{
    while (!data.empty()) {
        // MSG_NOSIGNAL makes a write to a closed socket return EPIPE instead of raising SIGPIPE in
        // the test process; MSG_DONTWAIT keeps the call from blocking even though the socket
        // itself is blocking.
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        // A pipe end is not a socket, so send fails with ENOTSOCK and the same bytes are written
        // with write; the bridge's stdin end was made non-blocking for this path.
        if (n < 0 && errno == ENOTSOCK) n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (wait_writable(fd)) continue;
            ADD_FAILURE() << "timed out writing";
            return;
        }
        // Any other error (for example EPIPE once the bridge has exited) ends the write silently;
        // the test then notices the bridge's exit status or missing output instead.
        if (n <= 0) return;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Reads from `fd` through `buffer` up to and including the next line feed;
// the line is returned without it. nullopt at the end of the stream (or on
// a timeout, reported as a failure) before a line feed was seen; the bytes
// read so far stay in `buffer`.
std::optional<std::string> read_line(int fd, std::string& buffer)
{
    // Lets each search start at the newly appended bytes. For example, after "abc" is buffered and
    // "d\ne" arrives, scanned is 3 and the search finds the line feed at 4, returning "abcd" and
    // leaving "e".
    std::size_t scanned = 0;  // bytes of `buffer` known to hold no line feed
    for (;;) {
        if (auto pos = buffer.find('\n', scanned); pos != std::string::npos) {
            std::string line = buffer.substr(0, pos);
            buffer.erase(0, pos + 1);
            return line;
        }
        if (!wait_readable(fd)) {
            ADD_FAILURE() << "timed out waiting for a line";
            return std::nullopt;
        }
        // Up to 64 KiB per read; multi-megabyte lines are assembled over many passes of this loop.
        char chunk[65536];
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the writer closed its end; a read error is treated the same way.
        if (n <= 0) return std::nullopt;
        scanned = buffer.size();
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

// The endpoint side: one listener on 127.0.0.1 and the accepted connection.
class Peer {
public:
    // Binding with a zero port lets the kernel choose a free loopback port, which getsockname then
    // reads back into m_port, so tests never collide on a fixed port.
    Peer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // A backlog of 4 is enough because each test has at most one bridge connecting at a time.
        EXPECT_EQ(::listen(m_listener, 4), 0);
        EXPECT_EQ(::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        m_port = ntohs(address.sin_port);
    }
    // Closes the accepted connection first, then the listener; both may already be closed or
    // unset.
    ~Peer()
    {
        close_connection();
        ::close(m_listener);
    }
    Peer(Peer const&) = delete;
    Peer& operator=(Peer const&) = delete;

    std::uint16_t port() const { return m_port; }

    // Waits up to WAIT_MS for the bridge to connect; returns false on timeout or when accept
    // fails.
    bool accept()
    {
        if (!wait_readable(m_listener)) return false;
        m_connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        return m_connection >= 0;
    }

    // A zero-timeout poll: it reports only whether a connection is already queued, without
    // waiting, which is how the configuration test shows the bridge never connected.
    bool has_pending_connection()
    {
        pollfd p{m_listener, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

    // Reads one line from the accepted connection, keeping any bytes past it in m_buffer for the
    // next call.
    std::optional<std::string> read_line() { return ::read_line(m_connection, m_buffer); }

    // True when the bridge closed its sending side with nothing more sent.
    bool reads_end_of_stream() { return !read_line() && m_buffer.empty(); }

    // Requires an accepted connection; send is non-blocking, so a bridge that stops reading shows
    // up as a timeout failure.
    void send(std::string_view data) const { write_all(m_connection, data); }

    // Closes with a reset instead of an orderly end of stream.
    void reset_connection()
    {
        // Linger on with a zero timeout makes close discard unsent data and send a reset instead
        // of a normal end of stream.
        linger reset{1, 0};
        ::setsockopt(m_connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close_connection();
    }

    // Safe to call more than once: the descriptor is set to -1 after closing, so the destructor
    // does not close it twice.
    void close_connection()
    {
        if (m_connection >= 0) ::close(m_connection);
        m_connection = -1;
    }

private:
    int m_listener{-1};
    // The one accepted connection; -1 before accept and after close_connection or
    // reset_connection.
    int m_connection{-1};
    std::uint16_t m_port{0};
    // Bytes received after the last line returned; reads_end_of_stream needs it empty to count as
    // a clean end.
    std::string m_buffer;
};

using Environment = std::map<std::string, std::string>;

// The smallest working environment: only the port and the token, with nothing inherited from the
// test process because Bridge passes this map as the whole environment.
Environment configured(std::uint16_t port)
{
    return {{"ORVANTA_MCP_PORT", std::to_string(port)}, {"ORVANTA_MCP_TOKEN", std::string(TOKEN)}};
}

// The bridge as a child process with its three standard streams on pipes.
class Bridge {
public:
    // All pipe ends are close-on-exec, so the child keeps only the copies that dup2 places on
    // descriptors 0, 1 and 2; the parent closes the child's ends so that end of stream becomes
    // visible on both sides.
    explicit Bridge(Environment const& environment, char const* binary = ORVANTA_MCP_BINARY)
    {
        int in[2], out[2], err[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

        std::vector<std::string> entries;
        entries.reserve(environment.size());
        // Builds one NAME=VALUE string per map entry; the strings in entries must stay alive until
        // posix_spawn returns, because envp points into them.
        for (auto const& [name, value] : environment) entries.emplace_back(name).append("=").append(value);
        std::vector<char*> envp;
        envp.reserve(entries.size() + 1);
        for (auto& entry : entries) envp.push_back(entry.data());
        envp.push_back(nullptr);
        // argv needs writable char pointers, so the program path is copied into a string whose
        // buffer can be passed.
        std::string program(binary);
        char* argv[] = {program.data(), nullptr};
        int rc = ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0) << "cannot start " << binary;
        // With no child, m_pid stays -1, so wait_exit returns -1 at once and the destructor sends
        // no signal.
        if (rc != 0) m_pid = -1;

        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        // The write end of stdin is switched to non-blocking so write_all can bound its waits; the
        // read ends of stdout and stderr stay blocking and are guarded by polls in read_line.
        m_in = in[1];
        ::fcntl(m_in, F_SETFL, ::fcntl(m_in, F_GETFL) | O_NONBLOCK);
        m_out = out[0];
        m_err = err[0];
    }
    // A child not yet reaped by wait_exit is killed and reaped here so no process outlives its
    // test; the pipes are closed afterwards.
    ~Bridge()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        close_stdin();
        close_stdout();
        ::close(m_err);
    }
    Bridge(Bridge const&) = delete;
    Bridge& operator=(Bridge const&) = delete;

    // Writes to the bridge's standard input; from a helper thread this can run while the main
    // thread reads stdout, as the long-line tests do.
    void write(std::string_view data) const { write_all(m_in, data); }

    // Closing the write end gives the bridge end of input, which the tests use to end it with
    // status 0.
    void close_stdin()
    {
        if (m_in >= 0) ::close(m_in);
        m_in = -1;
    }
    // Closing the read end makes later writes by the bridge fail with a broken pipe.
    void close_stdout()
    {
        if (m_out >= 0) ::close(m_out);
        m_out = -1;
    }

    // Reads one line of standard output, keeping any bytes after it in m_out_buffer for the next
    // read.
    std::optional<std::string> read_stdout_line() { return read_line(m_out, m_out_buffer); }

    // Standard output up to its end: everything the bridge wrote but the
    // test has not read yet.
    std::string rest_of_stdout()
    {
        // Loops until read_line reports end of stream, then appends the unterminated tail; this
        // only finishes once the bridge has closed standard output, otherwise the wait times out
        // as a failure.
        std::string all;
        while (auto line = read_line(m_out, m_out_buffer)) all += *line + "\n";
        return all + std::exchange(m_out_buffer, {});
    }

    std::string stderr_text()
    {
        // Reads all of standard error the same way as rest_of_stdout, so it expects the bridge to
        // have ended or closed standard error.
        std::string all;
        while (auto line = read_line(m_err, m_err_buffer)) all += *line + "\n";
        return all + std::exchange(m_err_buffer, {});
    }

    // Exit status, or 128 + signal number; -1 when it did not end in time
    // (the child is then killed).
    int wait_exit()
    {
        // Polls with WNOHANG every 5 ms until WAIT_MS has passed. A child killed by SIGKILL
        // (signal 9) gives 128 + 9 = 137, so a signal is never mistaken for statuses 0, 1 or 2.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (m_pid > 0) {
            int status = 0;
            pid_t rc = ::waitpid(m_pid, &status, WNOHANG);
            if (rc == m_pid) {
                // Once reaped, the pid is cleared so the destructor does not signal a reused
                // process id.
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (rc < 0 && errno != EINTR) break;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "bridge did not exit";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

private:
    pid_t m_pid{-1};
    int m_in{-1};
    int m_out{-1};
    int m_err{-1};
    std::string m_out_buffer;
    std::string m_err_buffer;
};

// Builds the object the bridge is expected to send, with "token" placed between the members whose
// names sort before and after it. For example, with_token("\"a\":1") gives
// {"a":1,"token":"<TOKEN>"}, and with_token("") gives {"token":"<TOKEN>"}.
std::string with_token(std::string_view members_before, std::string_view members_after = "")
{
    std::string out = "{";
    out += members_before;
    if (!members_before.empty()) out += ",";
    out += "\"token\":\"" + std::string(TOKEN) + "\"";
    if (!members_after.empty()) out += "," + std::string(members_after);
    return out + "}";
}

// One request through a running bridge: the client line goes in, the peer
// sees `expected_sent`, its answer comes out on standard output.
void expect_relayed(Bridge& bridge, Peer& peer, std::string_view client_line, std::string const& expected_sent)
{
    // The bridge is expected to send the request line before any answer is awaited; the peer reads
    // it first and only then answers.
    bridge.write(client_line);
    auto sent = peer.read_line();
    // A bridge that ended says why on its standard error (a sanitizer's report too).
    ASSERT_TRUE(sent) << "nothing sent for " << client_line << bridge.stderr_text();
    // ASSERT_TRUE above returns only from this helper, so callers check HasFatalFailure to stop
    // when the bridge has gone.
    EXPECT_EQ(*sent, expected_sent) << "for client line " << client_line;
    peer.send("answer\n");
    EXPECT_EQ(bridge.read_stdout_line(), "answer");
}

// A single peer serves every case: any connection attempt would stay queued on its listener and be
// caught by has_pending_connection.
TEST(McpBridge, MissingOrUnusableConfigurationExitsWithStatus2WithoutConnecting)
{
    Peer peer;
    std::string const port = std::to_string(peer.port());
    std::string const token(TOKEN);
    // An empty optional means the variable is left out of the environment, which differs from a
    // variable set to the empty string.
    std::optional<std::string> const unset;
    struct Case {
        std::optional<std::string> port;
        std::optional<std::string> token;
    };
    // Ports 0, 65536 and 70000 are outside the usable range; blanks, a minus sign, a doubled plus,
    // a trailing letter or a non-ASCII byte make the text unusable. A token is refused when unset,
    // empty or not valid UTF-8.
    Case const cases[] = {
        {unset, token},         {"0", token},        {"70000", token},
        {"65536", token},       {" " + port, token}, {port + " ", token},
        {"-1", token},          {"-" + port, token}, {"+", token},
        {"++" + port, token},   {"", token},         {port + "x", token},
        {"\xff" + port, token}, {port, unset},       {port, ""},
        {port, "\xff" + token},  // not UTF-8: counts as missing
        {unset, unset},
    };
    // Each case starts its own bridge, and the expected exit status, message and empty stdout are
    // checked for every case.
    for (auto const& c : cases) {
        Environment environment;
        if (c.port) environment["ORVANTA_MCP_PORT"] = *c.port;
        if (c.token) environment["ORVANTA_MCP_TOKEN"] = *c.token;
        Bridge bridge(environment);
        std::string const label = "port=" + c.port.value_or("<unset>") + " token=" + c.token.value_or("<unset>");
        EXPECT_EQ(bridge.wait_exit(), 2) << label;
        EXPECT_EQ(bridge.stderr_text(), MISSING_CONFIGURATION) << label;
        EXPECT_EQ(bridge.rest_of_stdout(), "") << label;
        EXPECT_FALSE(peer.has_pending_connection()) << label;
    }
}

// A single plus sign and leading zeros are accepted. With port 40000, for example, the bridge gets
// "+40000", "040000" and "+0040000"; "++" and "-" prefixes are refused in the test above.
TEST(McpBridge, PortWithLeadingPlusSignAndLeadingZeros)
{
    for (std::string prefix : {"+", "0", "+00"}) {
        Peer peer;
        auto environment = configured(peer.port());
        environment["ORVANTA_MCP_PORT"] = prefix + std::to_string(peer.port());
        Bridge bridge(environment);
        ASSERT_TRUE(peer.accept()) << prefix;
        expect_relayed(bridge, peer, "ping\n", "ping");
        bridge.close_stdin();
        EXPECT_EQ(bridge.wait_exit(), 0);
    }
}

TEST(McpBridge, AddsTokenToObjectsAndSendsOtherLinesAsRead)
{
    // 127 arrays inside the outer object give a nesting depth of 128, which is still rewritten;
    // deep_129 has 128 arrays, a depth of 129, and is sent unchanged.
    std::string const deep_128 = "{\"a\":" + std::string(127, '[') + std::string(127, ']') + "}";
    std::string const deep_129 = "{\"a\":" + std::string(128, '[') + std::string(128, ']') + "}";
    // Brackets inside a string do not count toward the depth, so this object is rewritten even
    // though it holds 100,000 of them.
    std::string const brackets_in_string = "{\"s\":\"" + std::string(100'000, '[') + "\"}";
    std::string very_deep;  // an object deep enough to exhaust the stack if written recursively
    for (int i = 0; i < 300'000; ++i) very_deep += "{\"a\":";
    very_deep += "1" + std::string(300'000, '}');
    struct Case {
        std::string client_line;
        std::string expected_sent;
    };
    Case const cases[] = {
        // members sorted, blanks dropped, the old token replaced
        {R"({ "jsonrpc" : "2.0", "method": "initialize", "id": 1, "token": "old" })"
         "\n",
         with_token(R"("id":1,"jsonrpc":"2.0","method":"initialize")")},
        {"{}\n", with_token("")},
        {"  \t{\"a\":1}  \r\n", with_token(R"("a":1)")},
        // byte order of names; a repeated name keeps its last value
        {R"({"b":1,"B":2,"é":3,"a":4,"b":5,"~":6})"
         "\n",
         with_token(R"("B":2,"a":4,"b":5)", R"("~":6,"é":3)")},
        // only what JSON requires is escaped; other characters stay UTF-8
        {R"({"s":"\u00e9\/\n\u001f\u007f\"\\\t\b\f\r中"})"
         "\n",
         with_token("\"s\":\"é/\\n\\u001f\x7f\\\"\\\\\\t\\b\\f\\r中\"")},
        {R"({"n":[0,-1,-9223372036854775808,18446744073709551615,18446744073709551616,1.0,1.50,1e2,0.1,1e100,-2.5E-7,1e21]})"
         "\n",
         with_token(
             R"("n":[0,-1,-9223372036854775808,18446744073709551615,1.8446744073709552e19,1.0,1.5,100.0,0.1,1e100,-2.5e-7,1e21])")},
        // beyond 64 bits: the double's shortest digits, never its exact expansion
        {R"({"n":[-18446744073709551616,123456789012345678901,123456789012345680.0,99999999999999999999999,4e22,1e16]})"
         "\n",
         with_token(R"("n":[-1.8446744073709552e19,1.2345678901234568e20,123456789012345680.0,1e23,4e22,1e16])")},
        {R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"x":18446744073709551616}})"
         "\n",
         with_token(R"("id":7,"jsonrpc":"2.0","method":"tools/call","params":{"x":1.8446744073709552e19})")},
        {R"({"params":{"x":-18446744073709551617,"y":[18446744073709551616.0,-1e19,9007199254740993]}})"
         "\n",
         with_token(R"("params":{"x":-1.8446744073709552e19,"y":[1.8446744073709552e19,-1e19,9007199254740993]})")},
        {R"({"params":{ "x" : [ true , false , null ], "token": "inner" },"id":"7"})"
         "\n",
         with_token(R"("id":"7","params":{"token":"inner","x":[true,false,null]})")},
        {deep_128 + "\n", with_token("\"a\":" + std::string(127, '[') + std::string(127, ']'))},
        {brackets_in_string + "\n", with_token("\"s\":\"" + std::string(100'000, '[') + "\"")},
        // anything else goes out exactly as read, without the token
        {deep_129 + "\n", deep_129},
        {very_deep + "\n", very_deep},
        {"hello world\n", "hello world"},
        {"  not json \t\n", "  not json \t"},
        {"not json\r\n", "not json"},
        {"a\rb\n", "a\rb"},
        {"[{\"a\":1}]\n", "[{\"a\":1}]"},
        {"\"text\"\n", "\"text\""},
        {"42\n", "42"},
        {"null\n", "null"},
        {"{\"a\":1} {\"b\":2}\n", "{\"a\":1} {\"b\":2}"},
        {"{\"a\":1}x\n", "{\"a\":1}x"},
        {"{\"a\":1,}\n", "{\"a\":1,}"},
        {"{\"n\":1e400}\n", "{\"n\":1e400}"},
        {"{\"s\":\"\\ud800\"}\n", "{\"s\":\"\\ud800\"}"},
        {"\xEF\xBB\xBF{}\n", "\xEF\xBB\xBF{}"},
        {"{/*c*/\"a\":1}\n", "{/*c*/\"a\":1}"},
        {"{\"s\":\"a\tb\"}\n", "{\"s\":\"a\tb\"}"},  // raw control character in a string
    };
    // One bridge and connection relay every case in order; each answer is read before the next
    // line is written.
    Peer peer;
    Bridge bridge(configured(peer.port()));
    ASSERT_TRUE(peer.accept());
    for (auto const& c : cases) {
        expect_relayed(bridge, peer, c.client_line, c.expected_sent);
        // Stops before the next case, since writing to a bridge that has exited would only add
        // unrelated failures.
        if (HasFatalFailure()) return;  // the bridge is gone: the next line would meet a closed pipe
    }
    bridge.close_stdin();
    EXPECT_EQ(bridge.wait_exit(), 0);
    EXPECT_EQ(bridge.stderr_text(), "");
}

// Blank lines, including those holding only CR or non-ASCII blank characters, are expected to be
// dropped without a request or an awaited answer.
TEST(McpBridge, BlankLinesSendNothingAndAwaitNothing)
{
    Peer peer;
    Bridge bridge(configured(peer.port()));
    ASSERT_TRUE(peer.accept());
    // Only after the last line does the peer see anything; no answer was
    // awaited for the blank ones.
    bridge.write("\n \t \n\r\n\xe3\x80\x80\xc2\xa0\xe2\x80\xa8\n\v\f\nping\n");
    // The first line the peer sees is "ping", which shows that no blank line was forwarded ahead
    // of it.
    EXPECT_EQ(peer.read_line(), "ping");
    peer.send("pong\n");
    EXPECT_EQ(bridge.read_stdout_line(), "pong");
    bridge.close_stdin();
    EXPECT_EQ(bridge.wait_exit(), 0);
    // After end of input the bridge half-closes its sending side, and nothing more arrives on the
    // connection.
    EXPECT_TRUE(peer.reads_end_of_stream());
    EXPECT_EQ(bridge.rest_of_stdout(), "");
}

// Only a trailing LF, or CRLF, is removed from an answer; a lone CR inside or before CRLF stays,
// as in "a\rb\r\r\n" becoming "a\rb\r".
TEST(McpBridge, AnswerLinesLoseOnlyTheirLineEnd)
{
    Peer peer;
    Bridge bridge(configured(peer.port()));
    ASSERT_TRUE(peer.accept());
    struct Case {
        std::string answer;
        std::string expected_stdout;
    };
    Case const cases[] = {
        {"{\"id\":1,\"result\":{}}\r\n", "{\"id\":1,\"result\":{}}"},
        {"\n", ""},
        {"a\rb\r\r\n", "a\rb\r"},
        {"  spaced  \n", "  spaced  "},
        {"中文\n", "中文"},
    };
    for (auto const& c : cases) {
        bridge.write("q\n");
        EXPECT_EQ(peer.read_line(), "q");
        peer.send(c.answer);
        EXPECT_EQ(bridge.read_stdout_line(), c.expected_stdout);
    }
    bridge.close_stdin();
    EXPECT_EQ(bridge.wait_exit(), 0);
    EXPECT_EQ(bridge.rest_of_stdout(), "");
}

TEST(McpBridge, LastLineWithoutLineFeedIsRelayedBeforeExit)
{
    Peer peer;
    Bridge bridge(configured(peer.port()));
    ASSERT_TRUE(peer.accept());
    // No line feed follows; closing stdin is what ends this last request, and it must still be
    // rewritten with the token and relayed.
    bridge.write("{\"id\":9}");
    bridge.close_stdin();
    EXPECT_EQ(peer.read_line(), with_token("\"id\":9"));
    peer.send("done\n");
    EXPECT_EQ(bridge.read_stdout_line(), "done");
    EXPECT_EQ(bridge.wait_exit(), 0);
    EXPECT_TRUE(peer.reads_end_of_stream());
    EXPECT_EQ(bridge.stderr_text(), "");
}

// With no request at all, end of input still half-closes the connection and exits with status 0.
TEST(McpBridge, EndOfInputEndsWithStatus0AndHalfClosesTheConnection)
{
    Peer peer;
    Bridge bridge(configured(peer.port()));
    ASSERT_TRUE(peer.accept());
    bridge.close_stdin();
    EXPECT_TRUE(peer.reads_end_of_stream());
    EXPECT_EQ(bridge.wait_exit(), 0);
    EXPECT_EQ(bridge.rest_of_stdout(), "");
    EXPECT_EQ(bridge.stderr_text(), "");
}

TEST(McpBridge, EndpointClosingWhileAnswerAwaitedEndsWithStatus0)
{
    Peer peer;
    Bridge bridge(configured(peer.port()));
    ASSERT_TRUE(peer.accept());
    bridge.write("first\n");
    EXPECT_EQ(peer.read_line(), "first");
    peer.send("one\n");
    EXPECT_EQ(bridge.read_stdout_line(), "one");
    bridge.write("second\n");
    EXPECT_EQ(peer.read_line(), "second");
    // The peer closes while the second answer is awaited; the bridge is expected to end quietly
    // with no output and no error text.
    peer.close_connection();
    EXPECT_EQ(bridge.wait_exit(), 0);
    EXPECT_EQ(bridge.rest_of_stdout(), "");
    EXPECT_EQ(bridge.stderr_text(), "");
}

// Holding a bound port without listening keeps another process from taking it, so the refusal is
// certain.
TEST(McpBridge, NothingListeningEndsWithStatus1)
{
    // A bound socket that does not listen: connections to its port are refused.
    int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);

    Bridge bridge(configured(ntohs(address.sin_port)));
    EXPECT_EQ(bridge.wait_exit(), 1);
    std::string const error = bridge.stderr_text();
    EXPECT_TRUE(error.starts_with("Error: ")) << error;
    EXPECT_NE(error.find("ConnectionRefused"), std::string::npos) << error;
    // The message must hold both the error kind name and the errno number for a refused
    // connection.
    EXPECT_NE(error.find(std::to_string(ECONNREFUSED)), std::string::npos) << error;
    EXPECT_TRUE(error.ends_with("\n")) << error;
    EXPECT_EQ(bridge.rest_of_stdout(), "");
    ::close(holder);
}

TEST(McpBridge, InvalidUtf8FromTheClientEndsWithStatus1)
{
    std::string const inputs[] = {
        "\xff\n",
        "{\"a\":\"\xc3\x28\"}\n",
        "\xc0\xaf\n",          // overlong
        "\xed\xa0\x80\n",      // surrogate
        "\xf4\x90\x80\x80\n",  // above U+10FFFF
        "\xe2\x82",            // cut short by the end of input
    };
    // Each input gets its own bridge, because every one of them is expected to end the bridge with
    // status 1.
    for (auto const& input : inputs) {
        Peer peer;
        Bridge bridge(configured(peer.port()));
        ASSERT_TRUE(peer.accept());
        bridge.write(input);
        bridge.close_stdin();
        EXPECT_EQ(bridge.wait_exit(), 1);
        // The bad line must not reach the endpoint; the connection is only closed.
        EXPECT_TRUE(peer.reads_end_of_stream()) << "something was sent for a bad line";
        std::string const error = bridge.stderr_text();
        EXPECT_TRUE(error.starts_with("Error: ")) << error;
        EXPECT_NE(error.find("InvalidData"), std::string::npos) << error;
        EXPECT_EQ(bridge.rest_of_stdout(), "");
    }
}

TEST(McpBridge, InvalidUtf8FromTheEndpointEndsWithStatus1)
{
    Peer peer;
    Bridge bridge(configured(peer.port()));
    ASSERT_TRUE(peer.accept());
    bridge.write("ok?\n");
    EXPECT_EQ(peer.read_line(), "ok?");
    // An answer with a byte that is not UTF-8 ends the bridge before anything is written to
    // standard output.
    peer.send("bad \xfe answer\n");
    EXPECT_EQ(bridge.wait_exit(), 1);
    EXPECT_EQ(bridge.rest_of_stdout(), "");
    std::string const error = bridge.stderr_text();
    EXPECT_TRUE(error.starts_with("Error: ")) << error;
    EXPECT_NE(error.find("InvalidData"), std::string::npos) << error;
}

// 4 × 1024 × 1024 = 4194304 bytes, the figure in the request-too-long message below; the line feed
// is not counted.
constexpr std::size_t MAX_REQUEST_LINE = std::size_t{4} * 1024 * 1024;
// 32 × 1024 × 1024 = 33554432 bytes, the figure in the answer-too-long message.
constexpr std::size_t MAX_ANSWER_LINE = std::size_t{32} * 1024 * 1024;

// Members are written in byte order (error, id, jsonrpc), matching the bridge's sorted output. The
// id is raw JSON, so a string id is passed with its quotes, as in "\"r-1\"", and a missing id as
// "null".
std::string error_answer(int code, std::string_view message, std::string_view id)
{
    return "{\"error\":{\"code\":" + std::to_string(code) + ",\"message\":\"" + std::string(message) +
           "\"},\"id\":" + std::string(id) + ",\"jsonrpc\":\"2.0\"}";
}

// A client line of `size` bytes holding one JSON object with id 1.
std::string request_of_size(std::size_t size)
{
    // The head is 18 bytes and the closing quote and brace are 2, so size must be at least 20; the
    // rest is filled with 'x' to reach exactly size bytes.
    std::string const head = "{\"id\":1,\"params\":\"";
    return head + std::string(size - head.size() - 2, 'x') + "\"}";
}

TEST(McpBridge, RequestLinesUpToTheirBoundPassWholeLongerOnesGetAnErrorAnswer)
{
    Peer peer;
    Bridge bridge(configured(peer.port()));
    ASSERT_TRUE(peer.accept());
    // Pipes and socket buffers are far smaller than the lines, so the client
    // writes on a thread of its own while the peer and standard output are read.
    std::string const at_bound = request_of_size(MAX_REQUEST_LINE);
    std::string const over_bound = request_of_size(MAX_REQUEST_LINE + 1);
    // Ended by CRLF, this bare line of 4194304 bytes is still expected to pass, so the CR is taken
    // as part of the line end and not counted.
    std::string const bare_at_bound(MAX_REQUEST_LINE, 'z');
    std::thread client([&] {
        // Every line goes out in one write; the last over_bound has no line feed and is ended by
        // closing stdin.
        bridge.write(at_bound + "\n" + over_bound + "\n" + bare_at_bound + "\r\n" + over_bound);
        bridge.close_stdin();
    });
    auto sent = peer.read_line();
    ASSERT_TRUE(sent);
    // Compared with == rather than EXPECT_EQ so a mismatch prints only a size, not megabytes of
    // text; substr strips the outer braces so with_token can insert the token after "id" and
    // "params".
    EXPECT_TRUE(*sent == with_token(at_bound.substr(1, at_bound.size() - 2))) << "size " << sent->size();
    peer.send("one\n");
    EXPECT_EQ(bridge.read_stdout_line(), "one");
    // Nothing of the longer line reaches the endpoint; the client hears why.
    std::string const too_long = error_answer(-32600, "请求行超过 4194304 字节的上限", "null");
    EXPECT_EQ(bridge.read_stdout_line(), too_long);
    sent = peer.read_line();
    ASSERT_TRUE(sent);
    EXPECT_TRUE(*sent == bare_at_bound) << "size " << sent->size();
    peer.send("two\n");
    EXPECT_EQ(bridge.read_stdout_line(), "two");
    // The last line, ended by the end of input, is bounded the same way.
    EXPECT_EQ(bridge.read_stdout_line(), too_long);
    client.join();
    EXPECT_EQ(bridge.wait_exit(), 0);
    EXPECT_TRUE(peer.reads_end_of_stream());
    EXPECT_EQ(bridge.rest_of_stdout(), "");
    EXPECT_EQ(bridge.stderr_text(), "");
}

TEST(McpBridge, AnswerLinesUpToTheirBoundPassWholeLongerOnesGetAnErrorAnswer)
{
    Peer peer;
    Bridge bridge(configured(peer.port()));
    ASSERT_TRUE(peer.accept());
    // Exactly MAX_ANSWER_LINE bytes, which is expected to pass with either LF or CRLF as the line
    // end.
    std::string const at_bound(MAX_ANSWER_LINE, 'y');
    struct Case {
        std::string answer;
        std::string expected_stdout;
    };
    // One byte over the bound gives an error answer carrying the id of the request being answered,
    // here "r-1".
    Case const cases[] = {
        {at_bound + "\n", at_bound},
        {at_bound + "\r\n", at_bound},
        {at_bound + "y\n", error_answer(-32603, "端点应答超过 33554432 字节的上限", "\"r-1\"")},
        // the next answer still belongs to the next request
        {"short\n", "short"},
    };
    for (auto const& c : cases) {
        bridge.write("{\"id\":\"r-1\"}\n");
        EXPECT_EQ(peer.read_line(), with_token("\"id\":\"r-1\""));
        // A 32 MiB answer is far larger than the socket and pipe buffers, so the peer sends from a
        // thread while the main thread drains standard output.
        std::thread endpoint([&] { peer.send(c.answer); });
        auto shown = bridge.read_stdout_line();
        endpoint.join();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(*shown == c.expected_stdout) << "size " << shown->size();
    }
    // An answer too long and cut off by the end of the connection.
    bridge.write("{\"id\":5}\n");
    EXPECT_EQ(peer.read_line(), with_token("\"id\":5"));
    // The answer exceeds the bound and then the connection ends without a line feed; the bridge
    // must still give an error answer with id 5.
    std::thread endpoint([&] {
        peer.send(at_bound + "yy");
        peer.close_connection();
    });
    // Exit status 0 is expected below, so this error answer does not end the bridge by itself; end
    // of input does.
    EXPECT_EQ(bridge.read_stdout_line(), error_answer(-32603, "端点应答超过 33554432 字节的上限", "5"));
    endpoint.join();
    bridge.close_stdin();
    EXPECT_EQ(bridge.wait_exit(), 0);
    EXPECT_EQ(bridge.rest_of_stdout(), "");
    EXPECT_EQ(bridge.stderr_text(), "");
}

TEST(McpBridge, ClientLinesHoldingNulAreRefusedAndNotSent)
{
    Peer peer;
    Bridge bridge(configured(peer.port()));
    ASSERT_TRUE(peer.accept());
    // The s suffix makes std::string literals that keep their embedded NUL bytes; a plain
    // character literal would stop at the first NUL.
    std::string const lines[] = {
        "{\"id\":1}\0{\"method\":\"tools/call\"}"s,
        "{\"id\":2,\"s\":\"a\0b\"}"s,
        "\0"s,
        "ping\0"s,
    };
    for (auto const& line : lines) {
        bridge.write(line + "\n");
        // Each refused line gets an error answer with id null, even when an id appears before the
        // NUL.
        EXPECT_EQ(bridge.read_stdout_line(), error_answer(-32700, "请求行含有 NUL 字符", "null"));
    }
    // The endpoint saw none of them: the next line is the first it reads.
    expect_relayed(bridge, peer, "{\"id\":3}\n", with_token("\"id\":3"));
    bridge.close_stdin();
    EXPECT_EQ(bridge.wait_exit(), 0);
    EXPECT_TRUE(peer.reads_end_of_stream());
    EXPECT_EQ(bridge.stderr_text(), "");
}

TEST(McpBridge, SilentEndpointGetsAnErrorAnswerAndEndsTheBridgeWithStatus1)
{
    // Both kinds of silence must produce the same error answer, exit status and error text.
    enum class Endpoint { ReadsButNeverAnswers, NeverReads };
    for (auto silence : {Endpoint::ReadsButNeverAnswers, Endpoint::NeverReads}) {
        Peer peer;
        // The second constructor argument selects a different program binary for this test only.
        Bridge bridge(configured(peer.port()), ORVANTA_MCP_SHORT_TIMEOUT_BINARY);
        ASSERT_TRUE(peer.accept());
        // An endpoint that answers in time is relayed as always.
        expect_relayed(bridge, peer, "{\"id\":1}\n", with_token("\"id\":1"));
        std::thread client;
        if (silence == Endpoint::ReadsButNeverAnswers) {
            bridge.write("{\"id\":\"slow\",\"method\":\"tools/call\"}\n");
            EXPECT_EQ(peer.read_line(), with_token("\"id\":\"slow\",\"method\":\"tools/call\""));
        } else {
            // More than the socket buffers hold: the send itself cannot finish.
            std::string const big = "{\"id\":\"slow\",\"p\":\"" + std::string(MAX_REQUEST_LINE - 30, 'x') + "\"}\n";
            // big is captured by copy and written from a thread, because write_all would otherwise
            // hold up the main thread; once the bridge has exited, the write fails and the thread
            // ends.
            client = std::thread([&bridge, big] { bridge.write(big); });
        }
        // The error answer carries the id of the unanswered request.
        EXPECT_EQ(bridge.read_stdout_line(), error_answer(-32001, "端点 2 秒内没有应答", "\"slow\""));
        EXPECT_EQ(bridge.wait_exit(), 1);
        if (client.joinable()) client.join();
        std::string const error = bridge.stderr_text();
        EXPECT_TRUE(error.starts_with("Error: ")) << error;
        EXPECT_NE(error.find("TimedOut"), std::string::npos) << error;
        EXPECT_EQ(bridge.rest_of_stdout(), "");
        // Only the reading endpoint can check for a clean end of stream; the one that never reads
        // still has the unread request queued on its connection.
        if (silence == Endpoint::ReadsButNeverAnswers) {
            EXPECT_TRUE(peer.reads_end_of_stream());
        }
    }
}

TEST(McpBridge, ClosedStandardOutputEndsWithStatus1NotASignal)
{
    Peer peer;
    Bridge bridge(configured(peer.port()));
    ASSERT_TRUE(peer.accept());
    // Closing the read end of stdout makes the bridge's next write to standard output fail with a
    // broken pipe.
    bridge.close_stdout();
    bridge.write("hello\n");
    EXPECT_EQ(peer.read_line(), "hello");
    peer.send("world\n");
    // Status 1 rather than 128 + 13 = 141 shows the broken pipe was handled as an error and did
    // not kill the bridge through SIGPIPE.
    EXPECT_EQ(bridge.wait_exit(), 1);
    std::string const error = bridge.stderr_text();
    EXPECT_TRUE(error.starts_with("Error: ")) << error;
    EXPECT_NE(error.find("BrokenPipe"), std::string::npos) << error;
    EXPECT_TRUE(peer.reads_end_of_stream());
}

TEST(McpBridge, ResetConnectionOnSendEndsWithStatus1)
{
    Peer peer;
    Bridge bridge(configured(peer.port()));
    ASSERT_TRUE(peer.accept());
    // The reset reaches the bridge before it sends anything, so its first send to the endpoint
    // fails.
    peer.reset_connection();
    bridge.write("one\n");
    EXPECT_EQ(bridge.wait_exit(), 1);
    std::string const error = bridge.stderr_text();
    EXPECT_TRUE(error.starts_with("Error: ")) << error;
    // No answer was received, so standard output must stay empty.
    EXPECT_EQ(bridge.rest_of_stdout(), "");
}

}  // namespace
