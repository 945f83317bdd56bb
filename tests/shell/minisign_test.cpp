#include "shell/minisign.hpp"

#include <cstdlib>
#include <fstream>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "util/codec.hpp"

namespace orvanta::shell {
namespace {

namespace fs = std::filesystem;

using test::bytes_of;
using test::read_file;

// Key pairs and signatures made at test time with the minisign tool.
class MinisignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef ORVANTA_MINISIGN
        GTEST_SKIP() << "minisign is not installed (scripts/install-deps installs it)";
#else
        m_payload = m_dir.path() / "orvanta-0.2.0";
        std::ofstream(m_payload, std::ios::binary) << "new program bytes\n";
        ASSERT_TRUE(make_key("a"));
        ASSERT_TRUE(make_key("b"));
#endif
    }

    [[nodiscard]] testing::AssertionResult make_key(std::string const& name)
    {
#ifdef ORVANTA_MINISIGN
        auto command =
            fmt::format("'{}' -G -W -f -p '{}' -s '{}' >/dev/null 2>&1", ORVANTA_MINISIGN,
                        (m_dir.path() / (name + ".pub")).string(), (m_dir.path() / (name + ".key")).string());
        if (int status = std::system(command.c_str()); status != 0)
            return testing::AssertionFailure() << command << " ended with " << status;
#endif
        return testing::AssertionSuccess();
    }

    // Signs the payload; `legacy` makes the plain "Ed" form instead of the prehashed one.
    std::string sign(std::string const& key, bool legacy)
    {
#ifdef ORVANTA_MINISIGN
        auto signature = m_dir.path() / "payload.minisig";
        auto command = fmt::format("'{}' -S {} -s '{}' -x '{}' -t 'orvanta 0.2.0' -m '{}' >/dev/null 2>&1",
                                   ORVANTA_MINISIGN, legacy ? "-l" : "", (m_dir.path() / (key + ".key")).string(),
                                   signature.string(), m_payload.string());
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return read_file(signature);
#else
        return {};
#endif
    }

    MinisignPublicKey public_key(std::string const& name)
    {
        auto key = parse_minisign_public_key(read_file(m_dir.path() / (name + ".pub")));
        EXPECT_TRUE(key) << (key ? "" : key.error().text());
        return key ? *key : MinisignPublicKey{};
    }

    test::TempDir m_dir;
    fs::path m_payload;
};

TEST_F(MinisignTest, AcceptsPrehashedAndLegacySignatures)
{
    auto payload = read_file(m_payload);
    for (bool legacy : {false, true}) {
        auto signature = sign("a", legacy);
        auto verified = verify_minisign(public_key("a"), signature, bytes_of(payload));
        EXPECT_TRUE(verified) << (legacy ? "legacy: " : "prehashed: ") << (verified ? "" : verified.error().text());
    }
}

TEST_F(MinisignTest, RefusesTamperedDataCommentsAndOtherKeys)
{
    auto payload = read_file(m_payload);
    auto signature = sign("a", false);

    auto tampered = payload;
    tampered.back() = '!';
    EXPECT_FALSE(verify_minisign(public_key("a"), signature, bytes_of(tampered)));

    auto other_key = verify_minisign(public_key("b"), signature, bytes_of(payload));
    ASSERT_FALSE(other_key);
    EXPECT_EQ(other_key.error().text(), "minisign: the signature was made with another key");

    auto comment_at = signature.find("orvanta 0.2.0");
    ASSERT_NE(comment_at, std::string::npos);
    auto forged_comment = signature;
    forged_comment.replace(comment_at, 13, "orvanta 9.9.9");
    auto forged = verify_minisign(public_key("a"), forged_comment, bytes_of(payload));
    ASSERT_FALSE(forged);
    EXPECT_EQ(forged.error().text(), "minisign: the trusted comment's signature is invalid");

    EXPECT_FALSE(verify_minisign(public_key("a"), "untrusted comment: x\nnot base64\n", bytes_of(payload)));
    EXPECT_FALSE(verify_minisign(public_key("a"), "", bytes_of(payload)));
}

TEST_F(MinisignTest, ReadsTheConfiguredKeyForm)
{
    auto file = read_file(m_dir.path() / "a.pub");
    auto encoded = base64_encode(file);
    EXPECT_EQ(encoded.size(), 152u);
    auto decoded = decode_minisign_public_key(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->key, public_key("a").key);
    EXPECT_FALSE(decode_minisign_public_key("!!"));
    EXPECT_FALSE(parse_minisign_public_key("untrusted comment: x\nRWQ=\n"));
}

}  // namespace
}  // namespace orvanta::shell
