#pragma once
// One HTTP exchange with a model provider over libcurl: a fresh client per
// call, one total time limit, no retries, no redirects, TLS verified.

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta::provider::http {

struct Request {
    std::string_view method;  // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;
};

enum class BodyPolicy { Read, SkipWhenSuccessful };

// Where an exchange broke: building the client, before the response's
// headers were complete (send), or while reading the body.
enum class Stage { Build, Send, Read };

struct Failure {
    Stage stage;
    std::string text;  // the client library's words; never holds a header value
    long status = 0;   // known once the headers are in (read failures)
};

struct Response {
    long status = 0;
    std::string body;  // UTF-8, invalid sequences replaced; empty when skipped
};

// Only http and https URLs with an explicit scheme are accepted, and header
// values may hold no control characters; both are refused as send failures.
// A body longer than 4 MiB is not read further: a read failure.
std::expected<Response, Failure> perform(Request const& request, BodyPolicy policy = BodyPolicy::Read);

// The total limit of one exchange (connection, sending and the whole body): 60 s.
std::chrono::milliseconds request_timeout();
// Tests only.
void set_request_timeout(std::chrono::milliseconds timeout);

}  // namespace orvanta::provider::http
