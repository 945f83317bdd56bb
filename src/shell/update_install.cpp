/*
 * Carries out the updater's download-check-install sequence. fetch pulls a URL into memory over
 * curl, capped by size and time, and reports start and progress through the callbacks.
 * verify_update accepts the bytes only if the minisign signature verifies with the configured key
 * and its trusted comment names the offered version. install_program_file then swaps the program
 * file through a temporary file and a rename. Installing bytes that were not verified first skips
 * the only check on their origin.
 */
#include "shell/update_install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fmt/core.h>

#include "shell/minisign.hpp"
#include "util/codec.hpp"
#include "util/file_io.hpp"
#include "util/http_transfer.hpp"

namespace orvanta::shell {

// fetch restricted to the default "https" scheme.
Result<std::vector<uint8_t>> https_get(std::string const& url, long timeout_seconds, uint64_t max_bytes,
                                       DownloadCallbacks const& callbacks)
{
    return fetch(url, FetchOptions{.timeout_seconds = timeout_seconds, .max_bytes = max_bytes}, callbacks);
}

Result<std::vector<uint8_t>> fetch(std::string const& url, FetchOptions const& options,
                                   DownloadCallbacks const& callbacks)
{
    auto transfer = HttpTransfer::create(url, options.protocols, "Orvanta-Updater/" ORVANTA_VERSION);
    if (!transfer) return fail(AppError::custom("the HTTP client could not be initialised"));
    std::vector<uint8_t> body;
    bool started = false;
    bool too_large = false;
    // Fires `started` at most once: on the first body piece, or after a successful transfer whose
    // body was empty.
    auto announce_start = [&] {
        if (started) return;
        started = true;
        if (callbacks.started) callbacks.started(transfer->content_length());
    };
    transfer->on_body([&](std::string_view piece) {
        // Compared against the room left, so the sum cannot overflow: with max_bytes 100, a body
        // of 90 and a piece of 20, 20 > 10 aborts. Returning false stops the transfer, and body
        // never exceeds max_bytes.
        if (options.max_bytes > 0 && piece.size() > options.max_bytes - body.size()) {
            too_large = true;
            return false;
        }
        announce_start();
        body.insert(body.end(), piece.begin(), piece.end());
        if (callbacks.progress) callbacks.progress(piece.size());
        return true;
    });
    // Redirects are held to the same schemes as the first address.
    transfer->set(CURLOPT_REDIR_PROTOCOLS_STR, options.protocols);
    // Refused at once when the server announces more; the body sink counts the rest.
    if (options.max_bytes > 0) transfer->set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
    transfer->set(CURLOPT_FOLLOWLOCATION, 1L);
    transfer->set(CURLOPT_MAXREDIRS, 5L);
    // HTTP error statuses fail the transfer instead of returning an error page as the body.
    transfer->set(CURLOPT_FAILONERROR, 1L);
    transfer->set(CURLOPT_CONNECTTIMEOUT, 30L);
    if (options.timeout_seconds > 0) transfer->set(CURLOPT_TIMEOUT, options.timeout_seconds);
    // A transfer that stalls below 1 KiB/s for a minute is given up.
    transfer->set(CURLOPT_LOW_SPEED_LIMIT, 1024L);
    transfer->set(CURLOPT_LOW_SPEED_TIME, 60L);
    CURLcode code = transfer->perform();
    // too_large is checked first because a transfer the sink aborted ends with a write error, not
    // a size error.
    if (too_large || code == CURLE_FILESIZE_EXCEEDED)
        return fail(
            AppError::custom(fmt::format("download of {} failed: larger than {} bytes", url, options.max_bytes)));
    if (code != CURLE_OK)
        return fail(AppError::custom(fmt::format("download of {} failed: {}", url, transfer->error_text(code))));
    announce_start();
    return body;
}

// Scans the blank-separated words for one exactly equal to "version:" plus `version`. For
// "version:0.2.0 file:orvanta", "0.2.0" matches but "0.2" does not, since the word's length must
// be 8 + 3. An empty version never matches, so a bare "version:" is not accepted.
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
    if (!signature)
        return fail(AppError::custom(fmt::format("the update's signature is not base64: {}", signature.error())));
    // The decoded bytes are the signature file's text, which verify_minisign parses.
    std::string_view signature_file(reinterpret_cast<char const*>(signature->data()), signature->size());
    auto verified = verify_minisign(key, signature_file, bytes);
    if (!verified) return fail(AppError::custom(fmt::format("update refused: {}", verified.error().text())));
    // On success, verify_minisign's value is the trusted comment.
    if (!trusted_comment_names_version(*verified, version))
        return fail(AppError::custom(
            fmt::format("update refused: the signature's trusted comment does not name version {}", version)));
    return {};
}

Result<void> install_program_file(std::filesystem::path const& program, std::span<uint8_t const> bytes)
{
    if (program.empty() || !program.has_parent_path()) return fail(AppError::io("the program path is unknown"));
    // The hidden temporary name sits in the program's own folder, so the final rename stays within
    // one filesystem.
    auto pattern = (program.parent_path() / ("." + program.filename().string() + ".update-XXXXXX")).string();
    // mkstemp rewrites the X's in place, so `pattern` then holds the real name used for unlink and
    // rename.
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return fail(AppError::from_errno(errno));
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return fail(AppError::from_errno(err));
    };
    if (auto written = write_all(fd, bytes); !written) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return fail(written.error());
    }
    // The mode makes the new file executable. fsync puts its content on disk before the rename
    // makes it the program.
    if (::fchmod(fd, 0755) != 0 || ::fsync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        // errno is kept before unlink can overwrite it.
        int err = errno;
        ::unlink(pattern.c_str());
        return fail(AppError::from_errno(err));
    }
    // The rename replaces the program in one step; on failure the temporary file is removed and
    // the old program stays.
    if (std::rename(pattern.c_str(), program.c_str()) != 0) {
        int err = errno;
        ::unlink(pattern.c_str());
        return fail(AppError::from_errno(err));
    }
    return {};
}

}  // namespace orvanta::shell
