/*
 * Generates and saves a listing draft: the brief is checked first, the stored model is read under
 * the database lock, the model is asked with no lock held, and the lock is taken again only to
 * save the draft.
 */
#include "commands/listing.hpp"

#include "services/listing/generation.hpp"
#include "services/provider/chat_config.hpp"

namespace orvanta::commands {

Result<listing::ListingDraft> generate_listing(AppState& state, listing::ListingDraftInput input)
{
    TRY_VOID(listing::check_brief(input));
    // The lambda owns the lock, so it is released once the stored model is read, before the
    // network call.
    auto stored = TRY([&]() -> Result<provider::StoredModelCall> {
        auto connection = TRY(lock_db(state.db));
        return listing::read_listing_model(*connection);
    }());
    auto config = TRY(provider::open_chat_config(state.vault, stored));
    auto draft = TRY(listing::ask_for_listing(config, input));
    auto connection = TRY(lock_db(state.db));
    return listing::save_generated_listing(*connection, draft);
}

}  // namespace orvanta::commands
