/*
 * Tests the alert commands against the fixture with a fixed today: creating alerts, listing and
 * filtering them, setting their status, and the case workflow that opens a case on an alert,
 * advances it through its stages, closes it and lists cases. The Alerts helpers wrap these
 * commands. create builds an input from a default store, type and title and merges extra fields
 * over it. alert_status reads the stored status back by SQL, and case_of finds a case by scanning
 * the case list. The tests rely on each one starting with no alerts and no cases.
 */
#include <gtest/gtest.h>

#include "services/fixed_today_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

class Alerts : public FixedTodayFixture {
protected:
    // Json::update overwrites keys already present, so extra can replace the default store, type
    // or title as well as add fields. The command answers with the new alert's id as a string.
    std::string create(std::string store = "s", std::string type = "hijack", Json extra = Json::object())
    {
        Json input = {{"storeId", store}, {"alertType", type}, {"title", "跟卖"}};
        input.update(extra);
        return ok("create_alert", {{"input", input}}).get<std::string>();
    }
    std::string alert_status(std::string const& id)
    {
        return text("SELECT status FROM monitor_alert WHERE id=?1", {id});
    }
    // Scans the whole case list rather than filtering it, and returns JSON null when no case has
    // the id.
    Json case_of(std::string const& id)
    {
        for (auto const& found : ok("list_alert_cases"))
            if (found["id"] == id) return found;
        return nullptr;
    }
    std::string open_case(std::string const& alert)
    {
        return ok("open_alert_case", {{"alertId", alert}}).get<std::string>();
    }
};

TEST_F(Alerts, CreateStoresDefaultsAndRefusesBlanks)
{
    // A price alert created without a severity is stored with "warning". detectedAt is taken from
    // the answer because it is set at creation time and the test does not fix it.
    auto id = create("s", "price", {{"asin", "B01"}, {"detail", "d"}});
    auto alerts = ok("list_alerts");
    ASSERT_EQ(alerts.size(), 1u);
    auto detected = alerts[0]["detectedAt"].get<std::string>();
    // Compares the whole alert, so any extra, missing or changed field fails the test.
    EXPECT_EQ(alerts[0].dump(), Json({{"id", id},
                                      {"storeId", "s"},
                                      {"alertType", "price"},
                                      {"severity", "warning"},
                                      {"asin", "B01"},
                                      {"title", "跟卖"},
                                      {"detail", "d"},
                                      {"status", "open"},
                                      {"detectedAt", detected}})
                                    .dump());
    // An explicit empty severity is kept as empty text and is not replaced by the default.
    auto quiet = create("s", "competitor", {{"severity", ""}});
    EXPECT_EQ(text("SELECT severity FROM monitor_alert WHERE id=?1", {quiet}), "");

    auto blank = payload("INVALID_INPUT", "参数无效: store_id / title 不能为空");
    // A title made only of an ideographic space and an ordinary space counts as blank, so the
    // blank check also trims full-width whitespace.
    EXPECT_EQ(err("create_alert", {{"input", {{"storeId", "s"}, {"alertType", "x"}, {"title", "\u3000 "}}}}), blank);
    EXPECT_EQ(err("create_alert", {{"input", {{"storeId", ""}, {"alertType", "x"}, {"title", "t"}}}}), blank);
    // A missing alertType fails while the arguments are decoded, before the blank check, so the
    // error is a plain text with no code.
    EXPECT_EQ(err("create_alert", {{"input", {{"storeId", "s"}, {"title", "t"}}}}),
              Json("invalid args `input` for command `create_alert`: missing field `alertType`"));
    // The input may also come as an array, which is decoded by position; five elements against a
    // six-field struct is refused.
    EXPECT_EQ(err("create_alert", {{"input", Json::array({"s", "x", nullptr, nullptr, "t"})}}),
              Json("invalid args `input` for command `create_alert`: invalid length 5, expected struct "
                   "MonitorAlertInput with 6 elements"));
    // An empty alert type is not tested.
    create("s", "");
    // The first, second and last creates are stored; the four refused creates wrote nothing.
    EXPECT_EQ(count("monitor_alert"), 3);
}

