#pragma once
// The chat client for the two provider protocols: the Anthropic Messages API
// and OpenAI-compatible chat completions. One request per call, no retry, no
// streaming; callers hold no database lock while a call runs.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "services/provider/chat_config.hpp"

namespace orvanta::provider::llm {

// The base address used when an account names none.
struct DefaultBases {
    std::string anthropic = "https://api.anthropic.com";
    std::string openai = "https://api.openai.com/v1";
};
DefaultBases default_bases();
// Tests only: point the defaults elsewhere.
void set_default_bases(DefaultBases bases);

// The endpoint (or the protocol's default when it is blank) without trailing slashes.
std::string resolve_base_url(ChatConfig const& config);

// One chat turn: the user message and an optional system prompt; answers the reply text as received.
Result<std::string> chat_completion(ChatConfig const& config, std::string_view user_message,
                                    std::optional<std::string_view> system_prompt);

// GET {base}/models: "连接成功（/models 可访问）" on success; the body is then not read.
Result<std::string> probe_models(ChatConfig const& config);

// The first `n` characters (Unicode scalar values) of `text`, followed by "…" when it was longer.
std::string truncate_chars(std::string_view text, size_t n);

}  // namespace orvanta::provider::llm
