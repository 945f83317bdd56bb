#pragma once
// The resolved settings of one chat call, and how a saved model turns into them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "state.hpp"

namespace orvanta::provider {

struct AiModel;

inline constexpr std::string_view PROTOCOL_ANTHROPIC = "anthropic";
inline constexpr std::string_view PROTOCOL_OPENAI = "openai";

struct ChatConfig {
    std::string protocol;                // exactly "anthropic" selects the Messages API, anything else the OpenAI one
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

// The stored account of `model`, its opened key and the model's parameters.
// The connection lock is taken only for the two reads, never while the key is
// opened or during the call that follows.
Result<ChatConfig> load_chat_config(AppState& state, AiModel const& model);

}  // namespace orvanta::provider
