/*
 * Decides whether the update feed offers something newer and extracts what is needed to fetch it.
 * parse_version turns version text into a Version, and operator<=> orders Versions by core
 * numbers, then pre-release identifiers, as semantic versioning ranks them. select_update parses
 * the manifest, compares its version with the running one, and only for a newer one reads the
 * platform entry's https address and signature. Every malformed part of the feed becomes an error
 * message, while an offer that is not newer is an empty success.
 */
#include "shell/update_manifest.hpp"

#include <charconv>

#include <fmt/core.h>

#include "ipc/json.hpp"
#include "util/json_nesting.hpp"

namespace orvanta::shell {

namespace {

// Decimal only. Leading zeros are refused ("01"), but "0" is allowed. Overflow past uint64 or any
// trailing character gives nullopt.
std::optional<uint64_t> parse_number(std::string_view text)
{
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool is_numeric(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Keeps empty parts: "1..2" gives "1", "", "2", and "" gives one empty part. Callers use this to
// refuse empty identifiers.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        auto next = text.find(separator, start);
        parts.push_back(text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
        if (next == std::string_view::npos) return parts;
        start = next + 1;
    }
}

Result<std::string> text_member(ipc::Json const& object, char const* key, std::string_view where)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return fail(AppError::json(fmt::format("update manifest: {} needs the text \"{}\"", where, key)));
    return it->get<std::string>();
}

}  // namespace

std::strong_ordering Version::operator<=>(Version const& other) const
{
    if (auto c = major <=> other.major; std::is_neq(c)) return c;
    if (auto c = minor <=> other.minor; std::is_neq(c)) return c;
    if (auto c = patch <=> other.patch; std::is_neq(c)) return c;
    // A release ranks above its pre-releases.
    if (pre.empty() || other.pre.empty()) return pre.empty() <=> other.pre.empty();
    for (size_t i = 0; i < pre.size() && i < other.pre.size(); ++i) {
        bool a_num = is_numeric(pre[i]), b_num = is_numeric(other.pre[i]);
        if (a_num && b_num) {
            // Numeric identifiers compare by length and then text, which matches numeric order
            // because leading zeros are refused at parse. "9" < "10" by length, with no size
            // limit.
            if (auto c = pre[i].size() <=> other.pre[i].size(); std::is_neq(c)) return c;
            if (auto c = pre[i] <=> other.pre[i]; std::is_neq(c)) return c;
        } else if (a_num != b_num) {
            // A numeric identifier ranks below an alphanumeric one.
            return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
        } else if (auto c = pre[i] <=> other.pre[i]; std::is_neq(c)) {
            return c;
        }
    }
    // When all shared identifiers are equal, the longer list ranks higher: "alpha" < "alpha.1".
    return pre.size() <=> other.pre.size();
}

// Strips one leading 'v' and any "+build" part, then splits the pre-release at the first dash.
// Later dashes stay inside identifiers, so "v1.2.0-rc-1.2+abc" gives 1.2.0 with ["rc-1", "2"].
std::optional<Version> parse_version(std::string_view text)
{
    if (text.starts_with('v')) text.remove_prefix(1);
    if (auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
    Version version;
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        for (auto part : split(text.substr(dash + 1), '.')) {
            if (part.empty() ||
                part.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") !=
                    std::string_view::npos)
                return std::nullopt;
            // Numeric pre-release identifiers with a leading zero are refused, like core numbers.
            if (is_numeric(part) && part.size() > 1 && part[0] == '0') return std::nullopt;
            version.pre.emplace_back(part);
        }
        text = text.substr(0, dash);
    }
    auto core = split(text, '.');
    if (core.size() != 3) return std::nullopt;
    auto major = parse_number(core[0]), minor = parse_number(core[1]), patch = parse_number(core[2]);
    if (!major || !minor || !patch) return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

Result<std::optional<Update>> select_update(std::string_view manifest_text, std::string_view current_version,
                                            std::string_view target)
{
    // The depth check runs before parsing, so overly nested text is refused without deep
    // recursion. It reports the same message as any other non-object.
    if (json_nests_deeper_than(manifest_text, ipc::MAX_JSON_DEPTH))
        return fail(AppError::json("update manifest: not a JSON object"));
    auto manifest = ipc::Json::parse(manifest_text, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object())
        return fail(AppError::json("update manifest: not a JSON object"));
    auto version_text = TRY(text_member(manifest, "version", "the manifest"));
    auto offered = parse_version(version_text);
    if (!offered) return fail(AppError::json(fmt::format("update manifest: invalid version `{}`", version_text)));
    auto current = parse_version(current_version);
    if (!current) return fail(AppError::json(fmt::format("invalid current version `{}`", current_version)));
    // An offer that is not newer ends here as an empty success, so its platform entry is never
    // checked.
    if (*offered <= *current) return std::optional<Update>{};

    auto platforms = manifest.find("platforms");
    if (platforms == manifest.end() || !platforms->is_object())
        return fail(AppError::json("update manifest: needs the object \"platforms\""));
    auto platform = platforms->find(std::string(target));
    if (platform == platforms->end() || !platform->is_object())
        return fail(AppError::json(fmt::format("update manifest: no platform `{}`", target)));
    auto where = fmt::format("platform `{}`", target);
    auto url = TRY(text_member(*platform, "url", where));
    // Only https addresses are accepted for the program download.
    if (!url.starts_with("https://"))
        return fail(AppError::json(fmt::format("update manifest: the download address must be https: {}", url)));
    auto signature = TRY(text_member(*platform, "signature", where));

    // `version` keeps the manifest's own text, including any leading 'v' or build part.
    Update update{.current_version = std::string(current_version),
                  .version = version_text,
                  .body = {},
                  .date = std::nullopt,
                  .url = std::move(url),
                  .signature = std::move(signature)};
    // Notes and date are optional: absent or non-text values leave the defaults.
    if (auto notes = manifest.find("notes"); notes != manifest.end() && notes->is_string()) update.body = *notes;
    if (auto date = manifest.find("pub_date"); date != manifest.end() && date->is_string()) update.date = *date;
    return std::optional<Update>(std::move(update));
}

}  // namespace orvanta::shell
