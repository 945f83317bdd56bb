#pragma once
// Provider accounts and their models saved through the dispatcher, read back
// from the list commands, and the sealed key as stored. Used by the accounts,
// models and connection tests.

#include <string>

#include <SQLiteCpp/Statement.h>

#include "support/app_fixture.hpp"

namespace orvanta::test {

class ProviderAccountsFixture : public AppFixture {
protected:
    static constexpr auto SECRET = "sk-very-secret-123";

    std::string save_account(commands::Json input)
    {
        return ok("save_provider_account", {{"input", std::move(input)}});
    }

    std::string save_model(std::string const& account_id, std::string const& kind,
                           commands::Json extra = commands::Json::object())
    {
        commands::Json input = {{"accountId", account_id}, {"kind", kind}, {"model", kind + "-model"}};
        for (auto const& [key, value] : extra.items()) input[key] = value;
        return ok("save_ai_model", {{"input", input}});
    }

    commands::Json account(std::string const& id)
    {
        for (auto const& a : ok("list_provider_accounts"))
            if (a["id"] == id) return a;
        return nullptr;
    }

    commands::Json model(std::string const& id)
    {
        for (auto const& m : ok("list_ai_models"))
            if (m["id"] == id) return m;
        return nullptr;
    }

    std::string stored_key(std::string const& id)
    {
        SQLite::Statement query(connection(), "SELECT api_key_enc FROM provider_account WHERE id = ?1");
        query.bind(1, id);
        return query.executeStep() && !query.getColumn(0).isNull() ? query.getColumn(0).getString() : "<null>";
    }
};

}  // namespace orvanta::test
