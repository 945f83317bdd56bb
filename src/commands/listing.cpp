#include "commands/listing.hpp"

#include "services/listing/compliance.hpp"
#include "services/listing/draft.hpp"
#include "services/listing/generation.hpp"

namespace orvanta::commands {

std::vector<Command> listing_commands()
{
    using namespace orvanta::listing;
    return {
        command<&check_compliance>("check_listing_compliance", {"input"}),
        command<&upsert_listing_draft>("save_listing_draft", {"input"}),
        command<&list_listing_drafts>("list_listing_drafts", {"storeId"}),
        command<&confirm_listing_draft>("confirm_listing_draft", {"id"}),
        command<&apply_listing_draft>("apply_listing_draft", {"id"}),
        command<&generate_listing>("generate_listing", {"input"}, Mode::Async),
    };
}

}  // namespace orvanta::commands
