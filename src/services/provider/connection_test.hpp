#pragma once
// Connection tests of the model settings: an account as typed in the editor,
// or a saved model with its stored account and key. Nothing is stored.

#include <optional>
#include <string>

#include "error.hpp"
#include "state.hpp"

namespace orvanta::provider {

// Conversational check on "anthropic" (which has no model list), the /models probe otherwise.
Result<std::string> test_provider_config(std::string const& protocol, std::optional<std::string> const& endpoint,
                                         std::string const& api_key, std::optional<std::string> const& model);

// Chat models answer a one-line chat; others are probed (or, on "anthropic", only explained).
Result<std::string> test_model_connection(AppState& state, std::string const& model_id);

}  // namespace orvanta::provider
