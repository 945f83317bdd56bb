/*
 * Exercises the advertising commands through StoreRecordsFixture: search terms that merge on a
 * report key, PPC suggestions derived from those terms against an ACOS target, and change plans
 * that move from draft to approved, applied and rolled back, or to rejected. The Ads fixture wraps
 * the commands so each test can create a term or plan in one call and read a plan back from the
 * listing. Where a test needs many applied plans or fixed creation times, it writes rows straight
 * into SQL. The applied timestamp and the per-store daily cap depend on the clock, which tests set
 * through set_clock_override before applying.
 */
#include <gtest/gtest.h>

#include "services/store_records_fixture.hpp"

namespace orvanta::test {
namespace {

class Ads : public StoreRecordsFixture {
protected:
    // Returns the id that the upsert answers.
    std::string term(Json input) { return save("upsert_ad_search_term", std::move(input)); }

    // Every plan made here has type bid_down and defaults to store s1.
    std::string plan(std::string_view store = "s1", std::string_view target = "kw")
    {
        return ok("create_ad_change_plan",
                  {{"input", {{"storeId", store}, {"planType", "bid_down"}, {"target", target}}}})
            .get<std::string>();
    }

    Json plan_row(std::string_view id)
    {
        // ADD_FAILURE marks the test failed but lets it go on, with null as the row.
        for (auto const& row : ok("list_ad_change_plans"))
            if (row["id"] == id) return row;
        ADD_FAILURE() << "no plan " << id;
        return nullptr;
    }

    // `count` plans of `store` already applied at `applied_at`.
    void applied_plans(std::string_view store, int count, std::string_view applied_at)
    {
        // The recursive CTE yields the numbers 1 to ?3, so one INSERT writes count rows, each with
        // a random 32-hex-digit id, the given store and applied_at, and status applied.
        sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?3) "
            "INSERT INTO ad_change_plan (id, store_id, plan_type, target, status, applied_at) "
            "SELECT lower(hex(randomblob(16))), ?1, 'budget', 't', 'applied', ?2 FROM n",
            {store, applied_at, int64_t{count}});
    }

    std::string approved_plan(std::string_view store = "s1")
    {
        auto id = plan(store);
        ok("approve_ad_change_plan", {{"id", id}, {"approver", "boss"}});
        return id;
    }

    static Json wrong_status(std::string_view current, std::string_view required)
    {
        // Builds the INVALID_INPUT answer that names the plan's current status and the status the
        // step requires.
        return invalid(fmt::format("计划当前状态 {}，非法状态流转（需 {}）", current, required));
    }
};

TEST_F(Ads, SearchTermsMergeOnTheirFullKeyAndCarryAcos)
{
    // These four fields form the key on which writes merge.
    Json key = {{"campaign", "C"}, {"adGroup", "G"}, {"searchTerm", "desk lamp"}, {"reportDate", "2024-05-01"}};
    Json first = key;
    first.update(Json{{"impressions", 1000}, {"clicks", 20}, {"spend", 50}, {"sales", 200}, {"orders", 4}});
    auto id = term(first);

    auto row = ok("list_ad_search_terms")[0];
    EXPECT_EQ(keys(row), (std::vector<std::string>{"id", "storeId", "campaign", "adGroup", "searchTerm", "impressions",
                                                   "clicks", "spend", "sales", "orders", "acos", "reportDate"}));
    // ACOS is spend over sales: 50 / 200 = 0.25.
    EXPECT_EQ(row["acos"], 0.25);

    // The same key again: one row, new numbers, the first id, which the command answers.
    Json second = key;
    second.update(Json{{"spend", 7.5}});
    EXPECT_EQ(term(second), id);
    EXPECT_EQ(count("ad_search_term"), 1);
    row = ok("list_ad_search_terms")[0];
    EXPECT_EQ(row["id"], id);
    // Fields left out of the second write are reset rather than kept, so impressions go from 1000
    // to 0.
    EXPECT_EQ(row["impressions"], 0);
    EXPECT_EQ(row["spend"], 7.5);
    // Sales are now 0, so ACOS is null instead of a division by zero.
    EXPECT_TRUE(row["acos"].is_null());

    // Without a campaign every write is a new row.
    EXPECT_NE(term({{"searchTerm", "desk lamp"}}), term({{"searchTerm", "desk lamp"}}));
    // One merged row plus the two new ones gives three.
    EXPECT_EQ(count("ad_search_term"), 3);

    // A space-only store or an ideographic-space search term gets the same refusal.
    for (auto [store, search] : {std::pair{" ", "x"}, {"s1", "\u3000"}})
        EXPECT_EQ(err("upsert_ad_search_term", {{"input", {{"storeId", store}, {"searchTerm", search}}}}),
                  invalid("store_id / search_term 不能为空"));
}

