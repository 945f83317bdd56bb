#pragma once
// One HTTP transfer over libcurl, shared by the model-provider client and the
// updater: the library set up once per process, TLS always verified, no
// signals, the client's own error text kept. Each caller adds the options
// that make its policy (redirects, time and size limits, headers) with set().

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <curl/curl.h>

namespace orvanta {

class HttpTransfer {
public:
    // Receives a piece of the response; false stops the transfer, which
    // perform() then reports as a write error.
    using Sink = std::function<bool(std::string_view)>;

    // A GET of `url` restricted to `protocols` (curl's list, e.g. "http,https");
    // absent when the client library cannot be set up.
    static std::optional<HttpTransfer> create(std::string const& url, char const* protocols, char const* user_agent);

    HttpTransfer(HttpTransfer&&) noexcept;
    HttpTransfer& operator=(HttpTransfer&&) noexcept;
    ~HttpTransfer();

    template <typename T>
    void set(CURLoption option, T value)
    {
        curl_easy_setopt(handle(), option, value);
    }
    // Adds one request header line ("Name: value"); false when it could not be stored.
    bool add_header(std::string const& line);
    // Each response header line as received, line break included.
    void on_header(Sink sink);
    // The response body as it arrives; without a sink it is dropped.
    void on_body(Sink sink);

    CURLcode perform();
    // The last response's status; 0 before any.
    long response_code() const;
    // The body length the server announced, when it did.
    std::optional<uint64_t> content_length() const;
    // What went wrong in a failed perform(): the client's detailed text when
    // it gave one, else the text of `code`.
    std::string error_text(CURLcode code) const;

private:
    struct State;
    explicit HttpTransfer(std::unique_ptr<State> state);
    CURL* handle() const;

    std::unique_ptr<State> m_state;
};

}  // namespace orvanta
