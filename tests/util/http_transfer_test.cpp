// The shared libcurl transfer against a real HTTP server on 127.0.0.1: what
// its sinks see, how a sink stops a transfer, and the texts of failures.

#include "util/http_transfer.hpp"

#include <gtest/gtest.h>

#include "support/local_server.hpp"

namespace orvanta {
namespace {

using test::LocalServer;

// The whole 100,000-byte body must arrive through the body sink, and the header sink sees each
// header line as sent, the status line first and the blank CRLF line ending the headers last.
TEST(HttpTransfer, SinksSeeHeadersAndBodyAndHeadersAreSent)
{
    LocalServer server;
    server.answer(201, std::string(100'000, 'b'), "text/plain");
    // The second argument is the allowed scheme list and the third the User-Agent, which the
    // server's record is checked against below.
    auto transfer = HttpTransfer::create(server.base() + "/path", "http", "Agent/1");
    ASSERT_TRUE(transfer);
    ASSERT_TRUE(transfer->add_header("X-One: 1"));
    ASSERT_TRUE(transfer->add_header("X-Two: 2"));
    std::vector<std::string> header_lines;
    std::string body;
    transfer->on_header([&](std::string_view line) {
        header_lines.emplace_back(line);
        return true;
    });
    transfer->on_body([&](std::string_view piece) {
        body.append(piece);
        return true;
    });
    ASSERT_EQ(transfer->perform(), CURLE_OK);
    EXPECT_EQ(transfer->response_code(), 201);
    EXPECT_EQ(transfer->content_length(), 100'000u);
    EXPECT_EQ(body, std::string(100'000, 'b'));
    ASSERT_FALSE(header_lines.empty());
    EXPECT_TRUE(header_lines.front().starts_with("HTTP/1.1 201")) << header_lines.front();
    EXPECT_EQ(header_lines.back(), "\r\n");

    // The server records each request, so the test sees what the transfer actually sent.
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/path");
    EXPECT_EQ(seen[0].header("X-One"), "1");
    EXPECT_EQ(seen[0].header("X-Two"), "2");
    EXPECT_EQ(seen[0].header("User-Agent"), "Agent/1");
}

TEST(HttpTransfer, ASinkThatRefusesStopsTheTransfer)
{
    LocalServer server;
    server.answer(200, std::string(100'000, 'b'), "text/plain");
    // Runs once with the header sink refusing and once with the body sink refusing its first
    // piece.
    for (bool stop_in_headers : {true, false}) {
        auto transfer = HttpTransfer::create(server.base(), "http", "Agent/1");
        ASSERT_TRUE(transfer);
        size_t body_bytes = 0;
        transfer->on_header([&](std::string_view) { return !stop_in_headers; });
        transfer->on_body([&](std::string_view piece) {
            body_bytes += piece.size();
            return false;
        });
        auto code = transfer->perform();
        // Either refusal ends the transfer with CURLE_WRITE_ERROR and a non-empty error text.
        EXPECT_EQ(code, CURLE_WRITE_ERROR);
        EXPECT_FALSE(transfer->error_text(code).empty());
        // The body sink returns false on its first piece, so less than the whole body is counted;
        // when headers are refused, no body byte reaches it at all.
        EXPECT_LT(body_bytes, 100'000u);
        if (stop_in_headers) {
            EXPECT_EQ(body_bytes, 0u);
        }
    }
}

TEST(HttpTransfer, FailuresSayWhatWentWrong)
{
    // Nothing listens on port 9 of the loopback address.
    auto refused = HttpTransfer::create("http://127.0.0.1:9/", "http", "Agent/1");
    ASSERT_TRUE(refused);
    auto code = refused->perform();
    EXPECT_EQ(code, CURLE_COULDNT_CONNECT);
    EXPECT_NE(refused->error_text(code).find("127.0.0.1"), std::string::npos) << refused->error_text(code);
    // A transfer that never got a response reports code 0.
    EXPECT_EQ(refused->response_code(), 0);

    // A scheme outside the allowed list is refused before any connection.
    auto other = HttpTransfer::create("https://127.0.0.1:9/", "http", "Agent/1");
    ASSERT_TRUE(other);
    code = other->perform();
    EXPECT_EQ(code, CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_FALSE(other->error_text(code).empty());

    // Without a detailed text the code's own text is given.
    auto fresh = HttpTransfer::create("http://127.0.0.1:9/", "http", "Agent/1");
    ASSERT_TRUE(fresh);
    // error_text falls back to curl_easy_strerror when the transfer holds no detailed message,
    // here because it never ran.
    EXPECT_EQ(fresh->error_text(CURLE_COULDNT_RESOLVE_HOST), curl_easy_strerror(CURLE_COULDNT_RESOLVE_HOST));
}

}  // namespace
}  // namespace orvanta
