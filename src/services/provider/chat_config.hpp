#pragma once
// The resolved settings of one chat call, and how a saved model turns into them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "crypto.hpp"
#include "database/db.hpp"
#include "error.hpp"
#include "services/provider/accounts.hpp"
#include "services/provider/models.hpp"

namespace orvanta::provider {

inline constexpr std::string_view PROTOCOL_ANTHROPIC = "anthropic";
inline constexpr std::string_view PROTOCOL_OPENAI = "openai";

struct ChatConfig {
    std::string protocol;                 // exactly "anthropic" selects the Messages API, anything else the OpenAI one
    std::optional<std::string> endpoint;  // base address as typed; absent or blank: the protocol's default
    std::string api_key;
    std::string model;
    std::optional<double> temperature;
    std::optional<uint32_t> max_tokens;
};

// The two call parameters a model's params text may carry.
struct ModelParams {
    std::optional<double> temperature;
    std::optional<uint32_t> max_tokens;
};

// Reads "temperature" (any JSON number) and "max_tokens" (an integer from 0 to
// 2^32-1) from a JSON object text. Anything unreadable leaves the setting absent:
// a broken params text must never stop a call, nor turn into a different number.
ModelParams parse_model_params(std::optional<std::string> const& params);

// A saved model with what a call to it needs from the database, its key still sealed.
struct StoredModelCall {
    AiModel model;
    ProviderAccount account;
    std::string sealed_key;
};

// The stored account of `model` and its sealed key: NotFound without the
// account, InvalidInput when the account has no key.
Result<StoredModelCall> read_model_call(db::Connection& connection, AiModel model);

// The call's settings: the opened key and the model's parameters. Needs no
// database, so the caller holds no lock while the key is opened or during the
// call that follows.
Result<ChatConfig> open_chat_config(CredentialVault const& vault, StoredModelCall const& stored);

}  // namespace orvanta::provider
