/*
 * Checks the reimbursement-claim commands against a fixed "today": the claim-window day count,
 * creation with input checks and amount derivation, listing with filters and a derived "expired"
 * status, and the discovered → filed → approved → reimbursed / rejected workflow. Each fixture
 * test creates claims through the command layer, changes rows directly with SQL to stage a state,
 * and reads the result back through list_claims or a raw query. The window arithmetic is also
 * tested on its own, with an explicit "today" argument.
 */
#include <gtest/gtest.h>

#include "services/claims.hpp"
#include "services/fixed_today_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;
using namespace std::string_literals;

// Helpers that build claims and read them back. They rest on the fixture's ok/err/sql/text calls
// and its fixed clock, which the window numbers below treat as 2026-05-01.
class Claims : public FixedTodayFixture {
protected:
    // Always sends storeId "s" and claimType "lost", so only the event date and the extra keys
    // vary. It returns the new id that create_claim answers with.
    std::string create(Json event_date = nullptr, Json extra = Json::object())
    {
        Json input = {{"storeId", "s"}, {"claimType", "lost"}, {"eventDate", event_date}};
        // Extra keys are merged over the defaults, so a caller can also replace storeId or
        // claimType.
        input.update(extra);
        return ok("create_claim", {{"input", input}}).get<std::string>();
    }
    void put_status(std::string const& id, std::string_view status)
    {
        // Writes the status column directly, bypassing the workflow checks, so a test can start
        // from any status, including ones the commands never produce.
        sql("UPDATE reimbursement_claim SET status=?2 WHERE id=?1", {id, status});
    }
    Json listed(std::string const& id, Json args = Json::object())
    {
        // Linear search over the unfiltered or filtered listing. It returns null when the id is
        // absent, so a filter that hides the claim shows up as a null claim.
        for (auto const& claim : ok("list_claims", args))
            if (claim["id"] == id) return claim;
        return nullptr;
    }
};

// The window is 60 days from the event date. For example, 2026-03-02 to 2026-05-01 is 30 + 30 = 60
// elapsed days, so 0 are left. 2025-05-01 is 365 days back, so 60 − 365 = −305.
TEST(ClaimWindow, CountsWholeLocalDaysFromTheEvent)
{
    struct Case {
        std::string_view event;
        // nullopt means the event text is not accepted as a plain date.
        std::optional<int64_t> left;
    };
    // Surrounding ASCII and ideographic spaces are trimmed and single-digit month and day are
    // accepted. Times, other separators, impossible dates, signs and years longer than four digits
    // all give no count.
    for (auto const& [event, left] : std::vector<Case>{
             {"2026-05-01", 60},
             {"2026-04-24", 53},
             {"2026-03-02", 0},
             {"2026-03-01", -1},
             {"2026-05-11", 70},
             {"2025-05-01", -305},
             {" 2026-03-02\t", 0},
             {"\u30002026-05-01\u3000", 60},
             {"2026-5-1", 60},
             {"2026-03-02 10:00:00", std::nullopt},
             {"2026/03/02", std::nullopt},
             {"2026-02-30", std::nullopt},
             {"2026-13-01", std::nullopt},
             {"2026-00-10", std::nullopt},
             {"+2026-03-02", std::nullopt},
             {"-2026-03-02", std::nullopt},
             {"2026-03-", std::nullopt},
             {"2026--03-02", std::nullopt},
             {"20260-03-02", std::nullopt},
             {"next week", std::nullopt},
             {"", std::nullopt},
         }) {
        SCOPED_TRACE(event);
        EXPECT_EQ(claim_window_days_left(event, "2026-05-01"), left);
    }
    // 2024-02-28 to 2024-03-01 spans Feb 29, so 2 days have elapsed and 60 − 2 = 58 are left.
    EXPECT_EQ(claim_window_days_left("2024-02-28", "2024-03-01"), 58);  // leap day counted
    // An unparsable "today" also yields no count rather than an error.
    EXPECT_EQ(claim_window_days_left("2026-03-02", "today"), std::nullopt);
}

