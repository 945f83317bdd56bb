#pragma once
// Seller accounts written through the domain writer, stores made through the
// command, store inputs and row counts. Used by the stores, store edits, cost
// import and dashboard tests.

#include <string>
#include <string_view>

#include <fmt/core.h>

#include "services/stores.hpp"
#include "support/app_fixture.hpp"
#include "util/random.hpp"

namespace orvanta::test {

class StoreFixture : public AppFixture {
protected:
    static constexpr std::string_view US = "ATVPDKIKX0DER";
    static constexpr std::string_view DE = "A1PA6795UKMFR9";

    std::string add_seller(std::string name)
    {
        SellerAccountRow account{new_uuid(), std::move(name), "NA", std::nullopt, "sealed"};
        insert_seller_account(connection(), account).value();
        return account.id;
    }

    static commands::Json store_input(std::string_view seller, std::string_view marketplace, std::string_view name)
    {
        return {{"sellerId", seller}, {"marketplaceId", marketplace}, {"displayName", name}, {"currency", "USD"}};
    }

    // A store made through the command, answering its id.
    std::string add_store(std::string_view seller, std::string_view marketplace, std::string_view name)
    {
        return ok("create_store", {{"input", store_input(seller, marketplace, name)}}).get<std::string>();
    }

    int64_t count(std::string_view table)
    {
        return db::query_one<int64_t>(connection(), fmt::format("SELECT COUNT(*) FROM {}", table), {},
                                      db::read_integer0)
            .value();
    }
};

}  // namespace orvanta::test
