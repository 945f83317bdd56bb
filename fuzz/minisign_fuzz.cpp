// The update signature: public-key files, their one-line base64 form and
// signature files of any text are accepted or refused with a reason. A
// signature file verifies only with the trusted comment it carries, and
// never over data it was not made for (here: its own text).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "shell/minisign.hpp"

namespace {

// A key pair made for this target only; the seed corpus holds a signature
// of PROGRAM made with it.
constexpr std::string_view PUBLIC_KEY_FILE = "untrusted comment: minisign public key F2450797696B8A0C\n"
                                             "RWQMimtplwdF8ko4Ljlt5+Zxa9Q9kvefi0U2AWpGYkBC4rCG8jTwXNjq\n";
constexpr std::string_view PROGRAM = "seed program";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    orvanta::shell::parse_minisign_public_key(text);
    orvanta::shell::decode_minisign_public_key(text);

    static auto const key = orvanta::shell::parse_minisign_public_key(PUBLIC_KEY_FILE);
    if (!key) std::abort();
    std::span<uint8_t const> const program(reinterpret_cast<uint8_t const*>(PROGRAM.data()), PROGRAM.size());
    if (auto comment = orvanta::shell::verify_minisign(*key, text, program)) {
        if (text.find("trusted comment: " + *comment) == std::string_view::npos) std::abort();
    }
    if (orvanta::shell::verify_minisign(*key, text, std::span<uint8_t const>(data, size))) std::abort();
    return 0;
}
