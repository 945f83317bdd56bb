/*
 * Stores and edits the models configured under provider accounts in the ai_model table. Every read
 * shares one SELECT built from AiModel's column list and decoded by read_ai_model_row.
 * save_ai_model checks the model id, the kind and the account before the id's presence picks an
 * update or an insert. set_default_ai_model keeps one default per kind by clearing the whole kind
 * and then marking the chosen row, inside a transaction.
 */
#include "services/provider/models.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "database/record_columns.hpp"
#include "services/provider/accounts.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta::provider {

namespace {

// Built once from the record's own field list, so the selected columns match what read_record
// expects.
std::string const SELECT_MODELS = fmt::format("SELECT {} FROM ai_model", db::select_list<AiModel>());

}  // namespace

bool is_model_kind(std::string_view kind)
{
    // An exact, case-sensitive match against the nine kinds.
    return std::find(MODEL_KINDS.begin(), MODEL_KINDS.end(), kind) != MODEL_KINDS.end();
}

bool is_conversational_kind(std::string_view kind) { return kind == "chat" || kind == "reasoning"; }

Result<AiModel> read_ai_model_row(db::Row const& row) { return db::read_record<AiModel>(row); }

Result<std::optional<AiModel>> get_ai_model(db::Connection& connection, std::string const& id)
{
    return db::query_optional<AiModel>(connection, fmt::format("{} WHERE id = ?1", SELECT_MODELS), {id},
                                       read_ai_model_row);
}

// LIMIT 1 returns a single row even if several match. A default that has since been disabled does
// not count, and the kind then has no default.
Result<std::optional<AiModel>> default_model_for_kind(db::Connection& connection, std::string const& kind)
{
    return db::query_optional<AiModel>(
        connection, fmt::format("{} WHERE kind = ?1 AND is_default = 1 AND enabled = 1 LIMIT 1", SELECT_MODELS), {kind},
        read_ai_model_row);
}

// With an account id only that account's models are listed; without one, all models are. Both are
// ordered by kind, then by creation time.
Result<std::vector<AiModel>> list_ai_models(db::Connection& connection, std::optional<std::string> const& account_id)
{
    if (account_id)
        return db::query<AiModel>(connection,
                                  fmt::format("{} WHERE account_id = ?1 ORDER BY kind, created_at", SELECT_MODELS),
                                  {*account_id}, read_ai_model_row);
    return db::query<AiModel>(connection, fmt::format("{} ORDER BY kind, created_at", SELECT_MODELS), {},
                              read_ai_model_row);
}

Result<std::string> save_ai_model(db::Connection& connection, AiModelInput const& input)
{
    // All three checks run before anything is written, in this order: blank model, unknown kind,
    // missing account.
    if (text::is_blank(input.model)) return fail(AppError::invalid_input("模型 id 不能为空"));
    if (!is_model_kind(input.kind)) return fail(AppError::invalid_input(fmt::format("未知模型类型: {}", input.kind)));
    // A query error passes straight up through TRY; only an absent account becomes NotFound.
    if (!TRY(get_provider_account(connection, input.account_id)))
        return fail(AppError::not_found(fmt::format("账号不存在: {}", input.account_id)));
    // A caller-given id that is not yet in the table is inserted under that id.
    std::string id = input.id ? *input.id : new_uuid();

    auto exists =
        TRY(db::query_optional<int64_t>(connection, "SELECT 1 FROM ai_model WHERE id = ?1", {id}, db::read_integer0));
    // Whether the id exists decides between update and insert.
    if (exists) {
        TRY_VOID(db::execute(
            connection,
            "UPDATE ai_model SET kind = ?2, model = ?3, display_name = ?4, params = ?5, extra = ?6, "
            "updated_at = datetime('now','localtime') WHERE id = ?1",
            {id, input.kind, input.model, db::opt(input.display_name), db::opt(input.params), db::opt(input.extra)}));
    } else {
        // Built once, on the first insert. It lists only AiModelInput's columns, so the enabled
        // flag, the default flag and the creation time are left to the table.
        static std::string const insert =
            fmt::format("INSERT INTO ai_model ({}) VALUES ({})", db::insert_columns<AiModelInput>(),
                        db::placeholders(db::column_names<AiModelInput>().size()));
        // A copy, because the input is const and the id may be the freshly made one.
        AiModelInput stored = input;
        stored.id = id;
        TRY_VOID(db::execute(connection, insert, db::record_params(stored)));
    }
    return id;
}

Result<void> delete_ai_model(db::Connection& connection, std::string const& id)
{
    // Deleting an id that does not exist is not reported as an error.
    TRY_VOID(db::execute(connection, "DELETE FROM ai_model WHERE id = ?1", {id}));
    return {};
}

Result<void> set_ai_model_enabled(db::Connection& connection, std::string const& id, bool enabled)
{
    // An unknown id changes nothing and is not reported. Disabling a default leaves is_default
    // set, so default_model_for_kind then finds none for that kind.
    TRY_VOID(db::execute(connection,
                         "UPDATE ai_model SET enabled = ?2, updated_at = datetime('now','localtime') WHERE id = ?1",
                         {id, db::flag(enabled)}));
    return {};
}

Result<void> set_default_ai_model(db::Connection& connection, std::string const& id)
{
    // The clear and the set commit together, so a failure in between leaves the previous default
    // in place.
    return db::in_transaction(connection, [&]() -> Result<void> {
        auto kind = TRY(db::query_optional<std::string>(connection, "SELECT kind FROM ai_model WHERE id = ?1", {id},
                                                        db::read_text0));
        // Returns before either update, so an unknown id never clears its kind.
        if (!kind) return fail(AppError::not_found(fmt::format("模型不存在: {}", id)));
        // Clears every model of the kind, the target included; the next statement then marks only
        // the target.
        TRY_VOID(db::execute(connection,
                             "UPDATE ai_model SET is_default = 0, updated_at = datetime('now','localtime') "
                             "WHERE kind = ?1",
                             {*kind}));
        // Also enables the row, since default_model_for_kind ignores disabled defaults.
        TRY_VOID(db::execute(connection,
                             "UPDATE ai_model SET is_default = 1, enabled = 1, "
                             "updated_at = datetime('now','localtime') WHERE id = ?1",
                             {id}));
        return {};
    });
}

}  // namespace orvanta::provider
