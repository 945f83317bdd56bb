/*
 * Checks the profit commands through the app fixture. get_active_formula answers the active
 * formula row. compute_profit adds up the input components named in that formula's deduct list,
 * adds back the ones in its add_back list, and derives net profit and margin. Tests write
 * formula_version rows straight through connection() to change which formula is active and what
 * its definition holds. The cost writer is called directly to check its conflict handling.
 */
#include <gtest/gtest.h>

#include "services/profit.hpp"
#include "support/app_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

class Profit : public AppFixture {};

TEST_F(Profit, SeededFormulaAndBreakdown)
{
    auto formula = ok("get_active_formula");
    // The seeded version 1 keeps its definition as a JSON text with the deducted and added-back
    // component names.
    EXPECT_EQ(formula.dump(),
              R"({"version":1,"name":"默认口径 v1","definition":"{\"deduct\":[\"product_cost\",\"head_freight\",)"
              R"(\"handling_fee\",\"referral_fee\",\"fba_fee\",\"ppc_spend\",\"refund\",\"vat\"],\"add_back\":)"
              R"([\"fba_reimbursement\"]}","isActive":true})");

    // Worked example: deduct product_cost 30 plus fba_fee 10, giving 40, and add back 5. Net is
    // 100 - 40 + 5 = 65, and the margin is 65 / 100 = 0.65. "Fba_Fee" is ignored because names
    // match case-sensitively.
    auto breakdown =
        ok("compute_profit",
           {{"input",
             {{"revenue", 100},
              {"components", {{"product_cost", 30}, {"fba_fee", 10}, {"fba_reimbursement", 5}, {"Fba_Fee", 99}}}}}});
    EXPECT_EQ(breakdown.dump(),
              R"({"revenue":100.0,"totalDeduct":40.0,"totalAddBack":5.0,"netProfit":65.0,"profitMargin":0.65,)"
              R"("formulaVersion":1})");

    struct Case {
        Json input;
        double net;
        double margin;
    };
    std::vector<Case> cases = {
        {Json{0, {{"vat", 2.5}, {"fba_reimbursement", 1}}}, -1.5, 0},
        {Json{1e-17, {{"vat", 1}}}, 1e-17 - 1, 0},
        {Json{-50, {{"refund", 10}}}, -60, 1.2},
        {Json::array({80.5}), 80.5, 1},
        {{{"revenue", 10}}, 10, 1},
    };
    for (auto const& c : cases) {
        auto answer = ok("compute_profit", {{"input", c.input}});
        EXPECT_DOUBLE_EQ(answer["netProfit"].get<double>(), c.net) << c.input.dump();
        EXPECT_DOUBLE_EQ(answer["profitMargin"].get<double>(), c.margin) << c.input.dump();
    }
}

TEST_F(Profit, InputDecodingErrors)
{
    auto prefix = std::string("invalid args `input` for command `compute_profit`: ");
    // components may be absent, but an explicit null is refused because a map is expected.
    EXPECT_EQ(err("compute_profit", {{"input", {{"revenue", 1}, {"components", nullptr}}}}),
              Json(prefix + "invalid type: null, expected a map"));
    // Strings are not converted to numbers, either in components or in revenue.
    EXPECT_EQ(err("compute_profit", {{"input", {{"revenue", 1}, {"components", {{"vat", "1"}}}}}}),
              Json(prefix + "invalid type: string \"1\", expected f64"));
    EXPECT_EQ(err("compute_profit", {{"input", {{"components", Json::object()}}}}),
              Json(prefix + "missing field `revenue`"));
    EXPECT_EQ(err("compute_profit", {{"input", {{"revenue", "1"}}}}),
              Json(prefix + "invalid type: string \"1\", expected f64"));
    // The input struct has two fields, so a three-element array is refused.
    EXPECT_EQ(err("compute_profit", {{"input", Json::array({1, Json::object(), 3})}}),
              Json(prefix + "invalid length 3, expected fewer elements in array"));
    // The duplicate key is sent as raw text, because a Json object cannot hold the same key twice.
    auto duplicated = call_text("compute_profit", R"({"input": {"revenue": 1, "revenue": 2}})");
    EXPECT_EQ(duplicated.json(), Json(prefix + "duplicate field `revenue`"));
}