// Also pins the exact key order of a listed claim.
TEST_F(Claims, CreateValidatesAndFixesTheAmount)
{
    auto id = create("2026-04-01", {{"sku", "K"}, {"quantity", 3}, {"unitCost", 2.5}, {"evidence", "e"}});
    auto claim = listed(id);
    // claimAmount is computed as quantity × unitCost, here 3 × 2.5 = 7.5.
    EXPECT_EQ(claim["claimAmount"], Json(7.5));
    EXPECT_EQ(claim["status"], "discovered");
    EXPECT_EQ(claim["caseNumber"], Json(nullptr));
    // Event 2026-04-01 is 30 days before the fixed today, so 60 − 30 = 30 are left.
    EXPECT_EQ(claim["windowDaysLeft"], 30);
    std::vector<std::string> keys;
    for (auto it = claim.begin(); it != claim.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "storeId", "claimType", "sku", "asin", "quantity", "unitCost",
                                              "claimAmount", "eventDate", "evidence", "status", "caseNumber",
                                              "createdAt", "updatedAt", "windowDaysLeft"}));

    // Without unitCost the amount is 0.0 even though a quantity is given.
    EXPECT_EQ(listed(create(nullptr, {{"quantity", 4}}))["claimAmount"], Json(0.0));

    auto blank = payload("INVALID_INPUT", "参数无效: store_id / claim_type 不能为空");
    // A store id of a space and a no-break space counts as blank, so the blank check trims Unicode
    // whitespace.
    EXPECT_EQ(err("create_claim", {{"input", {{"storeId", " \u00a0"}, {"claimType", "lost"}}}}), blank);
    EXPECT_EQ(err("create_claim", {{"input", {{"storeId", "s"}, {"claimType", ""}}}}), blank);
    // Only the two successful creates exist; the refused inputs inserted nothing.
    EXPECT_EQ(count("reimbursement_claim"), 2);
    auto spaced = ok("create_claim", {{"input", {{"storeId", " s "}, {"claimType", "lost"}}}}).get<std::string>();
    // Trimming is used only for the blank check: the store id is stored exactly as sent.
    EXPECT_EQ(text("SELECT store_id FROM reimbursement_claim WHERE id=?1", {spaced}), " s ");

    // An explicit null for unitCost is a type error, not "absent".
    EXPECT_EQ(err("create_claim", {{"input", {{"storeId", "s"}, {"claimType", "lost"}, {"unitCost", nullptr}}}}),
              Json("invalid args `input` for command `create_claim`: invalid type: null, expected f64"));
    // The input may also arrive as a positional array, which must then have exactly 8 elements.
    EXPECT_EQ(err("create_claim", {{"input", Json::array({"s", "lost", nullptr, nullptr, 1, 2.0, nullptr})}}),
              Json("invalid args `input` for command `create_claim`: invalid length 7, expected struct "
                   "ReimbursementClaimInput with 8 elements"));
}

// Expiry is derived at list time: a discovered claim with a negative window is reported as
// "expired". Other statuses are reported as stored.
TEST_F(Claims, ListShowsTheWindowAndExpiredDiscoveredClaims)
{
    auto today = create("2026-05-01");
    auto week = create("2026-04-24");
    auto last_day = create("2026-03-02");
    auto overdue = create("2026-03-01");
    auto future = create("2026-05-11");
    // Free text, an empty string and a missing date all give a null window and never expire.
    auto free_text = create("soon");
    auto empty = create("");
    auto none = create();
    // 2025-01-01 to 2026-05-01 is 365 + 120 = 485 days, so the window shows 60 − 485 = −425.
    auto old_filed = create("2025-01-01");
    // A filed claim keeps its stored status even though its window (−425) is long past.
    put_status(old_filed, "filed");

    struct Case {
        std::string id;
        Json left;
        std::string status;
    };
    for (auto const& [id, left, status] : std::vector<Case>{{today, 60, "discovered"},
                                                            {week, 53, "discovered"},
                                                            {last_day, 0, "discovered"},
                                                            {overdue, -1, "expired"},
                                                            {future, 70, "discovered"},
                                                            {free_text, nullptr, "discovered"},
                                                            {empty, nullptr, "discovered"},
                                                            {none, nullptr, "discovered"},
                                                            {old_filed, -425, "filed"}}) {
        auto claim = listed(id);
        EXPECT_EQ(claim["windowDaysLeft"], left) << id;
        EXPECT_EQ(claim["status"], status) << id;
    }
    // Only the answer says "expired": the row stays discovered.
    EXPECT_EQ(text("SELECT status FROM reimbursement_claim WHERE id=?1", {overdue}), "discovered");
    // Filters match the stored status, so "expired" finds nothing.
    EXPECT_EQ(ok("list_claims", {{"status", "expired"}}), Json::array());
    // The discovered filter still returns the overdue claim, labelled "expired" in the answer.
    EXPECT_EQ(listed(overdue, {{"status", "discovered"}})["status"], "expired");
    // Nine claims were created and one was moved to filed, which leaves 8.
    EXPECT_EQ(ok("list_claims", {{"status", "discovered"}}).size(), 8u);
}

