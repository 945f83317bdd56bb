/*
 * Tests the tax record commands on FixedTodayFixture. upsert_tax merges writes that share store,
 * country, tax type and a non-null period, and it decodes its input strictly, with a single blank
 * check for store and country. list_tax filters by store and reads stored flags as booleans.
 * tax_summary splits VAT between facilitated and self-declared records and reports sales on a
 * gross or a net basis. The Tax fixture only adds a helper that answers the stored id, while sql,
 * text and count come from FixedTodayFixture.
 */
#include <gtest/gtest.h>

#include <fmt/core.h>

#include "services/fixed_today_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

class Tax : public FixedTodayFixture {
protected:
    std::string upsert_tax(Json input) { return ok("upsert_tax", {{"input", std::move(input)}}).get<std::string>(); }
};

TEST_F(Tax, UpsertMergesOnItsKeyAndAnswersTheStoredId)
{
    auto first = upsert_tax({{"storeId", "s1"},
                             {"countryCode", "DE"},
                             {"taxType", "VAT"},
                             {"taxRate", 0.19},
                             {"grossSales", 1000},
                             {"currency", "GBP"},
                             {"facilitated", true},
                             {"period", "2026-Q2"},
                             {"dueDate", "2026-07-31"}});
    auto second = upsert_tax({{"storeId", "s1"},
                              {"countryCode", "DE"},
                              {"taxType", "VAT"},
                              {"taxRate", 0.2},
                              {"grossSales", 50},
                              {"period", "2026-Q2"}});
    // The merge keeps the row's id, and the command answers that id.
    EXPECT_EQ(second, first);
    auto rows = ok("list_tax");
    ASSERT_EQ(rows.size(), 1u);
    // The merge replaces every field instead of filling only the given ones: the omitted currency
    // becomes EUR, facilitated becomes false and dueDate becomes null. grossSales 50 reads back as
    // the double 50.0.
    EXPECT_EQ(rows[0].dump(), Json({{"id", first},
                                    {"storeId", "s1"},
                                    {"countryCode", "DE"},
                                    {"taxType", "VAT"},
                                    {"taxRate", 0.2},
                                    {"grossSales", 50.0},
                                    {"currency", "EUR"},
                                    {"facilitated", false},
                                    {"period", "2026-Q2"},
                                    {"dueDate", nullptr}})
                                  .dump());

    // A NULL period never matches: each write is a row of its own.
    auto a = upsert_tax({{"storeId", "s1"}, {"countryCode", "FR"}, {"taxType", "VAT"}});
    // An explicit null period behaves like an absent one, so this write makes a third row.
    auto b = upsert_tax({{"storeId", "s1"}, {"countryCode", "FR"}, {"taxType", "VAT"}, {"period", nullptr}});
    EXPECT_NE(a, b);
    EXPECT_EQ(count("tax_record"), 3);
    // The id the command answered is the id of the row actually stored.
    EXPECT_EQ(text("SELECT id FROM tax_record WHERE id=?1", {b}), b);
}

TEST_F(Tax, InputIsCheckedAndDecodedStrictly)
{
    // Store id and country code share one blank check and one message; an ideographic space and a
    // tab both count as blank.
    auto blank = payload("INVALID_INPUT", "参数无效: store_id / country_code 不能为空");
    EXPECT_EQ(err("upsert_tax", {{"input", {{"storeId", " \u3000"}, {"countryCode", "DE"}, {"taxType", "VAT"}}}}),
              blank);
    EXPECT_EQ(err("upsert_tax", {{"input", {{"storeId", "s"}, {"countryCode", "\t"}, {"taxType", "VAT"}}}}), blank);
    EXPECT_EQ(count("tax_record"), 0);
    // An empty tax type is accepted; an empty currency stays empty.
    upsert_tax({{"storeId", "s"}, {"countryCode", "DE"}, {"taxType", ""}, {"currency", ""}});
    // Only an absent or null currency is replaced by EUR, as the positional write below shows.
    EXPECT_EQ(text("SELECT currency FROM tax_record"), "");

    // An explicit null is refused for the numeric rate and the boolean flag, and the error is a
    // plain decoding string rather than a coded payload.
    EXPECT_EQ(err("upsert_tax",
                  {{"input", {{"storeId", "s"}, {"countryCode", "DE"}, {"taxType", "V"}, {"taxRate", nullptr}}}}),
              Json("invalid args `input` for command `upsert_tax`: invalid type: null, expected f64"));
    EXPECT_EQ(err("upsert_tax",
                  {{"input", {{"storeId", "s"}, {"countryCode", "DE"}, {"taxType", "V"}, {"facilitated", nullptr}}}}),
              Json("invalid args `input` for command `upsert_tax`: invalid type: null, expected a boolean"));
    EXPECT_EQ(err("upsert_tax", {{"input", Json::array({"s", "DE"})}}),
              Json("invalid args `input` for command `upsert_tax`: invalid length 2, expected struct TaxRecordInput "
                   "with 9 elements"));
    // The positional form holds every field in order.
    upsert_tax(Json::array({"s", "UK", "VAT", 0.2, 120, nullptr, false, "2026-Q1", nullptr}));
    // The null currency in the sixth position was stored as EUR.
    EXPECT_EQ(text("SELECT currency FROM tax_record WHERE country_code='UK'"), "EUR");
}

