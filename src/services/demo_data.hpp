#pragma once
// The demonstration data set: one demo seller, three demo stores and their
// products, costs, inventory, keywords, customer service, advertising,
// alerts, returns, claims and tax rows, written through the domain writers.
// Its state lives in three configuration keys (demo_seeded, demo_store_ids,
// demo_seller_id). Every function takes a locked connection.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta {

struct DemoSummary {
    int64_t stores = 0;
    int64_t products = 0;
    int64_t reviews = 0;
    int64_t messages = 0;
};

// True only while demo_seeded holds exactly "1".
Result<bool> read_demo_seeded(db::Connection& connection);
// The stored demo store ids ("[]" when absent); Json when the text is not an array of texts.
Result<std::vector<std::string>> read_demo_store_ids(db::Connection& connection);

// What a set of `store_count` demo stores holds.
DemoSummary demo_summary(int64_t store_count);

// Writes the whole set and then the three keys (seller id, store ids,
// seeded flag). Run it inside a transaction: a failure part-way must not
// leave a half set that no key points at.
Result<DemoSummary> write_demo_data(db::Connection& connection);

// Deletes every row of the demo stores, the stores and the seller (kept while
// other stores are still under it). Only the demonstration seller's account
// and the listed stores under it are touched, whatever the keys name. Run it
// inside a transaction.
Result<void> delete_demo_rows(db::Connection& connection, std::vector<std::string> const& store_ids,
                              std::string_view seller_id);

}  // namespace orvanta

ORVANTA_RECORD(orvanta::DemoSummary, orvanta::ipc::field("stores", &orvanta::DemoSummary::stores),
               orvanta::ipc::field("products", &orvanta::DemoSummary::products),
               orvanta::ipc::field("reviews", &orvanta::DemoSummary::reviews),
               orvanta::ipc::field("messages", &orvanta::DemoSummary::messages));
