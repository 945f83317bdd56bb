#include "shell/update_install.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include <thread>

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "util/codec.hpp"

namespace orvanta::shell {
namespace {

namespace fs = std::filesystem;

using test::bytes_of;
using test::read_file;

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
                                      key.string())
                              .c_str()),
              0);
    ASSERT_EQ(std::system(fmt::format("'{}' -S -s '{}' -m '{}' -t 'version:0.2.0 file:orvanta' >/dev/null 2>&1",
                                      ORVANTA_MINISIGN, key.string(), payload.string())
                              .c_str()),
              0);
    auto pubkey = base64_encode(read_file(pub));
    auto signature = base64_encode(read_file(dir.path() / "orvanta-0.2.0.minisig"));

    EXPECT_TRUE(verify_update(pubkey, signature, bytes_of("the new program"), "0.2.0"));
    auto tampered = verify_update(pubkey, signature, bytes_of("the new program!"), "0.2.0");
    ASSERT_FALSE(tampered);
    EXPECT_EQ(tampered.error().text(), "update refused: minisign: signature verification failed");
    EXPECT_FALSE(verify_update(pubkey, "%%%", bytes_of("the new program"), "0.2.0"));
    EXPECT_FALSE(verify_update("%%%", signature, bytes_of("the new program"), "0.2.0"));

    // The same correctly signed file offered as another version is a replay.
    auto replayed = verify_update(pubkey, signature, bytes_of("the new program"), "0.3.0");
    ASSERT_FALSE(replayed);
    EXPECT_EQ(replayed.error().text(), "update refused: the signature's trusted comment does not name version 0.3.0");
    // minisign's own trusted comment (time and file name) names no version.
    ASSERT_EQ(std::system(fmt::format("'{}' -S -s '{}' -m '{}' >/dev/null 2>&1", ORVANTA_MINISIGN, key.string(),
                                      payload.string())
                              .c_str()),
              0);
    auto unversioned = base64_encode(read_file(dir.path() / "orvanta-0.2.0.minisig"));
    EXPECT_FALSE(verify_update(pubkey, unversioned, bytes_of("the new program"), "0.2.0"));
#endif
}

TEST(UpdateInstall, TrustedCommentNamesTheVersionAsAWholeWord)
{
    struct Case {
        std::string_view comment, version;
        bool names;
    };
    Case const cases[] = {
        {"version:0.2.0", "0.2.0", true},
        {"timestamp:1767168000\tversion:0.2.0 file:orvanta", "0.2.0", true},
        {"version:v1.0.0-beta.1", "v1.0.0-beta.1", true},
        {"version:0.2.0x", "0.2.0", false},
        {"xversion:0.2.0", "0.2.0", false},
        {"version:0.2", "0.2.0", false},
        {"version: 0.2.0", "0.2.0", false},
        {"Version:0.2.0", "0.2.0", false},
        {"file:version:0.2.0", "0.2.0", false},
        {"version:", "", false},
        {"", "0.2.0", false},
    };
    for (auto const& c : cases) EXPECT_EQ(trusted_comment_names_version(c.comment, c.version), c.names) << c.comment;
}

TEST(UpdateInstall, DownloadsAreBounded)
{
    httplib::Server server;
    std::string const body(1000, 'x');
    server.Get("/exact", [&](httplib::Request const&, httplib::Response& response) {
        response.set_content(body, "application/octet-stream");
    });
    server.Get("/announced", [&](httplib::Request const&, httplib::Response& response) {
        response.set_content(body + "y", "application/octet-stream");
    });
    // No length announced: the bound is counted as the bytes arrive.
    server.Get("/chunked", [&](httplib::Request const&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream", [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= 4000) {
                sink.done();
                return true;
            }
            return sink.write(body.data(), 400);
        });
    });
    int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    auto url = [&](std::string_view path) { return fmt::format("http://127.0.0.1:{}{}", port, path); };
    FetchOptions options{.timeout_seconds = 30, .max_bytes = 1000, .protocols = "http"};
    auto exact = fetch(url("/exact"), options);
    ASSERT_TRUE(exact) << exact.error().text();
    EXPECT_EQ(exact->size(), 1000u);
    for (auto path : {"/announced", "/chunked"}) {
        auto refused = fetch(url(path), options);
        ASSERT_FALSE(refused) << path;
        EXPECT_EQ(refused.error().text(), fmt::format("download of {} failed: larger than 1000 bytes", url(path)));
    }
    server.stop();
    listener.join();
}

TEST(UpdateInstall, FetchesOnlyOverHttps)
{
    auto plain = https_get("http://127.0.0.1:9/orvanta/update.json", 5, MANIFEST_MAX_BYTES);
    ASSERT_FALSE(plain);
    EXPECT_NE(plain.error().text().find("download of http://127.0.0.1:9/orvanta/update.json failed"),
              std::string::npos);
}

}  // namespace
}  // namespace orvanta::shell
