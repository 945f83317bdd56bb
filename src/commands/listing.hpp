#pragma once
// The listing generation command body: it asks a model over the network, so
// it runs on the worker pool and takes the lock only for its reads and its write.

#include "commands/command.hpp"
#include "services/listing/draft.hpp"

namespace orvanta::commands {

Result<listing::ListingDraft> generate_listing(AppState& state, listing::ListingDraftInput input);

}  // namespace orvanta::commands
