#include "services/products.hpp"

#include <fmt/core.h>

#include "random.hpp"
#include "services/store_filter.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace {

constexpr std::string_view SELECT_PRODUCTS =
    "SELECT id, store_id, asin, sku, title, price, currency, inventory, units_sold, bsr, rating, return_rate, acos, "
    "unit_profit, buy_box, listing_health, updated_at FROM product";

}  // namespace

store_filter::ListQuery const PRODUCT_LIST{SELECT_PRODUCTS, "units_sold DESC"};

Result<std::string> upsert_product_row(db::Connection& connection, std::string_view id, ProductInput const& input)
{
    return db::query_one<std::string>(
        connection,
        "INSERT INTO product (id, store_id, asin, sku, title, price, currency, inventory, units_sold, bsr, rating, "
        "return_rate, acos, unit_profit, buy_box, listing_health, updated_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, datetime('now','localtime')) "
        "ON CONFLICT(store_id, sku) DO UPDATE SET asin = excluded.asin, title = excluded.title, "
        "price = excluded.price, currency = excluded.currency, inventory = excluded.inventory, "
        "units_sold = excluded.units_sold, bsr = excluded.bsr, rating = excluded.rating, "
        "return_rate = excluded.return_rate, acos = excluded.acos, unit_profit = excluded.unit_profit, "
        "buy_box = excluded.buy_box, listing_health = excluded.listing_health, "
        "updated_at = datetime('now','localtime') RETURNING id",
        {id, input.store_id, input.asin, input.sku, db::opt(input.title), db::opt(input.price), db::opt(input.currency),
         db::opt(input.inventory), db::opt(input.units_sold), db::opt(input.bsr), db::opt(input.rating),
         db::opt(input.return_rate), db::opt(input.acos), db::opt(input.unit_profit), db::flag(input.buy_box),
         input.listing_health.value_or(std::string(DEFAULT_LISTING_HEALTH))},
        db::read_text0);
}

Result<std::optional<Product>> get_product_by_asin(db::Connection& connection, std::string_view store_id,
                                                   std::string_view asin)
{
    return db::query_optional<Product>(connection,
                                       fmt::format("{} WHERE store_id=?1 AND asin=?2 LIMIT 1", SELECT_PRODUCTS),
                                       {store_id, asin}, read_product_row);
}

Result<std::string> save_product(db::Connection& connection, ProductInput const& input)
{
    if (text::is_blank(input.sku) || text::is_blank(input.store_id))
        return fail(AppError::invalid_input("store_id / sku 不能为空"));
    // The row of that store and SKU keeps its own id; a fresh one is used only
    // when the write inserts, and the answer names the row actually written.
    return upsert_product_row(connection, new_uuid(), input);
}

Result<Product> find_product(db::Connection& connection, std::string_view store_id, std::string_view asin)
{
    auto product = TRY(get_product_by_asin(connection, store_id, asin));
    if (!product) return fail(AppError::not_found(fmt::format("商品 {} 不存在", asin)));
    return std::move(*product);
}

db::Rows<Product> query_products(db::Connection& connection, std::optional<std::string> store_id)
{
    return store_filter::rows<Product>(connection, PRODUCT_LIST, {std::move(store_id), std::nullopt}, read_product_row);
}

Result<Product> read_product_row(db::Row const& row)
{
    return Product{
        .id = TRY(row.text(0)),
        .store_id = TRY(row.text(1)),
        .asin = TRY(row.text(2)),
        .sku = TRY(row.text(3)),
        .title = TRY(row.opt_text(4)),
        .price = TRY(row.opt_real(5)),
        .currency = TRY(row.opt_text(6)),
        .inventory = TRY(row.opt_integer(7)),
        .units_sold = TRY(row.opt_integer(8)),
        .bsr = TRY(row.opt_integer(9)),
        .rating = TRY(row.opt_real(10)),
        .return_rate = TRY(row.opt_real(11)),
        .acos = TRY(row.opt_real(12)),
        .unit_profit = TRY(row.opt_real(13)),
        .buy_box = TRY(row.boolean(14)),
        .listing_health = TRY(row.text(15)),
        .updated_at = TRY(row.text(16)),
    };
}

}  // namespace orvanta