TEST_F(Tax, ListFiltersByStoreAndReadsFlagsAsBooleans)
{
    upsert_tax({{"storeId", "s1"}, {"countryCode", "FR"}, {"taxType", "VAT"}});
    upsert_tax({{"storeId", "s1"}, {"countryCode", "DE"}, {"taxType", "VAT"}});
    upsert_tax({{"storeId", "s2"}, {"countryCode", "AT"}, {"taxType", "VAT"}});
    // Direct SQL stores a flag value of 2, which no command writes.
    sql("UPDATE tax_record SET facilitated=2 WHERE country_code='FR'");

    auto s1 = ok("list_tax", {{"storeId", "s1"}});
    ASSERT_EQ(s1.size(), 2u);
    // DE is listed before FR even though it was written after it.
    EXPECT_EQ(s1[0]["countryCode"], "DE");
    // Any nonzero facilitated value reads back as true.
    EXPECT_EQ(s1[1]["facilitated"], Json(true));
    // A null storeId means no filter, while an empty string filters out every row.
    EXPECT_EQ(ok("list_tax", {{"storeId", nullptr}}).size(), 3u);
    EXPECT_EQ(ok("list_tax", {{"storeId", ""}}).size(), 0u);

    // One unreadable tax rate fails the whole list as a database error rather than skipping that
    // row.
    sql("UPDATE tax_record SET tax_rate='x' WHERE country_code='AT'");
    EXPECT_EQ(err("list_tax")["code"], "DATABASE_ERROR");
}

TEST_F(Tax, SummaryOnBothBases)
{
    auto empty = ok("tax_summary");
    // With no rows, every total is 0.0 and the region list is empty.
    EXPECT_EQ(empty.dump(), R"({"totalVat":0.0,"facilitatedVat":0.0,"selfDeclareVat":0.0,"regions":[]})");

    // Rates are treated as included in gross sales: DE has 119 at 0.19, which gives 119 − 119/1.19
    // = 19 VAT and 100 net. FR has 125 at 0.25, which gives 25 VAT and 100 net, and since FR is
    // facilitated its 25 goes to facilitatedVat, leaving 19 self-declared out of the 44 total.
    upsert_tax({{"storeId", "s"},
                {"countryCode", "DE"},
                {"taxType", "VAT"},
                {"taxRate", 0.19},
                {"grossSales", 119},
                {"period", "2026-Q2"}});
    upsert_tax({{"storeId", "s"},
                {"countryCode", "FR"},
                {"taxType", "VAT"},
                {"taxRate", 0.25},
                {"grossSales", 125},
                {"facilitated", true},
                {"period", "2026-Q2"}});
    upsert_tax({{"storeId", "s"}, {"countryCode", "JP"}, {"taxType", "CT"}, {"taxRate", 0}, {"grossSales", 40}});
    upsert_tax({{"storeId", "s"},
                {"countryCode", "US"},
                {"taxType", "sales_tax"},
                {"taxRate", -0.1},
                {"grossSales", 30},
                {"facilitated", true}});

    struct Case {
        Json basis;
        bool net;
    };
    // Only the exact strings "net" and "不含税" choose the net basis. Any other case, surrounding
    // spaces, an empty string or an absent basis all fall back to gross. The VAT amounts are the
    // same on both bases; only the sales figures change.
    for (auto const& [basis, net] : std::vector<Case>{{nullptr, false},
                                                      {"gross", false},
                                                      {"GROSS", false},
                                                      {"", false},
                                                      {"NET", false},
                                                      {" net", false},
                                                      {"net", true},
                                                      {"不含税", true}}) {
        SCOPED_TRACE(basis.dump());
        Json args = {{"storeId", "s"}};
        if (!basis.is_null()) args["basis"] = basis;
        auto summary = ok("tax_summary", args);
        EXPECT_DOUBLE_EQ(summary["totalVat"].get<double>(), 44.0);
        EXPECT_DOUBLE_EQ(summary["facilitatedVat"].get<double>(), 25.0);
        EXPECT_DOUBLE_EQ(summary["selfDeclareVat"].get<double>(), 19.0);
        auto const& regions = summary["regions"];
        ASSERT_EQ(regions.size(), 4u);
        EXPECT_EQ(regions[0]["countryCode"], "DE");
        EXPECT_DOUBLE_EQ(regions[0]["vatAmount"].get<double>(), 19.0);
        EXPECT_DOUBLE_EQ(regions[0]["sales"].get<double>(), net ? 100.0 : 119.0);
        EXPECT_DOUBLE_EQ(regions[1]["sales"].get<double>(), net ? 100.0 : 125.0);
        // Zero and negative rates carry no tax and report gross sales on both bases.
        for (int i : {2, 3}) {
            EXPECT_EQ(regions[i]["vatAmount"].get<double>(), 0.0);
            EXPECT_EQ(regions[i]["sales"], regions[i]["countryCode"] == "JP" ? Json(40.0) : Json(30.0));
        }
    }
    // A region entry's keys come in a fixed order; this summary has no store filter.
    auto keys = ok("tax_summary")["regions"][0];
    std::vector<std::string> names;
    for (auto it = keys.begin(); it != keys.end(); ++it) names.push_back(it.key());
    EXPECT_EQ(names, (std::vector<std::string>{"id", "countryCode", "taxType", "taxRate", "currency", "sales",
                                               "vatAmount", "facilitated", "period", "dueDate"}));
}

}  // namespace
}  // namespace orvanta::test
