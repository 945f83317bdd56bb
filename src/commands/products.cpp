#include "commands/products.hpp"

#include <fmt/core.h>

#include "random.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

db::Rows<Product> list_products(db::Connection& connection, std::optional<std::string> store_id)
{
    return query_products(connection, std::move(store_id));
}

Result<Product> get_product(AppState& state, std::string store_id, std::string asin)
{
    auto connection = TRY(lock_db(state.db));
    auto product = TRY(get_product_by_asin(*connection, store_id, asin));
    if (!product) return fail(AppError::not_found(fmt::format("商品 {} 不存在", asin)));
    return std::move(*product);
}

Result<std::string> upsert_product(AppState& state, ProductInput input)
{
    if (text::is_blank(input.sku) || text::is_blank(input.store_id))
        return fail(AppError::invalid_input("store_id / sku 不能为空"));
    // The row of that store and SKU keeps its own id; a fresh one is used only
    // when the write inserts, and the answer names the row actually written.
    auto connection = TRY(lock_db(state.db));
    return upsert_product_row(*connection, new_uuid(), input);
}

std::vector<Command> product_commands()
{
    return {
        command<&list_products>("list_products", {"storeId"}),
        command<&get_product>("get_product", {"storeId", "asin"}),
        command<&upsert_product>("upsert_product", {"input"}),
    };
}

}  // namespace orvanta::commands
