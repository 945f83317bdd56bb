// Staging a restore from a backup file: any file is refused with an error or
// staged as a sound database, and a refused one leaves no staging file. The
// first byte picks what the rest is: the file itself, the text sealed inside
// a file, or the database snapshot inside a sealed file (so that the checks
// after the tag are reached too).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "crypto.hpp"
#include "services/backup/restore.hpp"
#include "support/temp_dir.hpp"
#include "util/codec.hpp"

namespace {

orvanta::CredentialVault const& sealing_key()
{
    static orvanta::CredentialVault const key = [] {
        std::array<uint8_t, 32> bytes{};
        bytes.fill(7);
        return orvanta::CredentialVault::from_key(bytes);
    }();
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static orvanta::test::TempDir const dir;
    if (size == 0) return 0;
    std::span<uint8_t const> const rest(data + 1, size - 1);
    std::string_view const rest_text(reinterpret_cast<char const*>(rest.data()), rest.size());

    std::string file;
    switch (data[0] % 3) {
    case 0: file = rest_text; break;
    case 1: file = sealing_key().encrypt(rest_text).value_or(""); break;
    default: file = sealing_key().encrypt(orvanta::base64_encode(rest)).value_or(""); break;
    }
    auto const backup = dir.path() / "fuzz.ovbak";
    std::ofstream(backup, std::ios::binary | std::ios::trunc) << file;

    auto const data_dir = dir.path() / "data";
    std::filesystem::create_directories(data_dir);
    auto const staged = orvanta::stage_restore(sealing_key(), data_dir, backup);
    auto const staging = data_dir / "restore-staging.db";
    if (!staged && std::filesystem::exists(staging)) std::abort();
    std::filesystem::remove_all(data_dir);
    return 0;
}
