/*
 * Builds one curl easy handle per transfer with fixed TLS, signal and callback settings.
 * Everything curl points into lives in a heap State owned by the HttpTransfer, so moving the
 * object never moves those addresses. create() makes the handle; callers then add options, headers
 * and sinks, call perform(), and afterwards read the status, announced length or error text.
 */
#include "util/http_transfer.hpp"

namespace orvanta {

namespace {

bool global_init()
{
    // A function-local static runs curl_global_init once, on first use, and every later call
    // reuses its result.
    static bool const s_initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return s_initialised;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Hands a piece of the response to the sink `user` points to.
size_t deliver(char* data, size_t size, size_t count, void* user)
{
    auto const& sink = *static_cast<HttpTransfer::Sink const*>(user);
    size_t const length = size * count;
    // Returning fewer bytes than were handed over makes curl abort the transfer; with no sink set,
    // the data is acknowledged and dropped.
    if (sink && !sink(std::string_view(data, length))) return 0;
    return length;
}

}  // namespace

// Kept at one address for the transfer's life: curl holds pointers to the
// error buffer and to the sinks.
struct HttpTransfer::State {
    std::unique_ptr<CURL, EasyDeleter> handle;
    std::unique_ptr<curl_slist, ListDeleter> headers;
    Sink header_sink;
    Sink body_sink;
    char error_text[CURL_ERROR_SIZE] = {};
};

std::optional<HttpTransfer> HttpTransfer::create(std::string const& url, char const* protocols, char const* user_agent)
{
    if (!global_init()) return std::nullopt;
    auto state = std::make_unique<State>();
    state->handle.reset(curl_easy_init());
    if (!state->handle) return std::nullopt;
    CURL* curl = state->handle.get();
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, state->error_text);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    // The peer certificate must chain to a trusted authority, and the value 2 also requires its
    // name to match the URL's host.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Signals would reach the whole process; time limits work without them.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, deliver);
    // Each callback gets the address of its own Sink inside State; on_header and on_body later
    // replace the Sink stored there, so these pointers stay valid.
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state->header_sink);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, deliver);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state->body_sink);
    return HttpTransfer(std::move(state));
}

HttpTransfer::HttpTransfer(std::unique_ptr<State> state) : m_state(std::move(state)) {}
HttpTransfer::HttpTransfer(HttpTransfer&&) noexcept = default;
HttpTransfer& HttpTransfer::operator=(HttpTransfer&&) noexcept = default;
HttpTransfer::~HttpTransfer() = default;

CURL* HttpTransfer::handle() const { return m_state->handle.get(); }

bool HttpTransfer::add_header(std::string const& line)
{
    // curl_slist_append returns the list head, or null while leaving the old list intact.
    auto* grown = curl_slist_append(m_state->headers.get(), line.c_str());
    if (!grown) return false;
    (void)m_state->headers.release();
    m_state->headers.reset(grown);
    // Set again each time because the head is new after the first append.
    curl_easy_setopt(handle(), CURLOPT_HTTPHEADER, grown);
    return true;
}

void HttpTransfer::on_header(Sink sink) { m_state->header_sink = std::move(sink); }

void HttpTransfer::on_body(Sink sink) { m_state->body_sink = std::move(sink); }

CURLcode HttpTransfer::perform() { return curl_easy_perform(handle()); }

long HttpTransfer::response_code() const
{
    long status = 0;
    curl_easy_getinfo(handle(), CURLINFO_RESPONSE_CODE, &status);
    return status;
}

std::optional<uint64_t> HttpTransfer::content_length() const
{
    curl_off_t length = -1;
    curl_easy_getinfo(handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // curl reports -1 when the server announced no length.
    if (length < 0) return std::nullopt;
    return static_cast<uint64_t>(length);
}

std::string HttpTransfer::error_text(CURLcode code) const
{
    // error_text starts zeroed, so an empty buffer means curl gave no detailed text.
    if (m_state->error_text[0]) return m_state->error_text;
    return curl_easy_strerror(code);
}

}  // namespace orvanta
