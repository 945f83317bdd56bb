#include "commands/listing.hpp"

#include "services/listing/compliance.hpp"
#include "services/listing/generation.hpp"

namespace orvanta::commands {

Result<std::string> upsert_listing_draft(AppState& state, listing::ListingDraftInput input)
{
    auto connection = TRY(lock_db(state.db));
    return listing::upsert_listing_draft(*connection, input);
}

Result<std::vector<listing::ListingDraft>> list_listing_drafts(AppState& state, std::optional<std::string> store_id)
{
    auto connection = TRY(lock_db(state.db));
    return listing::list_listing_drafts(*connection, store_id);
}

Result<void> confirm_listing_draft(AppState& state, std::string id)
{
    auto connection = TRY(lock_db(state.db));
    return listing::confirm_listing_draft(*connection, id);
}

Result<void> apply_listing_draft(AppState& state, std::string id)
{
    auto connection = TRY(lock_db(state.db));
    return listing::apply_listing_draft(*connection, id);
}

Result<listing::ListingDraft> generate_listing(AppState& state, listing::ListingDraftInput input)
{
    TRY_VOID(listing::check_brief(input));
    auto stored = TRY([&]() -> Result<provider::StoredModelCall> {
        auto connection = TRY(lock_db(state.db));
        return listing::read_listing_model(*connection);
    }());
    auto config = TRY(provider::open_chat_config(state.vault, stored));
    auto draft = TRY(listing::ask_for_listing(config, input));
    auto connection = TRY(lock_db(state.db));
    return listing::save_generated_listing(*connection, draft);
}

std::vector<Command> listing_commands()
{
    return {
        command<&listing::check_compliance>("check_listing_compliance", {"input"}),
        command<&upsert_listing_draft>("save_listing_draft", {"input"}),
        command<&list_listing_drafts>("list_listing_drafts", {"storeId"}),
        command<&confirm_listing_draft>("confirm_listing_draft", {"id"}),
        command<&apply_listing_draft>("apply_listing_draft", {"id"}),
        command<&generate_listing>("generate_listing", {"input"}, Mode::Async),
    };
}

}  // namespace orvanta::commands
