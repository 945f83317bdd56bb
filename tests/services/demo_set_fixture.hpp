#pragma once
// The demonstration set seen from the outside: the tables it writes, what a
// whole set holds, row counts, the three keys, the demo stores by country and
// an operator's own store made before any seeding. Used by the demo data and
// demo seeding tests.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "services/alerts.hpp"
#include "services/config.hpp"
#include "services/products.hpp"
#include "services/stores.hpp"
#include "support/app_fixture.hpp"
#include "util/random.hpp"

namespace orvanta::test {

class DemoSetFixture : public AppFixture {
protected:
    // Every table the demonstration set writes or the clear deletes from.
    static inline std::vector<std::string> const TABLES = {
        "seller_account",    "store",
        "product",           "product_cost",
        "inventory_item",    "keyword_research",
        "product_candidate", "review_alert",
        "buyer_message",     "listing_draft",
        "ad_search_term",    "ad_change_plan",
        "alert_case",        "monitor_alert",
        "return_record",     "reimbursement_claim",
        "tax_record",        "settlement",
        "sync_job",
    };

    static inline commands::Json const FULL_SUMMARY = {{"stores", 3}, {"products", 9}, {"reviews", 3}, {"messages", 3}};

    int64_t count(std::string_view table)
    {
        return db::query_one<int64_t>(connection(), fmt::format("SELECT COUNT(*) FROM {}", table), {},
                                      db::read_integer0)
            .value();
    }

    std::map<std::string, int64_t> counts()
    {
        std::map<std::string, int64_t> out;
        for (auto const& table : TABLES) out[table] = count(table);
        return out;
    }

    std::optional<std::string> key(std::string_view name) { return config_get(connection(), name).value(); }

    // The demo stores by country code.
    std::map<std::string, std::string> demo_stores()
    {
        std::map<std::string, std::string> out;
        for (auto const& store : ok("list_stores"))
            if (store["displayName"].get<std::string>().starts_with("【演示】"))
                out[store["countryCode"].get<std::string>()] = store["id"].get<std::string>();
        return out;
    }

    // An operator's own store with a product and an alert, made before any seeding.
    std::string add_own_store()
    {
        SellerAccountRow seller{new_uuid(), "own", "NA", std::nullopt, "sealed"};
        insert_seller_account(connection(), seller).value();
        auto store = ok("create_store", {{"input",
                                          {{"sellerId", seller.id},
                                           {"marketplaceId", "ATVPDKIKX0DER"},
                                           {"displayName", "own store"},
                                           {"currency", "USD"}}}})
                         .get<std::string>();
        ProductInput product;
        product.store_id = store;
        product.asin = "B0OWN";
        product.sku = "OWN-1";
        upsert_product_row(connection(), new_uuid(), product).value();
        MonitorAlertInput alert;
        alert.store_id = store;
        alert.alert_type = "hijack";
        alert.title = "own";
        insert_monitor_alert(connection(), new_uuid(), alert).value();
        return store;
    }
};

}  // namespace orvanta::test
