#pragma once
// Product commands: list, read one by ASIN, write.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/products.hpp"

namespace orvanta::commands {

db::Rows<Product> list_products(db::Connection& connection, std::optional<std::string> store_id);
Result<Product> get_product(AppState& state, std::string store_id, std::string asin);
Result<std::string> upsert_product(AppState& state, ProductInput input);

std::vector<Command> product_commands();

}  // namespace orvanta::commands
