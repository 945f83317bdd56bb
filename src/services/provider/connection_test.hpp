#pragma once
// Connection tests of the model settings: an account as typed in the editor,
// or a saved model with its stored account and key. Nothing is stored.

#include <optional>
#include <string>

#include "error.hpp"
#include "services/provider/chat_config.hpp"
#include "services/provider/models.hpp"

namespace orvanta::provider {

// Conversational check on "anthropic" (which has no model list), the /models probe otherwise.
Result<std::string> test_provider_config(std::string const& protocol, std::optional<std::string> const& endpoint,
                                         std::string const& api_key, std::optional<std::string> const& model);

// The saved model `model_id` with its account and sealed key; NotFound when the model is missing.
Result<StoredModelCall> read_tested_model(db::Connection& connection, std::string const& model_id);

// The network step of a saved model's test, with no lock held: chat models
// answer a one-line chat; others are probed (or, on "anthropic", only explained).
Result<std::string> test_model_call(AiModel const& model, ChatConfig const& config);

}  // namespace orvanta::provider
