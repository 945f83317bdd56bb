/*
 * Builds a listing prompt from a draft input, sends it to the chat model with the fixed system
 * prompt, and reads the reply back as a listing. A reply passes through extract_json_text, which
 * strips a code fence and cuts to the outer braces, then parse_gen_listing, which rejects repeated
 * keys before decoding. ask_for_listing copies the generated fields into a copy of the input, and
 * save_generated_listing upserts that draft and reads it back.
 */
#include "services/listing/generation.hpp"

#include <fmt/core.h>

#include "ipc/decode.hpp"
#include "ipc/json.hpp"
#include "services/provider/llm.hpp"
#include "services/provider/models.hpp"
#include "util/text.hpp"

namespace orvanta::listing {

// Names the four keys parse_gen_listing reads; only title is required there, so a reply without
// the others still parses.
std::string_view const SYSTEM_PROMPT =
    "You are an expert Amazon listing copywriter. Return ONLY a raw JSON object (no markdown, no code fence, no "
    "commentary) with keys: \"title\" (string), \"bullets\" (array of exactly 5 strings), \"searchTerms\" (string "
    "of space-separated backend keywords, no commas), \"description\" (string). Do not include any text outside "
    "the JSON object.";

namespace {

// Appended last by build_user_prompt; every earlier line already ends in a line break, so this
// leading one leaves a blank line before the instruction.
constexpr std::string_view CLOSING_INSTRUCTION =
    "\nWrite a compliant Amazon listing. Title <= 200 chars. Avoid prohibited/superlative claims (no \"best "
    "seller\", \"#1\", \"guarantee\", \"cure\", etc.). Return the JSON object only.";

// Markdown code fence marker, stripped from both ends of a reply by extract_json_text.
constexpr std::string_view FENCE = "```";

// True only for a present value with non-blank text, so an empty or whitespace-only field adds no
// prompt line.
bool filled(std::optional<std::string> const& value) { return value && !text::is_blank(*value); }

template <typename T>
std::expected<T, std::string> decode_member(ipc::Json const& object, char const* key)
{
    // Each caller checks contains(key) first, so at() is reached only for a key that is present.
    return ipc::decode<T>(object.at(key));
}

}  // namespace

std::string build_user_prompt(ListingDraftInput const& input)
{
    std::string prompt = fmt::format("Product: {}\n", input.product_name);
    prompt += fmt::format("Target marketplace locale (write ALL copy in this language): {}\n", input.target_locale);
    // Selling points get a heading line of their own; keywords and ASINs go on the same line as
    // their label.
    if (filled(input.selling_points)) prompt += fmt::format("Selling points:\n{}\n", *input.selling_points);
    if (filled(input.target_keywords)) prompt += fmt::format("Must-include keywords: {}\n", *input.target_keywords);
    if (filled(input.competitor_asins))
        prompt += fmt::format("Competitor ASINs for reference: {}\n", *input.competitor_asins);
    prompt += CLOSING_INSTRUCTION;
    return prompt;
}

std::string extract_json_text(std::string_view reply)
{
    std::string s = text::trim(reply);
    // Trace: "```json\n{\"title\":\"x\"}\n```" drops the fence, cuts after the first line break,
    // trims, removes the closing fence and leaves "{\"title\":\"x\"}".
    if (s.starts_with(FENCE)) {
        std::string_view rest = std::string_view(s).substr(FENCE.size());
        // The rest of the fence line, a language tag such as json or nothing, is dropped; without
        // any line break the text after the fence is kept whole.
        if (auto line_break = rest.find('\n'); line_break != std::string_view::npos) rest = rest.substr(line_break + 1);
        std::string inner = text::trim(rest);
        while (inner.ends_with(FENCE)) inner.resize(inner.size() - FENCE.size());
        s = text::trim(inner);
    }
    // "Here: {\"a\":1} done" gives "{\"a\":1}"; without both braces in that order the trimmed text
    // is returned as is and the parser reports its error.
    auto open = s.find('{');
    auto close = s.rfind('}');
    if (open != std::string::npos && close != std::string::npos && open < close)
        return s.substr(open, close - open + 1);
    return s;
}

std::expected<GenListing, std::string> parse_gen_listing(std::string_view json_text)
{
    auto parsed = ipc::parse_payload(json_text);
    if (!parsed) return std::unexpected(parsed.error().text());
    auto const& object = *parsed;
    if (!object.is_object())
        return std::unexpected(
            fmt::format("invalid type: {}, expected struct GenListing", ipc::describe_unexpected(object)));

    // The search terms count once, under either name.
    bool both_names = object.contains("searchTerms") && object.contains("search_terms");
    // A repeated title, bullets or description key fails at once; a repeated search-terms key,
    // under either spelling, joins the both-names case and is reported as search_terms.
    for (auto const& key : ipc::duplicate_keys(object)) {
        if (key == "searchTerms" || key == "search_terms") both_names = true;
        else if (key == "title" || key == "bullets" || key == "description")
            return std::unexpected(fmt::format("duplicate field `{}`", key));
    }
    if (both_names) return std::unexpected("duplicate field `search_terms`");

    GenListing listing;
    // Only title is required; absent bullets stay an empty vector, absent search terms and
    // description stay nullopt.
    if (!object.contains("title")) return std::unexpected("missing field `title`");
    listing.title = TRY(decode_member<std::string>(object, "title"));
    if (object.contains("bullets")) listing.bullets = TRY(decode_member<std::vector<std::string>>(object, "bullets"));
    // At most one spelling can be present here, since having both was rejected above.
    for (char const* key : {"searchTerms", "search_terms"})
        if (object.contains(key)) listing.search_terms = TRY(decode_member<std::optional<std::string>>(object, key));
    if (object.contains("description"))
        listing.description = TRY(decode_member<std::optional<std::string>>(object, "description"));
    return listing;
}

Result<provider::StoredModelCall> read_listing_model(db::Connection& connection)
{
    auto model = TRY(provider::default_model_for_kind(connection, std::string(provider::KIND_CHAT)));
    // No default chat model is a user-facing error asking to add one in the model settings and set
    // it as default.
    if (!model)
        return fail(AppError::custom(
            fmt::format("未配置「{}」默认模型：请在「设置 → 模型配置」添加模型并设为默认", provider::KIND_CHAT)));
    return provider::read_model_call(connection, std::move(*model));
}

Result<ListingDraftInput> ask_for_listing(provider::ChatConfig const& config, ListingDraftInput const& input)
{
    auto reply = TRY(provider::llm::chat_completion(config, build_user_prompt(input), SYSTEM_PROMPT));
    auto listing = parse_gen_listing(extract_json_text(reply));
    // The message carries the parser's reason and the first 200 characters of the raw reply, not
    // of the extracted text.
    if (!listing)
        return fail(AppError::custom(fmt::format("解析模型输出失败（期望 JSON）：{}；原文片段：{}", listing.error(),
                                                 provider::llm::truncate_chars(reply, 200))));

    // Starts from a copy of the input, so the user's own fields pass through and only the gen_
    // fields change.
    ListingDraftInput draft = input;
    draft.gen_title = std::move(listing->title);
    // Cleared first, so an empty bullets array leaves no bullets rather than an empty string or
    // the input's old value.
    draft.gen_bullets = std::nullopt;
    if (!listing->bullets.empty()) {
        std::string joined;
        // Joined by line breaks with none trailing: ["A","B","C"] gives "A\nB\nC".
        for (size_t i = 0; i < listing->bullets.size(); ++i) joined += (i ? "\n" : "") + listing->bullets[i];
        draft.gen_bullets = std::move(joined);
    }
    // Both replace the input's values even when the model left them out, clearing any earlier
    // generated copy.
    draft.gen_search_terms = std::move(listing->search_terms);
    draft.gen_description = std::move(listing->description);
    return draft;
}

Result<ListingDraft> save_generated_listing(db::Connection& connection, ListingDraftInput const& draft)
{
    auto id = TRY(upsert_listing_draft(connection, draft));
    auto saved = TRY(get_listing_draft(connection, id));
    // A row that cannot be read back right after the write is reported as saved but unreadable.
    if (!saved) return fail(AppError::custom("生成已保存但读取失败"));
    return std::move(*saved);
}

}  // namespace orvanta::listing
