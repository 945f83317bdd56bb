#pragma once
// Listing generation: the default chat model writes a complete listing as one
// JSON object, which is checked and stored as a "generated" draft.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "services/listing/draft.hpp"
#include "state.hpp"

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

// Asks the default chat model and stores the answer; nothing is stored on any failure.
// Holds the database lock only inside its reads and the save, never during the call.
Result<ListingDraft> generate_listing(AppState& state, ListingDraftInput const& input);

}  // namespace orvanta::listing
