#pragma once
// Models configured under a provider account, one of nine kinds each; at most
// one enabled model per kind is that kind's default.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta::provider {

inline constexpr std::array<std::string_view, 9> MODEL_KINDS = {
    "chat", "reasoning", "image", "video", "music", "tts", "vision", "asr", "embedding",
};
inline constexpr std::string_view KIND_CHAT = "chat";

bool is_model_kind(std::string_view kind);
// "chat" and "reasoning": tested with a one-line chat rather than the model-list probe.
bool is_conversational_kind(std::string_view kind);

struct AiModel {
    std::string id;
    std::string account_id;
    std::string kind;
    std::string model;
    std::optional<std::string> display_name;
    bool enabled = true;
    bool is_default = false;
    std::optional<std::string> params;
    std::optional<std::string> extra;
    std::string created_at;
    std::string updated_at;
};

struct AiModelInput {
    std::optional<std::string> id;
    std::string account_id;
    std::string kind;
    std::string model;
    std::optional<std::string> display_name;
    std::optional<std::string> params;
    std::optional<std::string> extra;
};

// Reads the model's columns by name; enabled and is_default must be integers.
Result<AiModel> read_ai_model_row(db::Row const& row);

Result<std::optional<AiModel>> get_ai_model(db::Connection& connection, std::string const& id);
// The enabled default model of `kind`, or absent.
Result<std::optional<AiModel>> default_model_for_kind(db::Connection& connection, std::string const& kind);

Result<std::vector<AiModel>> list_ai_models(db::Connection& connection, std::optional<std::string> const& account_id);
// Creates or updates a model (an update keeps its account, enabled and default flags). Answers the id.
Result<std::string> save_ai_model(db::Connection& connection, AiModelInput const& input);
Result<void> delete_ai_model(db::Connection& connection, std::string const& id);
Result<void> set_ai_model_enabled(db::Connection& connection, std::string const& id, bool enabled);
// Makes the model the only default of its kind and enables it.
Result<void> set_default_ai_model(db::Connection& connection, std::string const& id);

}  // namespace orvanta::provider

ORVANTA_RECORD(orvanta::provider::AiModel, orvanta::ipc::field("id", &orvanta::provider::AiModel::id),
               orvanta::ipc::field("accountId", &orvanta::provider::AiModel::account_id),
               orvanta::ipc::field("kind", &orvanta::provider::AiModel::kind),
               orvanta::ipc::field("model", &orvanta::provider::AiModel::model),
               orvanta::ipc::field("displayName", &orvanta::provider::AiModel::display_name),
               orvanta::ipc::field("enabled", &orvanta::provider::AiModel::enabled),
               orvanta::ipc::field("isDefault", &orvanta::provider::AiModel::is_default),
               orvanta::ipc::field("params", &orvanta::provider::AiModel::params),
               orvanta::ipc::field("extra", &orvanta::provider::AiModel::extra),
               orvanta::ipc::field("createdAt", &orvanta::provider::AiModel::created_at),
               orvanta::ipc::field("updatedAt", &orvanta::provider::AiModel::updated_at));

ORVANTA_RECORD(orvanta::provider::AiModelInput, orvanta::ipc::field("id", &orvanta::provider::AiModelInput::id),
               orvanta::ipc::field("accountId", &orvanta::provider::AiModelInput::account_id),
               orvanta::ipc::field("kind", &orvanta::provider::AiModelInput::kind),
               orvanta::ipc::field("model", &orvanta::provider::AiModelInput::model),
               orvanta::ipc::field("displayName", &orvanta::provider::AiModelInput::display_name),
               orvanta::ipc::field("params", &orvanta::provider::AiModelInput::params),
               orvanta::ipc::field("extra", &orvanta::provider::AiModelInput::extra));