TEST_F(Ads, SearchTermsAreListedBySpend)
{
    term({{"searchTerm", "low"}, {"spend", 1}});
    term({{"searchTerm", "high"}, {"spend", 30}});
    term({{"searchTerm", "other"}, {"spend", 10}, {"storeId", "s2"}});
    // Terms saved without a store end up under s1, and the unfiltered list spans stores by spend,
    // highest first: 30, 10, 1.
    EXPECT_EQ(column(ok("list_ad_search_terms"), "searchTerm"), (std::vector<Json>{"high", "other", "low"}));
    EXPECT_EQ(column(ok("list_ad_search_terms", {{"storeId", "s1"}}), "searchTerm"),
              (std::vector<Json>{"high", "low"}));
}

TEST_F(Ads, SuggestionRulesAtTheirThresholds)
{
    struct Case {
        const char* term;
        double spend;
        double sales;
        int orders;
        Json expected;  // null: no suggestion
    };
    // Target 0.2: negate from a spend of 5.0 with no order, bid down above 0.3, harvest below 0.14 with 3 orders.
    std::vector<Case> cases = {
        {"negate", 12.5, 0, 0, {{"kind", "negate"}, {"reason", "花费 $12.50 且 0 出单，建议否定"}, {"metric", 12.5}}},
        {"negate with acos",
         6,
         100,
         0,
         {{"kind", "negate"}, {"reason", "花费 $6.00 且 0 出单，建议否定"}, {"metric", 6.0}}},
        {"at negate line",
         5.0,
         0,
         0,
         {{"kind", "negate"}, {"reason", "花费 $5.00 且 0 出单，建议否定"}, {"metric", 5.0}}},
        {"small spend", 4.99, 0, 0, nullptr},
        {"bid down",
         45,
         100,
         2,
         {{"kind", "bid_down"}, {"reason", "ACOS 45.0% 超目标 20.0%，建议降价"}, {"metric", 0.45}}},
        {"at bid down line", 30, 100, 2, nullptr},
        {"harvest",
         10,
         100,
         3,
         {{"kind", "harvest"}, {"reason", "出单 3 且 ACOS 10.0% 低，建议收割/加价"}, {"metric", 0.1}}},
        {"harvest few orders", 10, 100, 2, nullptr},
        {"at harvest line", 14, 100, 5, nullptr},
    };
    // Traced at target 0.2: spend 6 with sales 100 and no orders is negated despite an ACOS of
    // 0.06; 45 / 100 = 0.45 bids down; 30 / 100 = 0.3 gives nothing; 10 / 100 = 0.1 harvests with
    // 3 orders but not with 2; 14 / 100 = 0.14 is not below the harvest line. Negate's metric is
    // the spend, the others' the ACOS.
    for (auto const& c : cases) {
        // The table is emptied for each case so the answer holds at most this one term.
        sql("DELETE FROM ad_search_term");
        term({{"searchTerm", c.term}, {"spend", c.spend}, {"sales", c.sales}, {"orders", c.orders}});
        auto suggestions = ok("ppc_suggestions", {{"acosTarget", 0.2}});
        if (c.expected.is_null()) {
            EXPECT_EQ(suggestions, Json::array()) << c.term;
            continue;
        }
        ASSERT_EQ(suggestions.size(), 1u) << c.term;
        Json expected = {{"searchTerm", c.term}};
        expected.update(c.expected);
        EXPECT_EQ(suggestions[0], expected) << c.term;
        // Besides the values, the suggestion's key order is part of the answer.
        EXPECT_EQ(keys(suggestions[0]), (std::vector<std::string>{"searchTerm", "kind", "reason", "metric"}));
    }
}