// Listing sorts by created_at descending; the created_at values are backdated to fix the order.
TEST_F(Claims, ListFiltersAndOrdersNewestFirst)
{
    auto a = create();
    auto b = ok("create_claim", {{"input", {{"storeId", "t"}, {"claimType", "damaged"}}}}).get<std::string>();
    auto c = create();
    put_status(c, "filed");
    sql("UPDATE reimbursement_claim SET created_at=?2 WHERE id=?1", {a, "2026-01-01 00:00:00"s});
    sql("UPDATE reimbursement_claim SET created_at=?2 WHERE id=?1", {b, "2026-03-01 00:00:00"s});
    sql("UPDATE reimbursement_claim SET created_at=?2 WHERE id=?1", {c, "2026-02-01 00:00:00"s});

    auto ids = [&](Json args) {
        std::vector<std::string> out;
        for (auto const& claim : ok("list_claims", args)) out.push_back(claim["id"]);
        return out;
    };
    EXPECT_EQ(ids(Json::object()), (std::vector<std::string>{b, c, a}));
    EXPECT_EQ(ids({{"storeId", "s"}}), (std::vector<std::string>{c, a}));
    EXPECT_EQ(ids({{"storeId", "s"}, {"status", "filed"}}), (std::vector<std::string>{c}));
    EXPECT_EQ(ids({{"status", "discovered"}}), (std::vector<std::string>{b, a}));
    // Null filters are treated as absent and return every claim.
    EXPECT_EQ(ids({{"storeId", nullptr}, {"status", nullptr}}).size(), 3u);
    // An empty store id is a real filter that matches no store, not "all stores".
    EXPECT_EQ(ids({{"storeId", ""}}).size(), 0u);
}

// Builds every (command, starting status) pair, 4 commands × 6 statuses = 24 steps. Each step runs
// on a fresh claim and checks either the new status or an unchanged row.
TEST_F(Claims, EveryWorkflowStepAllowedOrRefused)
{
    auto wrong = [](std::string_view current, std::string_view required) {
        // The refusal message embeds the current status and the one status the command requires.
        return payload("INVALID_INPUT", fmt::format("参数无效: 索赔当前状态 {}，非法流转（需 {}）", current, required));
    };
    // reject_claim has its own message because it accepts two starting statuses.
    auto not_rejectable = payload("INVALID_INPUT", "参数无效: 仅已提交/已批准的索赔可驳回");
    struct Step {
        std::string_view command;
        std::string_view from;
        std::string_view to;  // empty: refused
        Json refusal;
    };
    std::vector<Step> steps;
    // "Filed" is there to show that status matching is case-sensitive: every command refuses it.
    for (std::string_view from : {"discovered", "filed", "approved", "reimbursed", "rejected", "Filed"}) {
        steps.push_back({"file_claim", from, from == "discovered" ? "filed" : "", wrong(from, "discovered")});
        steps.push_back({"approve_claim", from, from == "filed" ? "approved" : "", wrong(from, "filed")});
        steps.push_back({"reimburse_claim", from, from == "approved" ? "reimbursed" : "", wrong(from, "approved")});
        steps.push_back(
            {"reject_claim", from, from == "filed" || from == "approved" ? "rejected" : "", not_rejectable});
    }
    for (auto const& step : steps) {
        SCOPED_TRACE(fmt::format("{} from {}", step.command, step.from));
        auto id = create("2026-04-20");
        put_status(id, step.from);
        // Backdating updated_at lets the test see whether a command touched the row. A refusal
        // must leave it unchanged and a success must move it.
        sql("UPDATE reimbursement_claim SET updated_at='2000-01-01 00:00:00' WHERE id=?1", {id});
        if (step.to.empty()) {
            EXPECT_EQ(err(step.command, {{"id", id}}), step.refusal);
            // Concatenating status and updated_at checks both unchanged values in one query.
            EXPECT_EQ(text("SELECT status || updated_at FROM reimbursement_claim WHERE id=?1", {id}),
                      fmt::format("{}2000-01-01 00:00:00", step.from));
        } else {
            EXPECT_EQ(ok(step.command, {{"id", id}}), Json(nullptr));
            EXPECT_EQ(text("SELECT status FROM reimbursement_claim WHERE id=?1", {id}), step.to);
            EXPECT_NE(text("SELECT updated_at FROM reimbursement_claim WHERE id=?1", {id}), "2000-01-01 00:00:00");
        }
    }
    // An unknown id is reported as NOT_FOUND by each of the four commands.
    for (auto command : {"file_claim", "approve_claim", "reimburse_claim", "reject_claim"})
        EXPECT_EQ(err(command, {{"id", "nope"}}), payload("NOT_FOUND", "未找到: 索赔 nope 不存在")) << command;
}

