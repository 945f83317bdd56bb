/*
 * Checks listing copy by lower-casing the trimmed title, each bullet and the search terms into one
 * newline-joined text, then looking for fixed banned phrases and each target keyword in it as
 * plain substrings. Checks are appended in a fixed order: banned words, title length, keyword
 * coverage (only when keywords remain) and the A+ reminder. The result fails when any check has
 * level fail.
 */
#include "services/listing/compliance.hpp"

#include <array>
#include <string_view>

#include <fmt/core.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "util/text.hpp"

namespace orvanta::listing {

namespace {

// These are matched as substrings of lower-cased text, so each entry must be lower case. A phrase
// inside a longer word also matches, such as "cure" in "secure".
constexpr auto BANNED_PHRASES = std::to_array<std::string_view>({
    "best seller",
    "bestseller",
    "#1",
    "no.1",
    "number one",
    "100% guarantee",
    "guaranteed",
    "money back guarantee",
    "cure",
    "fda approved",
    "cheapest",
    "lowest price",
    "free gift",
    "anti-bacterial",
    "antibacterial",
    "eco-friendly",
});

size_t char_count(std::string const& text)
{
    // Counts code points, not bytes, so a title of 200 CJK characters (600 UTF-8 bytes) is within
    // the limit.
    return static_cast<size_t>(icu::UnicodeString::fromUTF8(text).countChar32());
}

std::string join(std::vector<std::string> const& parts, std::string_view separator)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace

std::string lower_case(std::string const& text)
{
    std::string out;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

ComplianceResult check_compliance(ComplianceInput const& input)
{
    auto title = text::trim(input.title);
    std::string haystack = lower_case(title);
    for (auto const& bullet : input.bullets) haystack += "\n" + lower_case(bullet);
    if (input.search_terms) haystack += "\n" + lower_case(*input.search_terms);

    ComplianceResult result;

    std::vector<std::string> banned;
    for (auto phrase : BANNED_PHRASES)
        if (haystack.find(phrase) != std::string::npos) banned.emplace_back(phrase);
    if (banned.empty()) result.checks.push_back({"违禁词", "pass", "无违禁词"});
    else result.checks.push_back({"违禁词", "fail", fmt::format("命中违禁/夸大词：{}", join(banned, "、"))});

    size_t length = char_count(title);
    if (title.empty()) result.checks.push_back({"字符数", "warn", "标题为空，待生成"});
    else if (length > TITLE_LIMIT)
        result.checks.push_back({"字符数", "fail", fmt::format("标题超长 {}/{} 字符", length, TITLE_LIMIT)});
    else result.checks.push_back({"字符数", "pass", fmt::format("标题 {}/{} 字符", length, TITLE_LIMIT)});

    std::vector<std::string> keywords;
    for (auto const& keyword : input.target_keywords) {
        // Keywords get the same lower-casing as the haystack, so matching ignores case. Blank ones
        // are dropped, and if none remain the coverage check is left out entirely.
        auto normal = lower_case(text::trim(keyword));
        if (!normal.empty()) keywords.push_back(std::move(normal));
    }
    if (!keywords.empty()) {
        std::vector<std::string> missing;
        for (auto const& keyword : keywords)
            if (haystack.find(keyword) == std::string::npos) missing.push_back(keyword);
        if (missing.empty()) result.checks.push_back({"关键词覆盖", "pass", "必埋关键词已全部覆盖"});
        else result.checks.push_back({"关键词覆盖", "warn", fmt::format("未覆盖关键词：{}", join(missing, "、"))});
    }

    result.checks.push_back({"A+ 模块", "warn", "建议补 A+ 图文模块提升转化"});

    for (auto const& check : result.checks)
        if (check.level == "fail") result.passed = false;
    return result;
}

}  // namespace orvanta::listing