TEST_F(Ads, SuggestionsFollowSpendOrderAndStoreFilter)
{
    term({{"searchTerm", "a"}, {"spend", 6}});
    term({{"searchTerm", "b"}, {"spend", 9}});
    term({{"searchTerm", "c"}, {"spend", 8}, {"storeId", "s2"}});
    // With no orders and spend of at least 5, all three are negated at target 0.3, ordered by
    // spend 9, 8, 6 across stores.
    EXPECT_EQ(column(ok("ppc_suggestions", {{"acosTarget", 0.3}}), "searchTerm"), (std::vector<Json>{"b", "c", "a"}));
    EXPECT_EQ(column(ok("ppc_suggestions", {{"storeId", "s2"}, {"acosTarget", 0.3}}), "searchTerm"),
              (std::vector<Json>{"c"}));
    // A missing acosTarget fails while the arguments are decoded.
    EXPECT_EQ(err("ppc_suggestions"),
              "invalid args `acosTarget` for command `ppc_suggestions`: command ppc_suggestions missing required key "
              "acosTarget");
}

TEST_F(Ads, PlansAreCreatedAsDraftsAndListedWithFilters)
{
    // The blank target is refused while the plan type "x" passes; the plan type is not checked, as
    // "anything" below shows.
    EXPECT_EQ(err("create_ad_change_plan", {{"input", {{"storeId", "s1"}, {"planType", "x"}, {"target", " "}}}}),
              invalid("store_id / target 不能为空"));
    EXPECT_EQ(err("create_ad_change_plan", {{"input", {{"storeId", "s1"}, {"target", "t"}}}}),
              "invalid args `input` for command `create_ad_change_plan`: missing field `planType`");

    auto id = ok("create_ad_change_plan", {{"input",
                                            {{"storeId", "s1"},
                                             {"planType", "anything"},
                                             {"target", "desk lamp"},
                                             {"currentValue", "1.20"},
                                             {"proposedValue", "0.90"},
                                             {"reason", "ACOS high"},
                                             {"simulatedImpact", "{\"acos\":-0.05}"}}}})
                  .get<std::string>();
    auto row = plan_row(id);
    EXPECT_EQ(keys(row),
              (std::vector<std::string>{"id", "storeId", "planType", "target", "currentValue", "proposedValue",
                                        "reason", "simulatedImpact", "status", "approver", "createdAt", "appliedAt"}));
    EXPECT_EQ(row["status"], "draft");
    EXPECT_EQ(row["simulatedImpact"], "{\"acos\":-0.05}");
    EXPECT_TRUE(row["approver"].is_null());

    auto older = plan("s2");
    auto approved = approved_plan("s2");
    // Backdating two plans fixes the order, leaving the plan created just now as the newest.
    sql("UPDATE ad_change_plan SET created_at = '2024-01-01 00:00:00' WHERE id = ?1", {older});
    sql("UPDATE ad_change_plan SET created_at = '2024-01-02 00:00:00' WHERE id = ?1", {approved});

    EXPECT_EQ(column(ok("list_ad_change_plans"), "id"), (std::vector<Json>{id, approved, older}));
    EXPECT_EQ(column(ok("list_ad_change_plans", {{"storeId", "s2"}}), "id"), (std::vector<Json>{approved, older}));
    EXPECT_EQ(column(ok("list_ad_change_plans", {{"status", "draft"}}), "id"), (std::vector<Json>{id, older}));
    EXPECT_EQ(column(ok("list_ad_change_plans", {{"storeId", "s2"}, {"status", "approved"}}), "id"),
              (std::vector<Json>{approved}));
    // An empty status is a filter that matches no plan, not the absence of a filter.
    EXPECT_EQ(ok("list_ad_change_plans", {{"status", ""}}), Json::array());
}

