#pragma once
// The updater's steps that need no window: fetching over HTTPS, checking a
// downloaded program against its signature, and replacing the program file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"

namespace orvanta::shell {

// Size bounds of what the updater downloads: the feed is a small JSON file;
// the program file is some tens of MiB, so 256 MiB leaves room to grow while
// a hostile or broken server cannot fill memory.
inline constexpr uint64_t MANIFEST_MAX_BYTES = uint64_t{1} << 20;
inline constexpr uint64_t PROGRAM_MAX_BYTES = uint64_t{256} << 20;

struct DownloadCallbacks {
    std::function<void(std::optional<uint64_t> content_length)> started;
    std::function<void(size_t chunk_length)> progress;
};

struct FetchOptions {
    long timeout_seconds = 0;  // bounds the whole transfer; 0 leaves it to the stall limit alone
    uint64_t max_bytes = 0;    // a larger body (announced or received) fails the transfer
    // The schemes allowed for the address and redirects. The updater keeps
    // "https"; tests fetch from a plain local server.
    char const* protocols = "https";
};

// GET, TLS verified, redirects only within `protocols`.
Result<std::vector<uint8_t>> fetch(std::string const& url, FetchOptions const& options,
                                   DownloadCallbacks const& callbacks = {});
// GET over HTTPS only (redirects too).
Result<std::vector<uint8_t>> https_get(std::string const& url, long timeout_seconds, uint64_t max_bytes,
                                       DownloadCallbacks const& callbacks = {});

// Succeeds if `signature_base64` (base64 of a minisign signature file)
// verifies `bytes` with the configured key (base64 of the key file) and its
// trusted comment names `version`: one of the comment's blank-separated words
// is exactly "version:" followed by the manifest's version text, as
//   minisign -S -s key -m orvanta -t "version:0.2.0 file:orvanta"
// writes it. A correctly signed older program offered under a newer version
// is thereby refused.
Result<void> verify_update(std::string_view pubkey_base64, std::string_view signature_base64,
                           std::span<uint8_t const> bytes, std::string_view version);

// Whether a trusted comment names `version` in the form above.
bool trusted_comment_names_version(std::string_view comment, std::string_view version);

// Replaces `program` with `bytes`: written to a temporary file beside it,
// flushed, made executable and renamed over it, so the program file is
// either the old or the new one, never a mix.
Result<void> install_program_file(std::filesystem::path const& program, std::span<uint8_t const> bytes);

}  // namespace orvanta::shell