TEST_F(Alerts, ListFiltersNewestFirst)
{
    auto a = create("s", "hijack");
    auto b = create("s", "price");
    auto c = create("t", "price");
    // The detection times are set by SQL so the order does not depend on how fast the alerts were
    // created. Newest first this gives b (March), c (February), a (January).
    sql("UPDATE monitor_alert SET detected_at='2026-01-01 00:00:00' WHERE id=?1", {a});
    sql("UPDATE monitor_alert SET detected_at='2026-03-01 00:00:00' WHERE id=?1", {b});
    sql("UPDATE monitor_alert SET detected_at='2026-02-01 00:00:00', status='ignored' WHERE id=?1", {c});
    auto ids = [&](Json args) {
        std::vector<std::string> out;
        for (auto const& alert : ok("list_alerts", args)) out.push_back(alert["id"]);
        return out;
    };
    EXPECT_EQ(ids(Json::object()), (std::vector<std::string>{b, c, a}));
    // The store and status filters combine: store s with status open leaves b and a, still newest
    // first.
    EXPECT_EQ(ids({{"storeId", "s"}, {"status", "open"}}), (std::vector<std::string>{b, a}));
    EXPECT_EQ(ids({{"status", "ignored"}}), (std::vector<std::string>{c}));
    EXPECT_EQ(ids({{"storeId", "t"}, {"status", "open"}}), (std::vector<std::string>{}));
    // An empty status is matched literally rather than treated as no filter, so nothing comes
    // back.
    EXPECT_EQ(ids({{"status", ""}}), (std::vector<std::string>{}));
}

TEST_F(Alerts, StatusTakesAnyTextButNeedsTheAlert)
{
    auto id = create();
    EXPECT_EQ(ok("set_alert_status", {{"id", id}, {"status", "ignored"}}), Json(nullptr));
    EXPECT_EQ(alert_status(id), "ignored");
    // Any text is accepted as a status, not only the known values.
    ok("set_alert_status", {{"id", id}, {"status", "稍后处理"}});
    EXPECT_EQ(alert_status(id), "稍后处理");
    EXPECT_EQ(err("set_alert_status", {{"id", "nope"}, {"status", "ignored"}}),
              payload("NOT_FOUND", "未找到: 告警 nope 不存在"));
}

TEST_F(Alerts, CaseRunsThroughItsStagesAndResolvesTheAlert)
{
    auto alert = create("s");
    // The alert is set to ignored first, which shows that opening a case moves it to acknowledged
    // from whatever status it had.
    ok("set_alert_status", {{"id", alert}, {"status", "ignored"}});
    auto id =
        ok("open_alert_case", {{"alertId", alert}, {"assignee", "Li"}, {"dueDate", "2026-05-08"}}).get<std::string>();
    EXPECT_EQ(alert_status(alert), "acknowledged");
    auto opened = case_of(id);
    EXPECT_EQ(opened.dump(), Json({{"id", id},
                                   {"alertId", alert},
                                   {"storeId", "s"},
                                   {"stage", "open"},
                                   {"assignee", "Li"},
                                   {"dueDate", "2026-05-08"},
                                   {"evidence", nullptr},
                                   {"appealDraft", nullptr},
                                   {"resolution", nullptr},
                                   {"createdAt", opened["createdAt"]},
                                   {"updatedAt", opened["updatedAt"]}})
                                 .dump());

    // Each advance moves the case one stage and returns the new stage. Fields passed in are stored
    // at any stage, so the draft given on the open-to-evidence step is kept.
    EXPECT_EQ(ok("advance_alert_case", {{"id", id}, {"evidence", "截图"}, {"appealDraft", "草稿"}}), "evidence");
    // Passing evidence again overwrites the earlier value.
    EXPECT_EQ(ok("advance_alert_case", {{"id", id}, {"evidence", "截图2"}}), "appeal_draft");
    EXPECT_EQ(case_of(id)["evidence"], "截图2");
    EXPECT_EQ(case_of(id)["appealDraft"], "草稿");
    // A null appealDraft does not clear the stored draft, as the check after resolution shows.
    EXPECT_EQ(ok("advance_alert_case", {{"id", id}, {"appealDraft", nullptr}}), "submitted");
    // Reaching submitted leaves the alert acknowledged; only reaching resolved changes the alert's
    // status.
    EXPECT_EQ(alert_status(alert), "acknowledged");
    EXPECT_EQ(ok("advance_alert_case", {{"id", id}, {"resolution", "已恢复"}}), "resolved");
    EXPECT_EQ(alert_status(alert), "resolved");
    auto resolved = case_of(id);
    EXPECT_EQ(resolved["stage"], "resolved");
    EXPECT_EQ(resolved["evidence"], "截图2");
    EXPECT_EQ(resolved["appealDraft"], "草稿");
    EXPECT_EQ(resolved["resolution"], "已恢复");
    // Resolved is terminal: advancing further is refused as invalid input.
    EXPECT_EQ(err("advance_alert_case", {{"id", id}}),
              payload("INVALID_INPUT", "参数无效: 案件已处于终态（resolved），不可再推进"));

    // Opening again re-acknowledges the alert and adds a second case.
    auto second = open_case(alert);
    // The second case gets its own id, and the first case stays in the list.
    EXPECT_NE(second, id);
    EXPECT_EQ(alert_status(alert), "acknowledged");
    EXPECT_EQ(case_of(second)["stage"], "open");
    EXPECT_EQ(ok("list_alert_cases").size(), 2u);
}

