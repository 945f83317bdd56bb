// Listing compliance rules, through the command and directly.

#include <gtest/gtest.h>

#include "services/listing/compliance.hpp"
#include "support/app_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;
using listing::check_compliance;
using listing::ComplianceInput;

// Concatenates count copies, so a multi-byte piece such as "汉" builds titles that are longer in
// bytes than in characters.
std::string repeat(std::string const& piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

// Fills only the copy fields of a ComplianceInput; the last member is always left empty.
ComplianceInput copy(std::string title, std::vector<std::string> bullets = {},
                     std::optional<std::string> search_terms = std::nullopt, std::vector<std::string> keywords = {})
{
    return {std::move(title), std::move(bullets), std::move(search_terms), std::move(keywords), std::nullopt};
}

// label -> "level detail" of one result.
std::map<std::string, std::string> by_label(listing::ComplianceResult const& result)
{
    std::map<std::string, std::string> out;
    // A later check with the same label overwrites an earlier one.
    for (auto const& check : result.checks) out[check.label] = check.level + " " + check.detail;
    return out;
}

class ComplianceCommand : public AppFixture {};

// An empty title still passes overall: the banned-word check passes, the length and A+ checks only
// warn, and no keyword check appears because no keywords were given.
TEST_F(ComplianceCommand, EmptyTitleAnswersThreeChecks)
{
    EXPECT_EQ(ok("check_listing_compliance", {{"input", {{"title", ""}}}}).dump(),
              R"({"passed":true,"checks":[{"label":"违禁词","level":"pass","detail":"无违禁词"},)"
              R"({"label":"字符数","level":"warn","detail":"标题为空，待生成"},)"
              R"({"label":"A+ 模块","level":"warn","detail":"建议补 A+ 图文模块提升转化"}]})");
}

TEST_F(ComplianceCommand, ListsMustBeSequences)
{
    // A null list is refused rather than read as empty, and title is required. A five-element
    // array is decoded positionally, and its keyword "title" counts as covered by the title
    // "Title".
    EXPECT_EQ(err("check_listing_compliance", {{"input", {{"title", "x"}, {"bullets", nullptr}}}}),
              "invalid args `input` for command `check_listing_compliance`: invalid type: null, expected a sequence");
    EXPECT_EQ(err("check_listing_compliance", {{"input", {{"bullets", Json::array()}}}}),
              "invalid args `input` for command `check_listing_compliance`: missing field `title`");
    auto positional =
        ok("check_listing_compliance",
           {{"input", Json::array({"Title", Json::array({"a"}), nullptr, Json::array({"title"}), "en"})}});
    EXPECT_EQ(positional["checks"].size(), 4u);
    EXPECT_EQ(positional["checks"][2]["detail"], "必埋关键词已全部覆盖");
}

TEST(Compliance, TitleLengthCountsCharactersOfTheTrimmedTitle)
{
    struct Case {
        std::string title;
        std::string expected;
        bool passed;
    };
    // Length counts characters after trimming both ASCII and ideographic spaces: 200 "汉" pass
    // although they take 600 bytes, 201 fail, and a title made only of spaces warns without
    // failing.
    for (auto const& c : std::vector<Case>{
             {repeat("汉", 200), "pass 标题 200/200 字符", true},
             {"\u3000 " + repeat("汉", 200) + " \t", "pass 标题 200/200 字符", true},
             {repeat("汉", 201), "fail 标题超长 201/200 字符", false},
             {repeat("a", 1), "pass 标题 1/200 字符", true},
             {" \u3000\n", "warn 标题为空，待生成", true},
         }) {
        auto result = check_compliance(copy(c.title));
        EXPECT_EQ(by_label(result)["字符数"], c.expected);
        EXPECT_EQ(result.passed, c.passed);
    }
}

TEST(Compliance, BannedPhrasesAreLowerCasedSubstrings)
{
    struct Case {
        ComplianceInput input;
        std::string expected;
    };
    // Phrases match as lowercase substrings across title, bullets and search terms, so "manicure"
    // hits "cure" and "#10" hits "#1", while "best-seller" does not match "best seller". Several
    // hits are joined with "、".
    for (auto const& c : std::vector<Case>{
             {copy("Nice mug", {"Our BEST SELLER"}), "fail 命中违禁/夸大词：best seller"},
             {copy("best-seller mug"), "pass 无违禁词"},
             {copy("Secure lid, manicure set"), "fail 命中违禁/夸大词：cure"},
             {copy("Pack of #10"), "fail 命中违禁/夸大词：#1"},
             {copy("Mug", {"x"}, "100% GUARANTEED"), "fail 命中违禁/夸大词：100% guarantee、guaranteed"},
             {copy("Mug", {"Antibacterial", "ECO-FRIENDLY"}), "fail 命中违禁/夸大词：antibacterial、eco-friendly"},
         }) {
        auto result = check_compliance(c.input);
        EXPECT_EQ(by_label(result)["违禁词"], c.expected) << c.input.title;
        EXPECT_EQ(result.passed, c.expected.starts_with("pass"));
    }
}

TEST(Compliance, KeywordCoverage)
{
    // Keywords that trim to nothing drop the coverage check entirely, leaving three checks.
    auto only_blanks = check_compliance(copy("Mug", {}, std::nullopt, {" ", "\u3000"}));
    ASSERT_EQ(only_blanks.checks.size(), 3u);
    EXPECT_EQ(only_blanks.checks[2].label, "A+ 模块");

    // Keywords are trimmed and lowered but not de-duplicated, so "travel" is reported twice, and
    // "coffee" counts as covered through the bullet. A missing keyword only warns, so passed stays
    // true.
    auto missing = check_compliance(
        copy("Steel Mug", {"keeps COFFEE hot"}, std::nullopt, {" Travel ", "coffee", "Lid", "travel"}));
    ASSERT_EQ(missing.checks.size(), 4u);
    EXPECT_EQ(missing.checks[2].label, "关键词覆盖");
    EXPECT_EQ(missing.checks[2].level, "warn");
    EXPECT_EQ(missing.checks[2].detail, "未覆盖关键词：travel、lid、travel");
    EXPECT_TRUE(missing.passed);
    EXPECT_EQ(missing.checks[3].level, "warn");

    // Full Unicode lower-casing: U+0130 becomes "i" followed by U+0307.
    auto full = check_compliance(copy("\u0130STANBUL MUG", {}, std::nullopt, {"i\u0307stanbul"}));
    EXPECT_EQ(by_label(full)["关键词覆盖"], "pass 必埋关键词已全部覆盖");
}

}  // namespace
}  // namespace orvanta::test
