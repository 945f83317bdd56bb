/*
 * Turns a saved model into the settings of one chat call in two steps. read_model_call gathers the
 * model's account and sealed key from the database. open_chat_config then decrypts the key and
 * reads the model's params text without touching the database. parse_model_params never fails:
 * anything it cannot read is left absent.
 */
#include "services/provider/chat_config.hpp"

#include <limits>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "ipc/json.hpp"
#include "services/provider/accounts.hpp"
#include "services/provider/models.hpp"
#include "util/json_nesting.hpp"

namespace orvanta::provider {

ModelParams parse_model_params(std::optional<std::string> const& params)
{
    ModelParams out;
    // The depth check runs before parsing, so deeply nested text never reaches the parser; absent
    // params give empty settings.
    if (!params || json_nests_deeper_than(*params, ipc::MAX_JSON_DEPTH)) return out;
    // With exceptions off, invalid text yields a discarded value instead of throwing.
    auto json = nlohmann::json::parse(*params, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) return out;  // also covers text that is not JSON (discarded)
    // Integer JSON counts as a number too, so 1 becomes 1.0; a string such as "0.7" is ignored.
    if (auto it = json.find("temperature"); it != json.end() && it->is_number()) out.temperature = it->get<double>();
    if (auto it = json.find("max_tokens"); it != json.end()) {
        // A count beyond 32 bits is left out rather than wrapped to a different number.
        if (it->is_number_unsigned()) {
            auto n = it->get<uint64_t>();
            if (n <= std::numeric_limits<uint32_t>::max()) out.max_tokens = static_cast<uint32_t>(n);
        } else if (it->is_number_integer()) {
            auto n = it->get<int64_t>();
            if (n >= 0 && n <= int64_t{std::numeric_limits<uint32_t>::max()}) out.max_tokens = static_cast<uint32_t>(n);
        }
    }
    return out;
}

Result<StoredModelCall> read_model_call(db::Connection& connection, AiModel model)
{
    auto account = TRY(get_provider_account(connection, model.account_id));
    if (!account) return fail(AppError::not_found(fmt::format("账号不存在: {}", model.account_id)));
    auto sealed = TRY(sealed_api_key(connection, account->id));
    if (!sealed) return fail(AppError::invalid_input(fmt::format("账号「{}」未配置 API Key，无法调用", account->name)));
    return StoredModelCall{.model = std::move(model), .account = std::move(*account), .sealed_key = std::move(*sealed)};
}

Result<ChatConfig> open_chat_config(CredentialVault const& vault, StoredModelCall const& stored)
{
    // A failed decryption returns before the params are read.
    auto key = TRY(vault.decrypt(stored.sealed_key));
    auto params = parse_model_params(stored.model.params);
    return ChatConfig{
        .protocol = stored.account.protocol,
        .endpoint = stored.account.endpoint,
        .api_key = std::move(key),
        .model = stored.model.model,
        .temperature = params.temperature,
        .max_tokens = params.max_tokens,
    };
}

}  // namespace orvanta::provider
