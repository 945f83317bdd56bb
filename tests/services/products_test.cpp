/*
 * Checks the product commands end to end through the store-records fixture. upsert_product writes
 * a row and answers its id, get_product reads one row by store and ASIN, and list_products returns
 * rows ordered by units sold. A row's identity is its store and SKU: the same SKU under a new ASIN
 * moves the existing row, while a new SKU makes a new row. The tests also cover how input is
 * decoded, in both the named and the positional form, and how rows written straight into the table
 * are read back by the type each column holds.
 */
#include <gtest/gtest.h>

#include "services/store_records_fixture.hpp"

namespace orvanta::test {
namespace {

class Products : public StoreRecordsFixture {
protected:
    // Wraps the record under the "input" argument and expects success; the answer is the written
    // row's id as a string.
    std::string upsert(Json input) { return ok("upsert_product", {{"input", std::move(input)}}).get<std::string>(); }

    // Both keys are needed: the same ASIN in another store is not found, as
    // GetNeedsTheStoreAndAsin shows.
    Json product(std::string_view store, std::string_view asin)
    {
        return ok("get_product", {{"storeId", store}, {"asin", asin}});
    }
};

TEST_F(Products, UpsertInsertsThenReplacesEveryColumnAndAnswersTheWrittenRow)
{
    // The unknown "extra" key is accepted and dropped; it does not appear among the answered keys
    // below.
    Json full = {
        {"storeId", "s1"},    {"asin", "B001"},  {"sku", "SKU-1"},    {"title", "Lamp"}, {"price", 19.99},
        {"currency", "USD"},  {"inventory", 40}, {"unitsSold", 120},  {"bsr", 3500},     {"rating", 4.5},
        {"returnRate", 0.02}, {"acos", 0.18},    {"unitProfit", 6.5}, {"buyBox", true},  {"listingHealth", "warning"},
        {"extra", "ignored"}};
    auto id = upsert(full);
    auto first = product("s1", "B001");
    // The answer has a fixed camelCase key order, with id first and updatedAt last, which the
    // service fills in itself.
    EXPECT_EQ(keys(first), (std::vector<std::string>{"id", "storeId", "asin", "sku", "title", "price", "currency",
                                                     "inventory", "unitsSold", "bsr", "rating", "returnRate", "acos",
                                                     "unitProfit", "buyBox", "listingHealth", "updatedAt"}));
    EXPECT_EQ(first["id"], id);
    EXPECT_EQ(first["price"], 19.99);
    EXPECT_EQ(first["unitsSold"], 120);
    EXPECT_EQ(first["buyBox"], true);
    EXPECT_EQ(first["listingHealth"], "warning");
    EXPECT_TRUE(first["updatedAt"].is_string());

    // Only the required keys: the same row, every optional column cleared.
    EXPECT_EQ(upsert({{"storeId", "s1"}, {"asin", "B001"}, {"sku", "SKU-1"}}), id);
    auto cleared = product("s1", "B001");
    for (auto key :
         {"title", "price", "currency", "inventory", "unitsSold", "bsr", "rating", "returnRate", "acos", "unitProfit"})
        EXPECT_TRUE(cleared[key].is_null()) << key;
    // buyBox and listingHealth are not cleared to null but fall back to false and "good", so these
    // two columns always hold a value.
    EXPECT_EQ(cleared["buyBox"], false);
    EXPECT_EQ(cleared["listingHealth"], "good");

    // The SKU under another ASIN: the existing row takes the ASIN and keeps its id, which is answered.
    EXPECT_EQ(upsert({{"storeId", "s1"}, {"asin", "B002"}, {"sku", "SKU-1"}}), id);
    EXPECT_EQ(product("s1", "B002")["id"], id);
    // Still one row, so the ASIN moved onto the existing row and no second row was inserted.
    EXPECT_EQ(count("product"), 1);

    // A new SKU with a known ASIN: a second row with a new id.
    auto second = upsert({{"storeId", "s1"}, {"asin", "B002"}, {"sku", "SKU-2"}});
    EXPECT_NE(second, id);
    EXPECT_EQ(count("product"), 2);

    // Same store, ASIN and SKU twice: the same id both times.
    EXPECT_EQ(upsert({{"storeId", "s1"}, {"asin", "B002"}, {"sku", "SKU-2"}, {"price", 5}}), second);
}

TEST_F(Products, UpsertChecksStoreAndSkuOnlyAndStoresTextsUntrimmed)
{
    // The cases are two spaces, an empty string and an ideographic space (U+3000). Each is refused
    // with the same message, so the check trims Unicode whitespace and not only ASCII spaces.
    for (auto [store, sku] : {std::pair{"s1", "  "}, {"s1", ""}, {"\u3000", "SKU"}, {"", "SKU"}}) {
        EXPECT_EQ(err("upsert_product", {{"input", {{"storeId", store}, {"asin", "B1"}, {"sku", sku}}}}),
                  invalid("store_id / sku 不能为空"))
            << store << "/" << sku;
    }
    // None of the refused inputs wrote a row.
    EXPECT_EQ(count("product"), 0);

    // The empty ASIN passes because only store and SKU are checked, and the padded SKU is stored
    // exactly as sent.
    upsert({{"storeId", "s1"}, {"asin", ""}, {"sku", " SKU "}});
    auto stored = product("s1", "");
    EXPECT_EQ(stored["sku"], " SKU ");
}

TEST_F(Products, InputDecodingFollowsTheRecord)
{
    // Each decoding error carries the "invalid args `input` for command ..." prefix followed by
    // the decoder's own message.
    auto error_of = [&](Json input) { return err("upsert_product", {{"input", std::move(input)}}); };
    EXPECT_EQ(error_of({{"storeId", "s"}, {"asin", "A"}}),
              "invalid args `input` for command `upsert_product`: missing field `sku`");
    // buyBox is a plain boolean, so null is refused here, while title and price below take null as
    // absent.
    EXPECT_EQ(error_of({{"storeId", "s"}, {"asin", "A"}, {"sku", "K"}, {"buyBox", nullptr}}),
              "invalid args `input` for command `upsert_product`: invalid type: null, expected a boolean");
    // inventory is an i64, so a fractional value is refused rather than truncated.
    EXPECT_EQ(error_of({{"storeId", "s"}, {"asin", "A"}, {"sku", "K"}, {"inventory", 1.5}}),
              "invalid args `input` for command `upsert_product`: invalid type: floating point `1.5`, expected i64");
    EXPECT_EQ(err("upsert_product"), "invalid args `input` for command `upsert_product`: command upsert_product "
                                     "missing required key input");

    // Optional keys accept null as absent; the positional form works as well.
    upsert({{"storeId", "s"}, {"asin", "A"}, {"sku", "K"}, {"title", nullptr}, {"price", nullptr}});
    // The 15 values follow the record's field order, from storeId through listingHealth. The
    // trailing null leaves listingHealth to its default, "good".
    Json positional = Json::array({"s", "A2", "K2", "T", 1.5, "EUR", 1, 2, 3, 4.0, 0.1, 0.2, 0.3, false, nullptr});
    upsert(positional);
    EXPECT_EQ(product("s", "A2")["listingHealth"], "good");
}

TEST_F(Products, GetNeedsTheStoreAndAsin)
{
    upsert({{"storeId", "s1"}, {"asin", "B1"}, {"sku", "K"}});
    // B1 exists only in store s1, so the lookup in s2 misses.
    EXPECT_EQ(err("get_product", {{"storeId", "s2"}, {"asin", "B1"}}), not_found("商品 B1 不存在"));
    EXPECT_EQ(err("get_product", {{"storeId", "s1"}}),
              "invalid args `asin` for command `get_product`: command get_product missing required key asin");
}

TEST_F(Products, ListsByUnitsSoldWithUnknownSalesLast)
{
    upsert({{"storeId", "s1"}, {"asin", "A"}, {"sku", "none"}});
    upsert({{"storeId", "s1"}, {"asin", "B"}, {"sku", "few"}, {"unitsSold", 3}});
    upsert({{"storeId", "s2"}, {"asin", "C"}, {"sku", "many"}, {"unitsSold", 90}});

    // Rows are ordered by unitsSold in descending order (90, then 3), and the row with no sales
    // figure comes last.
    EXPECT_EQ(column(ok("list_products"), "sku"), (std::vector<Json>{"many", "few", "none"}));
    // A null storeId lists every store, the same as leaving it out.
    EXPECT_EQ(column(ok("list_products", {{"storeId", nullptr}}), "sku"), (std::vector<Json>{"many", "few", "none"}));
    EXPECT_EQ(column(ok("list_products", {{"storeId", "s1"}}), "sku"), (std::vector<Json>{"few", "none"}));
    // An empty storeId is a filter that matches no store, not a way to ask for all of them.
    EXPECT_EQ(ok("list_products", {{"storeId", ""}}), Json::array());
}

TEST_F(Products, RowsAreReadByStorageType)
{
    // This insert bypasses the service, putting an integer in price and 2 in buy_box.
    sql("INSERT INTO product (id, store_id, asin, sku, price, buy_box) VALUES ('p1', 's1', 'A', 'K', 12, 2)");
    auto read = product("s1", "A");
    // A nonzero buy_box reads as true, and the integer price comes back as the float 12.0.
    EXPECT_EQ(read["buyBox"], true);
    EXPECT_TRUE(read["price"].is_number_float());
    EXPECT_EQ(read["price"], 12.0);

    // A real 1.5 in the integer units_sold column makes the whole listing fail with
    // DATABASE_ERROR, not just this one row.
    sql("UPDATE product SET units_sold = 1.5 WHERE id = 'p1'");
    auto failed = err("list_products");
    EXPECT_EQ(failed["code"], "DATABASE_ERROR");
    EXPECT_TRUE(failed["message"].get<std::string>().starts_with("数据库错误: ")) << failed.dump();
}

}  // namespace
}  // namespace orvanta::test
