#pragma once
// Listing draft commands of the listing page; generation runs on the worker pool.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/listing/draft.hpp"

namespace orvanta::commands {

Result<std::string> upsert_listing_draft(AppState& state, listing::ListingDraftInput input);
Result<std::vector<listing::ListingDraft>> list_listing_drafts(AppState& state, std::optional<std::string> store_id);
Result<void> confirm_listing_draft(AppState& state, std::string id);
Result<void> apply_listing_draft(AppState& state, std::string id);
// The stored model is read and the draft saved under the lock; the call to the model runs without it.
Result<listing::ListingDraft> generate_listing(AppState& state, listing::ListingDraftInput input);

std::vector<Command> listing_commands();

}  // namespace orvanta::commands
