#include "services/provider/http_client.hpp"

#include <atomic>
#include <memory>

#include <curl/curl.h>
#include <fmt/core.h>

#include "util/http_transfer.hpp"
#include "util/text.hpp"

namespace orvanta::provider::http {

namespace {

std::atomic<int64_t> s_timeout_ms = 60'000;

// No chat reply, model list or error page of a provider comes near this; a
// body that goes past it is cut off rather than held in memory.
constexpr size_t MAX_BODY_BYTES = size_t{4} << 20;
constexpr char const* BODY_TOO_LARGE = "响应体超过 4 MiB 上限";

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

bool has_control_character(std::string_view value)
{
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

std::unexpected<Failure> send_failure(std::string text)
{
    return std::unexpected(Failure{Stage::Send, std::move(text)});
}

// Only an explicit http or https URL may carry a key.
std::optional<std::string> check_url(std::string const& url)
{
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed) return "URL 解析失败";
    if (auto rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK)
        return fmt::format("无效的 URL: {}", curl_url_strerror(rc));
    CurlText scheme;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK || !scheme.text)
        return "URL 缺少协议";
    std::string_view name(scheme.text);
    if (name != "http" && name != "https") return fmt::format("不支持的 URL 协议: {}", name);
    return std::nullopt;
}

}  // namespace

std::chrono::milliseconds request_timeout() { return std::chrono::milliseconds(s_timeout_ms.load()); }

void set_request_timeout(std::chrono::milliseconds timeout) { s_timeout_ms = timeout.count(); }

std::expected<Response, Failure> perform(Request const& request, BodyPolicy policy)
{
    auto transfer = HttpTransfer::create(request.url, "http,https", "Orvanta/" ORVANTA_VERSION);
    if (!transfer) return std::unexpected(Failure{Stage::Build, "curl_easy_init 失败"});

    if (auto problem = check_url(request.url)) return send_failure(*problem);

    for (auto const& [name, value] : request.headers) {
        // A line break in a header value would let it inject further headers.
        if (has_control_character(name) || has_control_character(value))
            return send_failure(fmt::format("请求头 {} 含有控制字符", text::utf8_lossy(name)));
        // "Name;" is curl's way to send a header with an empty value.
        auto line = value.empty() ? fmt::format("{};", name) : fmt::format("{}: {}", name, value);
        if (!transfer->add_header(line)) return send_failure("请求头构建失败");
    }
    if (!transfer->add_header("Expect:")) return send_failure("请求头构建失败");

    bool headers_done = false;  // a final (non-1xx) response's headers are complete
    bool skipped = false;       // stopped on purpose before the body
    bool too_large = false;     // stopped on purpose once the body passed its bound
    long status = 0;
    std::string body;
    transfer->on_header([&](std::string_view line) {
        if (line != "\r\n" && line != "\n") return true;
        long const code = transfer->response_code();
        if (code < 200) return true;
        headers_done = true;
        status = code;
        if (policy == BodyPolicy::SkipWhenSuccessful && code <= 299) {
            skipped = true;
            return false;  // ends the transfer without reading the body
        }
        return true;
    });
    transfer->on_body([&](std::string_view piece) {
        if (piece.size() > MAX_BODY_BYTES - body.size()) {
            too_large = true;
            return false;
        }
        body.append(piece);
        return true;
    });
    transfer->set(CURLOPT_FOLLOWLOCATION, 0L);
    transfer->set(CURLOPT_TIMEOUT_MS, static_cast<long>(s_timeout_ms.load()));
    if (request.method == "POST") {
        std::string_view sent = request.body ? std::string_view(*request.body) : std::string_view{};
        transfer->set(CURLOPT_POST, 1L);
        transfer->set(CURLOPT_POSTFIELDS, sent.data());
        transfer->set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sent.size()));
    } else {
        transfer->set(CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = transfer->perform();
    if (skipped) return Response{status, {}};
    if (too_large) return std::unexpected(Failure{Stage::Read, BODY_TOO_LARGE, status});
    if (code != CURLE_OK) {
        std::string text = text::utf8_lossy(transfer->error_text(code));
        if (headers_done) return std::unexpected(Failure{Stage::Read, std::move(text), status});
        return send_failure(std::move(text));
    }
    if (!headers_done) status = transfer->response_code();
    return Response{status, text::utf8_lossy(body)};
}

}  // namespace orvanta::provider::http
