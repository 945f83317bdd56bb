#pragma once
// Provider accounts: a name, a protocol, an optional base address and one API
// key sealed by the vault. The key never leaves the database in any answer.

#include <optional>
#include <string>
#include <vector>

#include "crypto.hpp"
#include "database/db.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta::provider {

struct ProviderAccount {
    std::string id;
    std::string name;
    std::optional<std::string> endpoint;
    std::string protocol;
    std::optional<std::string> extra;
    bool has_key = false;
    std::string created_at;
    std::string updated_at;
};

struct ProviderAccountInput {
    std::optional<std::string> id;
    std::string name;
    std::optional<std::string> endpoint;
    std::string protocol;
    std::optional<std::string> extra;
    std::optional<std::string> api_key;
};

// Reads an account's columns by name; has_key is whether a sealed key is stored.
Result<ProviderAccount> read_provider_account_row(db::Row const& row);

Result<std::optional<ProviderAccount>> get_provider_account(db::Connection& connection, std::string const& id);
// The sealed key of the account, absent when the account or its key is missing.
Result<std::optional<std::string>> sealed_api_key(db::Connection& connection, std::string const& id);

Result<std::vector<ProviderAccount>> list_provider_accounts(db::Connection& connection);
// Checks the account's name and protocol and seals its key (absent when no
// key is given), before the database lock is taken.
Result<std::optional<std::string>> seal_account_key(CredentialVault const& vault, ProviderAccountInput const& input);
// Creates or updates the account with the key `seal_account_key` sealed; an
// absent key keeps the stored one. Answers the id.
Result<std::string> save_provider_account(db::Connection& connection, ProviderAccountInput const& input,
                                          std::optional<std::string> const& sealed);
// Deletes the account and its models together; an unknown id deletes nothing.
Result<void> delete_provider_account(db::Connection& connection, std::string const& id);

}  // namespace orvanta::provider

ORVANTA_RECORD(
    orvanta::provider::ProviderAccount, orvanta::ipc::field("id", &orvanta::provider::ProviderAccount::id),
    orvanta::ipc::field("name", &orvanta::provider::ProviderAccount::name),
    orvanta::ipc::field("endpoint", &orvanta::provider::ProviderAccount::endpoint),
    orvanta::ipc::field("protocol", &orvanta::provider::ProviderAccount::protocol),
    orvanta::ipc::field("extra", &orvanta::provider::ProviderAccount::extra),
    orvanta::ipc::field("hasKey", &orvanta::provider::ProviderAccount::has_key).sql("(api_key_enc IS NOT NULL)"),
    orvanta::ipc::field("createdAt", &orvanta::provider::ProviderAccount::created_at),
    orvanta::ipc::field("updatedAt", &orvanta::provider::ProviderAccount::updated_at));

ORVANTA_RECORD(orvanta::provider::ProviderAccountInput,
               orvanta::ipc::field("id", &orvanta::provider::ProviderAccountInput::id),
               orvanta::ipc::field("name", &orvanta::provider::ProviderAccountInput::name),
               orvanta::ipc::field("endpoint", &orvanta::provider::ProviderAccountInput::endpoint),
               orvanta::ipc::field("protocol", &orvanta::provider::ProviderAccountInput::protocol),
               orvanta::ipc::field("extra", &orvanta::provider::ProviderAccountInput::extra),
               // Stored sealed, in api_key_enc.
               orvanta::ipc::field("apiKey", &orvanta::provider::ProviderAccountInput::api_key).no_column());
