#include "shell/update_install.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "codec.hpp"
#include "support/temp_dir.hpp"

namespace orvanta::shell {
namespace {

namespace fs = std::filesystem;

std::string read_file(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::span<uint8_t const> bytes_of(std::string const& text)
{
    return {reinterpret_cast<uint8_t const*>(text.data()), text.size()};
}

TEST(UpdateInstall, ReplacesTheProgramFileWhole)
{
    test::TempDir dir;
    auto program = dir.path() / "orvanta";
    std::ofstream(program) << "old program";
    ::chmod(program.c_str(), 0700);

    ASSERT_TRUE(install_program_file(program, bytes_of("new program")));
    EXPECT_EQ(read_file(program), "new program");
    struct stat info {};
    ASSERT_EQ(::stat(program.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    size_t files = 0;
    for ([[maybe_unused]] auto const& entry : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file stays behind";
}

TEST(UpdateInstall, FailsWithoutTouchingAnything)
{
    test::TempDir dir;
    EXPECT_FALSE(install_program_file(dir.path() / "missing-folder" / "orvanta", bytes_of("x")));
    EXPECT_FALSE(install_program_file("", bytes_of("x")));
    // A directory in the program's place cannot be replaced by a file.
    fs::create_directory(dir.path() / "orvanta");
    EXPECT_FALSE(install_program_file(dir.path() / "orvanta", bytes_of("x")));
    size_t files = 0;
    for ([[maybe_unused]] auto const& entry : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u);
}

TEST(UpdateInstall, OnlyVerifiedDownloadsPass)
{
#ifndef ORVANTA_MINISIGN
    GTEST_SKIP() << "minisign is not installed (scripts/install-deps installs it)";
#else
    test::TempDir dir;
    auto pub = dir.path() / "k.pub", key = dir.path() / "k.key", payload = dir.path() / "orvanta-0.2.0";
    std::ofstream(payload, std::ios::binary) << "the new program";
    ASSERT_EQ(std::system(fmt::format("'{}' -G -W -f -p '{}' -s '{}' >/dev/null 2>&1", ORVANTA_MINISIGN, pub.string(),
                                      key.string()).c_str()), 0);
    ASSERT_EQ(std::system(fmt::format("'{}' -S -s '{}' -m '{}' >/dev/null 2>&1", ORVANTA_MINISIGN, key.string(),
                                      payload.string()).c_str()), 0);
    auto pubkey = base64_encode(read_file(pub));
    auto signature = base64_encode(read_file(dir.path() / "orvanta-0.2.0.minisig"));

    EXPECT_TRUE(verify_update(pubkey, signature, bytes_of("the new program")));
    auto tampered = verify_update(pubkey, signature, bytes_of("the new program!"));
    ASSERT_FALSE(tampered);
    EXPECT_EQ(tampered.error().text(), "update refused: minisign: signature verification failed");
    EXPECT_FALSE(verify_update(pubkey, "%%%", bytes_of("the new program")));
    EXPECT_FALSE(verify_update("%%%", signature, bytes_of("the new program")));
#endif
}

TEST(UpdateInstall, FetchesOnlyOverHttps)
{
    auto plain = https_get("http://127.0.0.1:9/orvanta/update.json", 5);
    ASSERT_FALSE(plain);
    EXPECT_NE(plain.error().text().find("download of http://127.0.0.1:9/orvanta/update.json failed"), std::string::npos);
}

}  // namespace
}  // namespace orvanta::shell