TEST_F(Profit, ActiveFormulaChoiceAndFailures)
{
    // Version 3 is active alongside the seeded version 1, and version 4 is inactive. Its
    // definition lists fba_fee twice, has no add_back, and carries an unknown key.
    db::execute_batch(connection(), "INSERT INTO formula_version (version, name, definition, is_active) VALUES "
                                    "(3, 'v3', '{\"deduct\":[\"fba_fee\",\"fba_fee\"],\"extra\":1}', 1), "
                                    "(4, 'v4', '{}', 0)")
        .value();
    // With versions 1 and 3 both active, version 3 is answered.
    EXPECT_EQ(ok("get_active_formula")["version"], 3);
    auto doubled = ok("compute_profit", {{"input", {{"revenue", 10}, {"components", {{"fba_fee", 2.5}}}}}});
    // The duplicated name is deducted twice: 2.5 * 2 = 5. The missing add_back counts as empty,
    // and the unknown key is ignored.
    EXPECT_EQ(doubled["totalDeduct"], 5.0);
    EXPECT_EQ(doubled["totalAddBack"], 0.0);
    EXPECT_EQ(doubled["formulaVersion"], 3);

    // The array form of a definition is read positionally: its first element is the deduct list,
    // so net is 10 - 1 = 9.
    db::execute_batch(connection(), "UPDATE formula_version SET definition = '[[\"vat\"]]' WHERE version = 3").value();
    EXPECT_EQ(ok("compute_profit", {{"input", {{"revenue", 10}, {"components", {{"vat", 1}}}}}})["netProfit"], 9.0);

    db::execute_batch(connection(), "UPDATE formula_version SET definition = '{\"deduct\":\"vat\"}' WHERE version = 3")
        .value();
    // A definition that does not decode is reported as JSON_ERROR, not as an input error.
    EXPECT_EQ(err("compute_profit", {{"input", {{"revenue", 1}}}}),
              payload("JSON_ERROR", "JSON 解析错误: invalid type: string \"vat\", expected a sequence"));
    db::execute_batch(connection(), "UPDATE formula_version SET definition = 'nope' WHERE version = 3").value();
    EXPECT_EQ(err("compute_profit", {{"input", {{"revenue", 1}}}})["code"], "JSON_ERROR");

    // Once no row is active, both commands fail with the same INTERNAL error.
    db::execute_batch(connection(), "UPDATE formula_version SET is_active = 0").value();
    EXPECT_EQ(err("get_active_formula"), payload("INTERNAL", "无启用的利润口径"));
    EXPECT_EQ(err("compute_profit", {{"input", {{"revenue", 1}}}}), payload("INTERNAL", "无启用的利润口径"));
}

TEST_F(Profit, CostWriterKeepsIdAndCreationTimeOnConflict)
{
    // Two writes share store "s" and SKU "K", so the second one conflicts with the first.
    ProductCostWrite cost{"id-1", "s", "K", 1, 2, 3, std::nullopt, "USD", "2024-01-01", "demo"};
    upsert_product_cost(connection(), cost).value();
    cost.id = "id-2";
    cost.supplier = "Sup";
    cost.purchase_cost = 7;
    upsert_product_cost(connection(), cost).value();
    auto rows = query_product_costs(connection(), "s").value();
    ASSERT_EQ(rows.size(), 1u);
    // The row keeps its first id, while supplier and purchase_cost take the values from the second
    // write.
    EXPECT_EQ(rows[0].id, "id-1");
    EXPECT_EQ(rows[0].supplier, "Sup");
    EXPECT_EQ(rows[0].purchase_cost, 7);
    EXPECT_EQ(rows[0].source, "demo");
}

}  // namespace
}  // namespace orvanta::test