TEST_F(Alerts, ClosingAtAnyStage)
{
    auto alert = create();
    auto id = open_case(alert);
    // This moves the case from open to evidence and stores a resolution early.
    ok("advance_alert_case", {{"id", id}, {"resolution", "first"}});
    // Closing works from the evidence stage and returns null. It leaves the alert acknowledged,
    // unlike resolving.
    EXPECT_EQ(ok("close_alert_case", {{"id", id}}), Json(nullptr));
    EXPECT_EQ(case_of(id)["stage"], "closed");
    EXPECT_EQ(case_of(id)["resolution"], "first");
    EXPECT_EQ(alert_status(alert), "acknowledged");
    // A closed case cannot be advanced either, but the refusal is an INTERNAL unknown-stage error
    // rather than the terminal-stage message that resolved gets.
    EXPECT_EQ(err("advance_alert_case", {{"id", id}}), payload("INTERNAL", "未知案件阶段 closed"));

    // Backdating updated_at lets the test see that closing again refreshes it.
    sql("UPDATE alert_case SET updated_at='2000-01-01 00:00:00' WHERE id=?1", {id});
    // Closing an already closed case is accepted and overwrites the resolution.
    ok("close_alert_case", {{"id", id}, {"resolution", "second"}});
    EXPECT_EQ(case_of(id)["resolution"], "second");
    EXPECT_NE(case_of(id)["updatedAt"], "2000-01-01 00:00:00");

    // Stage names are matched by exact text, so "Open" is unknown.
    sql("UPDATE alert_case SET stage='Open' WHERE id=?1", {id});
    EXPECT_EQ(err("advance_alert_case", {{"id", id}}), payload("INTERNAL", "未知案件阶段 Open"));
}

TEST_F(Alerts, MissingAlertsAndCases)
{
    auto alert = create();
    // Builds an id that differs from the real one only by letter case. It is not found, and the
    // refused open creates no case and leaves the alert open.
    std::string upper = alert;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(err("open_alert_case", {{"alertId", upper}}),
              payload("NOT_FOUND", fmt::format("未找到: 告警 {} 不存在", upper)));
    EXPECT_EQ(count("alert_case"), 0);
    EXPECT_EQ(alert_status(alert), "open");
    EXPECT_EQ(err("advance_alert_case", {{"id", "c"}}), payload("NOT_FOUND", "未找到: 案件 c 不存在"));
    EXPECT_EQ(err("close_alert_case", {{"id", "c"}}), payload("NOT_FOUND", "未找到: 案件 c 不存在"));
    // A missing alertId is refused while the arguments are decoded, with a plain text and no code.
    EXPECT_EQ(err("open_alert_case", Json::object()),
              Json("invalid args `alertId` for command `open_alert_case`: command open_alert_case missing required "
                   "key alertId"));
}

TEST_F(Alerts, CasesListByStoreMostRecentlyChangedFirst)
{
    auto first = open_case(create("s", "hijack"));
    auto second = open_case(create("s", "price"));
    auto other = open_case(create("t", "price"));
    // All cases get the same time first, then second gets a later one, so the order below follows
    // updated_at rather than creation order.
    sql("UPDATE alert_case SET updated_at='2026-01-01 00:00:00'");
    sql("UPDATE alert_case SET updated_at='2026-01-02 00:00:00' WHERE id=?1", {second});
    auto ids = [&](Json args) {
        std::vector<std::string> out;
        for (auto const& found : ok("list_alert_cases", args)) out.push_back(found["id"]);
        return out;
    };
    EXPECT_EQ(ids({{"storeId", "s"}}), (std::vector<std::string>{second, first}));
    // Advancing first stamps it with a time later than the ones set above, which moves it ahead of
    // second.
    ok("advance_alert_case", {{"id", first}});
    EXPECT_EQ(ids({{"storeId", "s"}}), (std::vector<std::string>{first, second}));
    EXPECT_EQ(ids({{"storeId", "t"}}), (std::vector<std::string>{other}));
    // An empty storeId matches no case, while leaving storeId out lists all three.
    EXPECT_EQ(ids({{"storeId", ""}}).size(), 0u);
    EXPECT_EQ(ids(Json::object()).size(), 3u);
}

}  // namespace
}  // namespace orvanta::test
