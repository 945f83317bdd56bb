#include "services/provider/http_client.hpp"

#include <atomic>
#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <fmt/core.h>

#include "util/text.hpp"

namespace orvanta::provider::http {

namespace {

std::atomic<int64_t> s_timeout_ms = 60'000;

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

// What the callbacks learn while the exchange runs.
struct Transfer {
    CURL* handle = nullptr;
    BodyPolicy policy = BodyPolicy::Read;
    bool headers_done = false;  // a final (non-1xx) response's headers are complete
    bool skipped = false;       // stopped on purpose before the body
    long status = 0;
    std::string body;
};

size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    size_t length = size * count;
    std::string_view line(data, length);
    if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200) {
            transfer.headers_done = true;
            transfer.status = status;
            if (transfer.policy == BodyPolicy::SkipWhenSuccessful && status <= 299) {
                transfer.skipped = true;
                return 0;  // ends the transfer without reading the body
            }
        }
    }
    return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.body.append(data, size * count);
    return size * count;
}

void global_init()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool has_control_character(std::string_view value)
{
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

std::unexpected<Failure> send_failure(std::string text) { return std::unexpected(Failure{Stage::Send, std::move(text)}); }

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
    global_init();
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) return std::unexpected(Failure{Stage::Build, "curl_easy_init 失败"});
    CURL* curl = handle.get();

    if (auto problem = check_url(request.url)) return send_failure(*problem);

    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto add_header = [&](std::string const& line) {
        auto* grown = curl_slist_append(headers.get(), line.c_str());
        if (!grown) return false;
        headers.release();
        headers.reset(grown);
        return true;
    };
    for (auto const& [name, value] : request.headers) {
        // A line break in a header value would let it inject further headers.
        if (has_control_character(name) || has_control_character(value))
            return send_failure(fmt::format("请求头 {} 含有控制字符", text::utf8_lossy(name)));
        // "Name;" is curl's way to send a header with an empty value.
        auto line = value.empty() ? fmt::format("{};", name) : fmt::format("{}: {}", name, value);
        if (!add_header(line)) return send_failure("请求头构建失败");
    }
    if (!add_header("Expect:")) return send_failure("请求头构建失败");

    Transfer transfer;
    transfer.handle = curl;
    transfer.policy = policy;
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Orvanta/" ORVANTA_VERSION);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(s_timeout_ms.load()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    if (request.method == "POST") {
        std::string_view body = request.body ? std::string_view(*request.body) : std::string_view{};
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = curl_easy_perform(curl);
    if (transfer.skipped) return Response{transfer.status, {}};
    if (code != CURLE_OK) {
        std::string text = error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(code));
        text = text::utf8_lossy(text);
        if (transfer.headers_done) return std::unexpected(Failure{Stage::Read, std::move(text), transfer.status});
        return send_failure(std::move(text));
    }
    if (!transfer.headers_done) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        transfer.status = status;
    }
    return Response{transfer.status, text::utf8_lossy(transfer.body)};
}

}  // namespace orvanta::provider::http