TEST_F(Ads, WorkflowStepsAndRefusals)
{
    auto id = plan();
    EXPECT_EQ(err("apply_ad_change_plan", {{"id", id}}), wrong_status("draft", "approved"));
    EXPECT_EQ(err("rollback_ad_change_plan", {{"id", id}}), wrong_status("draft", "applied"));

    EXPECT_TRUE(ok("approve_ad_change_plan", {{"id", id}, {"approver", "ann"}}).is_null());
    EXPECT_EQ(plan_row(id)["approver"], "ann");
    // Rejecting also requires a draft.
    EXPECT_EQ(err("approve_ad_change_plan", {{"id", id}, {"approver", "bob"}}), wrong_status("approved", "draft"));
    EXPECT_EQ(err("reject_ad_change_plan", {{"id", id}, {"approver", "bob"}}), wrong_status("approved", "draft"));

    // appliedAt takes the overridden local clock, formatted as date and time.
    set_clock_override(LocalTime{2031, 5, 6, 9, 30, 0});
    EXPECT_TRUE(ok("apply_ad_change_plan", {{"id", id}}).is_null());
    auto applied = plan_row(id);
    EXPECT_EQ(applied["status"], "applied");
    EXPECT_EQ(applied["appliedAt"], "2031-05-06 09:30:00");
    EXPECT_EQ(err("apply_ad_change_plan", {{"id", id}}), wrong_status("applied", "approved"));

    EXPECT_TRUE(ok("rollback_ad_change_plan", {{"id", id}}).is_null());
    auto rolled_back = plan_row(id);
    EXPECT_EQ(rolled_back["status"], "rolled_back");
    // Rolling back keeps the approver and the applied time.
    EXPECT_EQ(rolled_back["approver"], "ann");
    EXPECT_EQ(rolled_back["appliedAt"], "2031-05-06 09:30:00");
    EXPECT_EQ(err("rollback_ad_change_plan", {{"id", id}}), wrong_status("rolled_back", "applied"));
    // A rolled-back plan cannot be approved again.
    EXPECT_EQ(err("approve_ad_change_plan", {{"id", id}, {"approver", "x"}}), wrong_status("rolled_back", "draft"));

    auto rejected = plan();
    EXPECT_TRUE(ok("reject_ad_change_plan", {{"id", rejected}, {"approver", "carl"}}).is_null());
    EXPECT_EQ(plan_row(rejected)["status"], "rejected");
    EXPECT_EQ(plan_row(rejected)["approver"], "carl");
    EXPECT_EQ(err("apply_ad_change_plan", {{"id", rejected}}), wrong_status("rejected", "approved"));

    for (auto const* name : {"apply_ad_change_plan", "rollback_ad_change_plan"})
        EXPECT_EQ(err(name, {{"id", "nope"}}), not_found("变更计划 nope 不存在")) << name;
    for (auto const* name : {"approve_ad_change_plan", "reject_ad_change_plan"}) {
        EXPECT_EQ(err(name, {{"id", "nope"}, {"approver", "a"}}), not_found("变更计划 nope 不存在")) << name;
        // A missing approver is refused while the arguments are decoded, before the id is looked
        // up, so even an unknown id gets this error.
        EXPECT_EQ(err(name, {{"id", "nope"}}), fmt::format("invalid args `approver` for command `{}`: command {} "
                                                           "missing required key approver",
                                                           name, name));
    }
}

TEST_F(Ads, DailyCapOfAppliedPlansPerStore)
{
    // One minute before midnight on the 6th, so the count covers only plans applied that day.
    set_clock_override(LocalTime{2031, 5, 6, 23, 59, 0});
    applied_plans("s1", 49, "2031-05-06 08:00:00");
    applied_plans("s1", 3, "2031-05-05 23:00:00");   // yesterday
    applied_plans("s2", 60, "2031-05-06 08:00:00");  // another store

    // 49 applied today plus this one makes 50, which is still allowed; yesterday's 3 and store
    // s2's 60 do not count.
    auto fiftieth = approved_plan();
    EXPECT_TRUE(ok("apply_ad_change_plan", {{"id", fiftieth}}).is_null());

    auto fifty_first = approved_plan();
    // The 51st is refused and stays approved.
    EXPECT_EQ(err("apply_ad_change_plan", {{"id", fifty_first}}),
              invalid("已达每日变更上限（50），请明日再试或人工核查"));
    EXPECT_EQ(plan_row(fifty_first)["status"], "approved");

    // A plan rolled back since no longer counts.
    ok("rollback_ad_change_plan", {{"id", fiftieth}});
    // The rollback brings today's count back to 49, so this plan makes 50 again.
    EXPECT_TRUE(ok("apply_ad_change_plan", {{"id", fifty_first}}).is_null());

    // The next local day starts afresh.
    auto next_day = approved_plan();
    // At 50 for the day the next plan is refused, yet one second past midnight the 6th's plans no
    // longer count and it applies.
    EXPECT_EQ(err("apply_ad_change_plan", {{"id", next_day}}), invalid("已达每日变更上限（50），请明日再试或人工核查"));
    set_clock_override(LocalTime{2031, 5, 7, 0, 0, 1});
    EXPECT_TRUE(ok("apply_ad_change_plan", {{"id", next_day}}).is_null());
}

}  // namespace
}  // namespace orvanta::test
