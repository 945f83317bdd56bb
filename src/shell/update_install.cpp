#include "shell/update_install.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fmt/core.h>

#include "codec.hpp"
#include "shell/minisign.hpp"

namespace orvanta::shell {

namespace {

struct Transfer {
    CURL* curl;
    DownloadCallbacks const* callbacks;
    uint64_t max_bytes;
    std::vector<uint8_t> body;
    bool started = false;
    bool too_large = false;
};

void announce_start(Transfer& transfer)
{
    if (transfer.started) return;
    transfer.started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (transfer.callbacks->started)
        transfer.callbacks->started(length >= 0 ? std::optional<uint64_t>(static_cast<uint64_t>(length)) : std::nullopt);
}

size_t on_data(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    size_t length = size * count;
    if (transfer.max_bytes > 0 && length > transfer.max_bytes - transfer.body.size()) {
        transfer.too_large = true;
        return 0;  // ends the transfer with a write error
    }
    announce_start(transfer);
    transfer.body.insert(transfer.body.end(), data, data + length);
    if (transfer.callbacks->progress) transfer.callbacks->progress(length);
    return length;
}

}  // namespace

Result<std::vector<uint8_t>> https_get(std::string const& url, long timeout_seconds, uint64_t max_bytes,
                                       DownloadCallbacks const& callbacks)
{
    return fetch(url, FetchOptions{.timeout_seconds = timeout_seconds, .max_bytes = max_bytes}, callbacks);
}

Result<std::vector<uint8_t>> fetch(std::string const& url, FetchOptions const& options, DownloadCallbacks const& callbacks)
{
    auto const timeout_seconds = options.timeout_seconds;
    static bool const initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) return fail(AppError::custom("the HTTP client could not be initialised"));
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return fail(AppError::custom("the HTTP client could not be initialised"));
    Transfer transfer{curl.get(), &callbacks, options.max_bytes, {}};
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, options.protocols);
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, options.protocols);
    // Refused at once when the server announces more; the write callback counts the rest.
    if (options.max_bytes > 0)
        curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
    if (timeout_seconds > 0) curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeout_seconds);
    // A transfer that stalls below 1 KiB/s for a minute is given up.
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1024L);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "Orvanta-Updater/" ORVANTA_VERSION);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    CURLcode code = curl_easy_perform(curl.get());
    if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED)
        return fail(AppError::custom(
            fmt::format("download of {} failed: larger than {} bytes", url, options.max_bytes)));
    if (code != CURLE_OK)
        return fail(AppError::custom(fmt::format("download of {} failed: {}", url,
                                                 error_text[0] ? error_text : curl_easy_strerror(code))));
    announce_start(transfer);
    return std::move(transfer.body);
}

bool trusted_comment_names_version(std::string_view comment, std::string_view version)
{
    if (version.empty()) return false;
    while (!comment.empty()) {
        auto start = comment.find_first_not_of(" \t");
        if (start == std::string_view::npos) break;
        comment.remove_prefix(start);
        auto word = comment.substr(0, comment.find_first_of(" \t"));
        if (word.size() == 8 + version.size() && word.starts_with("version:") && word.substr(8) == version) return true;
        comment.remove_prefix(word.size());
    }
    return false;
}

Result<void> verify_update(std::string_view pubkey_base64, std::string_view signature_base64,
                           std::span<uint8_t const> bytes, std::string_view version)
{
    auto key = TRY(decode_minisign_public_key(pubkey_base64));
    auto signature = base64_decode(signature_base64);
    if (!signature) return fail(AppError::custom(fmt::format("the update's signature is not base64: {}", signature.error())));
    std::string_view signature_file(reinterpret_cast<char const*>(signature->data()), signature->size());
    auto verified = verify_minisign(key, signature_file, bytes);
    if (!verified) return fail(AppError::custom(fmt::format("update refused: {}", verified.error().text())));
    if (!trusted_comment_names_version(*verified, version))
        return fail(AppError::custom(
            fmt::format("update refused: the signature's trusted comment does not name version {}", version)));
    return {};
}

Result<void> install_program_file(std::filesystem::path const& program, std::span<uint8_t const> bytes)
{
    if (program.empty() || !program.has_parent_path()) return fail(AppError::io("the program path is unknown"));
    auto pattern = (program.parent_path() / ("." + program.filename().string() + ".update-XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return fail(AppError::from_errno(errno));
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return fail(AppError::from_errno(err));
    };
    size_t written = 0;
    while (written < bytes.size()) {
        auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        written += static_cast<size_t>(n);
    }
    if (::fchmod(fd, 0755) != 0 || ::fsync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(pattern.c_str());
        return fail(AppError::from_errno(err));
    }
    if (std::rename(pattern.c_str(), program.c_str()) != 0) {
        int err = errno;
        ::unlink(pattern.c_str());
        return fail(AppError::from_errno(err));
    }
    return {};
}

}  // namespace orvanta::shell
