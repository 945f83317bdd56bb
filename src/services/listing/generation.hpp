#pragma once
// Listing generation: the default chat model writes a complete listing as one
// JSON object, which is checked and stored as a "generated" draft.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "error.hpp"
#include "services/listing/draft.hpp"
#include "services/provider/chat_config.hpp"

namespace orvanta::listing {

extern std::string_view const SYSTEM_PROMPT;

// The listing the model is asked for.
struct GenListing {
    std::string title;
    std::vector<std::string> bullets;
    std::optional<std::string> search_terms;  // "searchTerms" or "search_terms", given once
    std::optional<std::string> description;
};

std::string build_user_prompt(ListingDraftInput const& input);

// The JSON text inside a model reply: without a surrounding code fence, and
// from the first "{" through the last "}" when there are both.
std::string extract_json_text(std::string_view reply);

// The reader's reason on failure ("missing field `title`", "duplicate field `search_terms`", ...).
std::expected<GenListing, std::string> parse_gen_listing(std::string_view json_text);

// Generation in three steps, so that the database lock is held only inside the
// read and the save, never during the call; nothing is stored on any failure.

// The default chat model with its account and sealed key.
Result<provider::StoredModelCall> read_listing_model(db::Connection& connection);
// Asks the model for the listing of `input`: the draft to save, with the generated copy.
Result<ListingDraftInput> ask_for_listing(provider::ChatConfig const& config, ListingDraftInput const& input);
// Stores the generated draft and answers it as saved.
Result<ListingDraft> save_generated_listing(db::Connection& connection, ListingDraftInput const& draft);

}  // namespace orvanta::listing
