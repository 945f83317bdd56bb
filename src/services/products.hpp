#pragma once
// The product master data of each store: one row per store and SKU with its
// sales and health figures.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "database/store_filter.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta {

struct Product {
    std::string id;
    std::string store_id;
    std::string asin;
    std::string sku;
    std::optional<std::string> title;
    std::optional<double> price;
    std::optional<std::string> currency;
    std::optional<int64_t> inventory;
    std::optional<int64_t> units_sold;
    std::optional<int64_t> bsr;
    std::optional<double> rating;
    std::optional<double> return_rate;
    std::optional<double> acos;
    std::optional<double> unit_profit;
    bool buy_box = false;
    std::string listing_health;
    std::string updated_at;
};

struct ProductInput {
    std::string store_id;
    std::string asin;
    std::string sku;
    std::optional<std::string> title;
    std::optional<double> price;
    std::optional<std::string> currency;
    std::optional<int64_t> inventory;
    std::optional<int64_t> units_sold;
    std::optional<int64_t> bsr;
    std::optional<double> rating;
    std::optional<double> return_rate;
    std::optional<double> acos;
    std::optional<double> unit_profit;
    bool buy_box = false;
    std::optional<std::string> listing_health;  // written as "good" when absent
};

inline constexpr std::string_view DEFAULT_LISTING_HEALTH = "good";

// Writes the product of the input's store and SKU. A new row takes `id`; an
// existing one keeps its id and has every other column replaced (left-out keys
// clear theirs). Answers the id of the row written.
Result<std::string> upsert_product_row(db::Connection& connection, std::string_view id, ProductInput const& input);

// One product of that store carrying that ASIN (any one when several SKUs share it).
Result<std::optional<Product>> get_product_by_asin(db::Connection& connection, std::string_view store_id,
                                                   std::string_view asin);

// Writes the product (upsert_product_row with a fresh id for a new row) once
// it names its store and SKU. Answers the id of the row written.
Result<std::string> save_product(db::Connection& connection, ProductInput const& input);

// get_product_by_asin; NotFound when the store has no product with that ASIN.
Result<Product> find_product(db::Connection& connection, std::string_view store_id, std::string_view asin);

// The read of the function below, before its filters.
extern store_filter::ListQuery const PRODUCT_LIST;
// Products of one store (any text, also empty) or of every store, most units sold first.
db::Rows<Product> query_products(db::Connection& connection, std::optional<std::string> store_id);

Result<Product> read_product_row(db::Row const& row);

}  // namespace orvanta

ORVANTA_RECORD(orvanta::Product, orvanta::ipc::field("id", &orvanta::Product::id),
               orvanta::ipc::field("storeId", &orvanta::Product::store_id),
               orvanta::ipc::field("asin", &orvanta::Product::asin), orvanta::ipc::field("sku", &orvanta::Product::sku),
               orvanta::ipc::field("title", &orvanta::Product::title),
               orvanta::ipc::field("price", &orvanta::Product::price),
               orvanta::ipc::field("currency", &orvanta::Product::currency),
               orvanta::ipc::field("inventory", &orvanta::Product::inventory),
               orvanta::ipc::field("unitsSold", &orvanta::Product::units_sold),
               orvanta::ipc::field("bsr", &orvanta::Product::bsr),
               orvanta::ipc::field("rating", &orvanta::Product::rating),
               orvanta::ipc::field("returnRate", &orvanta::Product::return_rate),
               orvanta::ipc::field("acos", &orvanta::Product::acos),
               orvanta::ipc::field("unitProfit", &orvanta::Product::unit_profit),
               orvanta::ipc::field("buyBox", &orvanta::Product::buy_box),
               orvanta::ipc::field("listingHealth", &orvanta::Product::listing_health),
               orvanta::ipc::field("updatedAt", &orvanta::Product::updated_at));

ORVANTA_RECORD(orvanta::ProductInput, orvanta::ipc::field("storeId", &orvanta::ProductInput::store_id),
               orvanta::ipc::field("asin", &orvanta::ProductInput::asin),
               orvanta::ipc::field("sku", &orvanta::ProductInput::sku),
               orvanta::ipc::field("title", &orvanta::ProductInput::title),
               orvanta::ipc::field("price", &orvanta::ProductInput::price),
               orvanta::ipc::field("currency", &orvanta::ProductInput::currency),
               orvanta::ipc::field("inventory", &orvanta::ProductInput::inventory),
               orvanta::ipc::field("unitsSold", &orvanta::ProductInput::units_sold),
               orvanta::ipc::field("bsr", &orvanta::ProductInput::bsr),
               orvanta::ipc::field("rating", &orvanta::ProductInput::rating),
               orvanta::ipc::field("returnRate", &orvanta::ProductInput::return_rate),
               orvanta::ipc::field("acos", &orvanta::ProductInput::acos),
               orvanta::ipc::field("unitProfit", &orvanta::ProductInput::unit_profit),
               orvanta::ipc::defaulted("buyBox", &orvanta::ProductInput::buy_box),
               orvanta::ipc::field("listingHealth", &orvanta::ProductInput::listing_health));
