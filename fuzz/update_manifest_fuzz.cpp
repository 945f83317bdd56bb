// The update feed's manifest and version texts: any text is an update, no
// update or a named error, and an offered update is newer than the version
// it was asked for.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/update_manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    if (auto version = orvanta::shell::parse_version(text)) {
        if (*version != *version) std::abort();
    }
    auto const current = orvanta::shell::parse_version("0.1.0");
    auto const update = orvanta::shell::select_update(text, "0.1.0");
    if (update && *update) {
        auto const offered = orvanta::shell::parse_version((*update)->version);
        if (!offered || !(*offered > *current)) std::abort();
    }
    return 0;
}
