/*
 * Stores and reads provider accounts in the provider_account table. Every read goes through one
 * select list built from the ProviderAccount record, so has_key comes from whether api_key_enc is
 * NULL, and only sealed_api_key returns the sealed text itself. Saving takes two calls:
 * seal_account_key checks the input and encrypts the key without a connection, then
 * save_provider_account inserts or updates using that sealed text. Deleting removes the account's
 * ai_model rows and then the account, inside one transaction.
 */
#include "services/provider/accounts.hpp"

#include <fmt/core.h>

#include "database/record_columns.hpp"
#include "services/provider/chat_config.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta::provider {

namespace {

// Built once from the ProviderAccount record's columns, so a field added to that record changes
// every read in this file.
std::string const SELECT_ACCOUNTS = fmt::format("SELECT {} FROM provider_account", db::select_list<ProviderAccount>());

}  // namespace

Result<ProviderAccount> read_provider_account_row(db::Row const& row) { return db::read_record<ProviderAccount>(row); }

Result<std::optional<ProviderAccount>> get_provider_account(db::Connection& connection, std::string const& id)
{
    return db::query_optional<ProviderAccount>(connection, fmt::format("{} WHERE id = ?1", SELECT_ACCOUNTS), {id},
                                               read_provider_account_row);
}

Result<std::optional<std::string>> sealed_api_key(db::Connection& connection, std::string const& id)
{
    // The row value is itself optional: the outer optional is absent when no row has the id, and
    // the inner one is absent when that row's api_key_enc is NULL.
    auto key = TRY(db::query_optional<std::optional<std::string>>(
        connection, "SELECT api_key_enc FROM provider_account WHERE id = ?1", {id},
        [](db::Row const& row) { return row.opt_text("api_key_enc"); }));
    // Both absences collapse into one empty result, so a caller cannot tell a missing account from
    // an account with no key.
    if (!key) return std::optional<std::string>{};
    return std::move(*key);
}

Result<std::vector<ProviderAccount>> list_provider_accounts(db::Connection& connection)
{
    // Oldest accounts come first.
    return db::query<ProviderAccount>(connection, fmt::format("{} ORDER BY created_at", SELECT_ACCOUNTS), {},
                                      read_provider_account_row);
}

Result<std::optional<std::string>> seal_account_key(CredentialVault const& vault, ProviderAccountInput const& input)
{
    if (text::is_blank(input.name)) return fail(AppError::invalid_input("账号名称不能为空"));
    // The protocol must equal one of the two constants exactly; it is not trimmed or case-folded.
    if (input.protocol != PROTOCOL_ANTHROPIC && input.protocol != PROTOCOL_OPENAI)
        return fail(AppError::invalid_input(fmt::format("未知协议: {}（仅支持 anthropic / openai）", input.protocol)));
    // The key is stored trimmed.
    std::optional<std::string> sealed;
    if (input.api_key) {
        auto key = text::trim(*input.api_key);
        // A key that is absent, or blank after trimming, leaves `sealed` empty, which
        // save_provider_account treats as keeping the stored key, so a blank key cannot clear one.
        if (!key.empty()) sealed = TRY(vault.encrypt(key));
    }
    return sealed;
}

Result<std::string> save_provider_account(db::Connection& connection, ProviderAccountInput const& input,
                                          std::optional<std::string> const& sealed)
{
    // Without an id, a fresh UUID is used and the existence check below normally finds nothing,
    // which leads to the insert.
    std::string id = input.id ? *input.id : new_uuid();
    auto exists = TRY(db::query_optional<int64_t>(connection, "SELECT 1 FROM provider_account WHERE id = ?1", {id},
                                                  db::read_integer0));
    if (!exists) {
        // The key goes in sealed, never as given.
        static std::string const insert = [] {
            size_t const count = db::column_names<ProviderAccountInput>().size();
            return fmt::format("INSERT INTO provider_account ({}, api_key_enc) VALUES ({}, ?{})",
                               db::insert_columns<ProviderAccountInput>(), db::placeholders(count), count + 1);
        }();
        ProviderAccountInput stored = input;
        // The copy carries the chosen id, so a generated id is the one that is both stored and
        // returned.
        stored.id = id;
        auto params = db::record_params(stored);
        // Appended last to match the ?n+1 placeholder.
        params.push_back(db::opt(sealed));
        TRY_VOID(db::execute(connection, insert, params));
    } else if (sealed) {
        // A new sealed key replaces the stored one; created_at is left as it was.
        TRY_VOID(db::execute(connection,
                             "UPDATE provider_account SET name = ?2, endpoint = ?3, protocol = ?4, extra = ?5, "
                             "api_key_enc = ?6, updated_at = datetime('now','localtime') WHERE id = ?1",
                             {id, input.name, db::opt(input.endpoint), input.protocol, db::opt(input.extra), *sealed}));
    } else {
        // With no sealed key, api_key_enc is not in the statement, so the stored key stays.
        TRY_VOID(db::execute(connection,
                             "UPDATE provider_account SET name = ?2, endpoint = ?3, protocol = ?4, extra = ?5, "
                             "updated_at = datetime('now','localtime') WHERE id = ?1",
                             {id, input.name, db::opt(input.endpoint), input.protocol, db::opt(input.extra)}));
    }
    return id;
}

Result<void> delete_provider_account(db::Connection& connection, std::string const& id)
{
    // The account's models are deleted before the account itself, and both statements run in the
    // same transaction.
    return db::in_transaction(connection, [&]() -> Result<void> {
        TRY_VOID(db::execute(connection, "DELETE FROM ai_model WHERE account_id = ?1", {id}));
        TRY_VOID(db::execute(connection, "DELETE FROM provider_account WHERE id = ?1", {id}));
        return {};
    });
}

}  // namespace orvanta::provider
