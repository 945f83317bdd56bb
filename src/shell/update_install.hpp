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

// GET over HTTPS only (redirects too), TLS verified. `timeout_seconds` bounds
// the whole transfer; 0 leaves it to the stall limit alone.
struct DownloadCallbacks {
    std::function<void(std::optional<uint64_t> content_length)> started;
    std::function<void(size_t chunk_length)> progress;
};
Result<std::vector<uint8_t>> https_get(std::string const& url, long timeout_seconds, DownloadCallbacks const& callbacks = {});

// The downloaded bytes if `signature_base64` (base64 of a minisign signature
// file) verifies them with the configured key (base64 of the key file).
Result<void> verify_update(std::string_view pubkey_base64, std::string_view signature_base64,
                           std::span<uint8_t const> bytes);

// Replaces `program` with `bytes`: written to a temporary file beside it,
// flushed, made executable and renamed over it, so the program file is
// either the old or the new one, never a mix.
Result<void> install_program_file(std::filesystem::path const& program, std::span<uint8_t const> bytes);

}  // namespace orvanta::shell