// Filing is refused once the window is negative. A case number, if given, is stored on filing.
TEST_F(Claims, FilingKeepsTheWindowAndTheCaseNumber)
{
    auto overdue = create("2026-03-01");
    // The refused filing must store neither the new status nor the case number.
    EXPECT_EQ(err("file_claim", {{"id", overdue}, {"caseNumber", "C-1"}}),
              payload("INVALID_INPUT", "参数无效: 已超过索赔窗口（~60 天），无法提交"));
    EXPECT_EQ(text("SELECT status || ifnull(case_number, '-') FROM reimbursement_claim WHERE id=?1", {overdue}),
              "discovered-");

    auto last_day = create("2026-03-02");
    // Filing on day 0 of the window is allowed, and filing without a case number leaves it null.
    ok("file_claim", {{"id", last_day}});
    EXPECT_EQ(listed(last_day)["caseNumber"], Json(nullptr));
    EXPECT_EQ(listed(last_day)["status"], "filed");

    // Event dates that do not parse as a plain date never block filing.
    for (auto const& event : {Json("whenever"), Json(""), Json(nullptr), Json("2020-01-01T00:00")}) {
        auto id = create(event);
        ok("file_claim", {{"id", id}, {"caseNumber", "C-2"}});
        EXPECT_EQ(listed(id)["caseNumber"], "C-2");
    }

    // A stored case number stays unless a new one is given.
    auto id = create("2026-04-30");
    sql("UPDATE reimbursement_claim SET case_number='OLD' WHERE id=?1", {id});
    // A null caseNumber counts as "not given" and keeps the stored value. Approving does not touch
    // it either.
    ok("file_claim", {{"id", id}, {"caseNumber", nullptr}});
    ok("approve_claim", {{"id", id}});
    EXPECT_EQ(listed(id)["caseNumber"], "OLD");
    put_status(id, "discovered");
    // The status is reset through SQL so file_claim can run a second time with a replacement
    // number.
    ok("file_claim", {{"id", id}, {"caseNumber", "NEW"}});
    EXPECT_EQ(listed(id)["caseNumber"], "NEW");
}

// Expiry follows the clock override rather than the creation time.
TEST_F(Claims, RefusedWhenTheTodayOfTheClockMoves)
{
    auto id = create("2026-03-02");
    // One second past midnight on 2026-05-02 makes the 2026-03-02 event 61 days old, so the window
    // is −1.
    set_clock_override(LocalTime{2026, 5, 2, 0, 0, 1});
    EXPECT_EQ(listed(id)["status"], "expired");
    EXPECT_EQ(err("file_claim", {{"id", id}})["code"], "INVALID_INPUT");
}

}  // namespace
}  // namespace orvanta::test
