/*
 * Tests commands::dispatch. Unknown names are declined with no answer, argument and state errors
 * come back as plain texts, command failures as code and message objects, and database commands
 * run on a serial worker that answers in send order. answer_of waits on a promise for the single
 * answer, while AnswerLog collects answers from worker threads under a mutex. That lets tests hold
 * the database with lock_db, queue commands, and check the order once it is released. The import
 * tests count in COST_IMPORT_BATCH_ROWS, because queued commands and worker stops take effect
 * between batches.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "commands/dispatch.hpp"
#include "commands/profit.hpp"
#include "support/app_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

class Dispatch : public AppFixture {};

// Dispatches and waits for the one answer (commands answer from a worker).
commands::Answer answer_of(commands::Context const& context, std::string_view name, commands::Payload payload)
{
    std::promise<commands::Answer> answered;
    auto future = answered.get_future();
    EXPECT_TRUE(commands::dispatch(context, name, std::move(payload),
                                   [&](commands::Answer answer) { answered.set_value(std::move(answer)); }));
    // Blocks until the responder has run on the worker; dispatch returning true does not mean the
    // answer is in.
    return future.get();
}

TEST_F(Dispatch, UnknownNamesAreDeclinedAsSent)
{
    int answers = 0;
    // A case change, a trailing space and the empty name are all declined: dispatch returns false
    // and never calls the responder, which the count of zero confirms.
    for (auto name : {"Greet", "greet ", "nope", ""}) {
        EXPECT_FALSE(commands::dispatch(m_context, name, Json::object(), [&](commands::Answer) { ++answers; }));
    }
    EXPECT_EQ(answers, 0);
}

TEST_F(Dispatch, ArgumentErrorsAreTextsAndTheBodyDoesNotRun)
{
    EXPECT_EQ(err("get_config"),
              Json("invalid args `key` for command `get_config`: command get_config missing required key key"));
    EXPECT_EQ(err("get_config", {{"key", 5}}),
              Json("invalid args `key` for command `get_config`: invalid type: integer `5`, expected a string"));
    // A bytes payload where the command reads a named value is rejected with its own text, before
    // the body runs.
    auto bytes = commands::Payload{commands::Bytes{{1, 2}}};
    auto answer = answer_of(m_context, "get_config", bytes);
    EXPECT_EQ(answer.json(), Json("invalid args `key` for command `get_config`: command get_config expected a value "
                                  "for key key but the IPC call used a bytes payload"));
    EXPECT_EQ(err("set_current_role", {{"role", "Boss"}}),
              Json("invalid args `role` for command `set_current_role`: unknown variant `Boss`, expected one of "
                   "`boss`, `operator`, `advertiser`, `finance`, `viewer`"));
    EXPECT_EQ(
        err("set_current_role", {{"role", 1}}),
        Json("invalid args `role` for command `set_current_role`: invalid type: integer `1`, expected string or map"));
    // Still boss, so neither rejected set_current_role call stored anything.
    EXPECT_EQ(ok("get_current_role"), Json("boss"));
}

TEST_F(Dispatch, StateMustBeManaged)
{
    // A default Context carries no state, so a command needing it answers with the not-managed
    // text.
    commands::Context bare{};
    auto answer = answer_of(bare, "get_all_config", Json::object());
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json(), Json("state not managed for field `state` on command `get_all_config`. You must call "
                                  "`.manage()` before using this command"));
}

TEST_F(Dispatch, GreetAndSystemInfo)
{
    EXPECT_EQ(err("greet", {{"name", ""}}).dump(), R"({"code":"INVALID_INPUT","message":"名称不能为空"})");
    // The empty name is refused but a single space passes, and the greeting keeps that space,
    // giving two spaces after the comma.
    EXPECT_TRUE(ok("greet", {{"name", " "}}).get<std::string>().starts_with("Hello,  ! "));
    auto info = ok("get_system_info");
    EXPECT_EQ(info.dump(),
              Json({{"os", "linux"}, {"arch", "x86_64"}, {"appVersion", "0.1.0"}, {"dataDir", m_dir.path().string()}})
                  .dump());
    // With no data directory known, system info reports "unknown" instead of failing.
    m_context.app.data_dir.reset();
    EXPECT_EQ(ok("get_system_info")["dataDir"], "unknown");
}

TEST_F(Dispatch, ConfigEntriesLiveDieAndRevive)
{
    // A fresh database holds three default entries, listed in key order.
    EXPECT_EQ(
        ok("get_all_config").dump(),
        R"([{"key":"language","value":"zh-CN"},{"key":"sidebar_collapsed","value":"false"},{"key":"theme","value":"light"}])");
    // An empty value is stored and read back; only an empty key is refused.
    EXPECT_EQ(ok("set_config", {{"key", "k"}, {"value", ""}}), Json(nullptr));
    EXPECT_EQ(ok("get_config", {{"key", "k"}}), Json(""));
    EXPECT_EQ(err("set_config", {{"key", ""}, {"value", "v"}}), payload("INVALID_INPUT", "参数无效: 配置键不能为空"));

    EXPECT_EQ(ok("delete_config", {{"key", "k"}}), Json(nullptr));
    // Deleting an absent key is NOT_FOUND, as is reading it.
    EXPECT_EQ(err("delete_config", {{"key", "k"}}), payload("NOT_FOUND", "未找到: 配置项 'k' 不存在"));
    EXPECT_EQ(err("get_config", {{"key", "k"}}), payload("NOT_FOUND", "未找到: 配置项 'k' 不存在"));
    EXPECT_EQ(ok("get_all_config").size(), 3u);

    // Setting a deleted key again brings it back, so the list grows to four.
    ok("set_config", {{"key", "k"}, {"value", "again"}});
    EXPECT_EQ(ok("get_config", {{"key", "k"}}), Json("again"));
    EXPECT_EQ(ok("get_all_config").size(), 4u);
}

TEST_F(Dispatch, RoleReadsBossUnlessExactlyARole)
{
    ok("set_current_role", {{"role", "finance"}});
    EXPECT_EQ(ok("get_current_role"), Json("finance"));
    EXPECT_EQ(ok("get_config", {{"key", "current_role"}}), Json("finance"));
    ok("set_current_role", {{"role", {{"viewer", nullptr}}}});
    EXPECT_EQ(ok("get_current_role"), Json("viewer"));
    // The stored text is matched exactly: "Viewer" differs in case, so the role reads as boss
    // while get_config still shows the raw text.
    ok("set_config", {{"key", "current_role"}, {"value", "Viewer"}});
    EXPECT_EQ(ok("get_current_role"), Json("boss"));
    err("set_current_role", {{"role", "owner"}});
    // The refused "owner" left the stored value as it was.
    EXPECT_EQ(ok("get_config", {{"key", "current_role"}}), Json("Viewer"));
}

TEST_F(Dispatch, PoisonedLockRejectsEveryDatabaseCommand)
{
    // Throwing while the guard is held poisons the lock; afterwards every database command answers
    // INTERNAL with the poisoned text.
    try {
        auto guard = lock_db(m_state->db);
        ASSERT_TRUE(guard.has_value());
        throw std::runtime_error("boom");
    } catch (std::runtime_error const&) {
    }
    auto poisoned = payload("INTERNAL", "poisoned lock: another task failed inside");
    EXPECT_EQ(err("get_all_config"), poisoned);
    EXPECT_EQ(err("get_current_role"), poisoned);
    EXPECT_EQ(err("set_config", {{"key", "a"}, {"value", "b"}}), poisoned);
}

TEST_F(Dispatch, DatabaseFailuresCarryTheirPrefix)
{
    // With the table gone the read fails, and the error object leads with its code and prefixes
    // the SQLite message.
    db::execute(connection(), "DROP TABLE app_config").value();
    auto rejected = err("get_all_config");
    EXPECT_EQ(rejected.begin().key(), "code");
    EXPECT_EQ(rejected["code"], "DATABASE_ERROR");
    EXPECT_EQ(rejected["message"], "数据库错误: no such table: app_config");
}

TEST_F(Dispatch, DuplicateKeysInTheTopLevelPayload)
{
    // Of two equal keys the last one wins, here "language", whose default is zh-CN.
    auto answer = call_text("get_config", R"({"key":"theme","key":"language"})");
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.json(), Json("zh-CN"));
}

}  // namespace
}  // namespace orvanta::test

namespace orvanta::test {
namespace {

// How long a test waits for answers before it fails and says what it has.
constexpr auto ANSWER_DEADLINE = std::chrono::seconds(30);

// Answers noted in the order they arrive, from whichever thread. The notes
// outlive a test that gave up waiting, so a late answer still has somewhere to go.
class AnswerLog {
public:
    using Noted = std::vector<std::pair<std::string, commands::Answer>>;

    commands::Responder note(std::string label)
    {
        // The lambda holds its own copy of the shared Notes, so an answer arriving after the test
        // gave up still has a live log to land in.
        return [notes = m_notes, label = std::move(label)](commands::Answer answer) {
            std::lock_guard lock(notes->mutex);
            notes->answers.emplace_back(label, std::move(answer));
            notes->changed.notify_all();
        };
    }

    // Waits until `count` answers are in, or at most `deadline`, and returns those in.
    Noted wait_for(size_t count, std::chrono::seconds deadline = ANSWER_DEADLINE)
    {
        std::unique_lock lock(m_notes->mutex);
        // The predicate guards against spurious wakeups; after the deadline whatever arrived is
        // returned, possibly fewer than count.
        m_notes->changed.wait_for(lock, deadline, [&] { return m_notes->answers.size() >= count; });
        return m_notes->answers;
    }

    // Returns at once with a copy of the answers noted so far.
    Noted answers() { return wait_for(0); }

private:
    struct Notes {
        std::mutex mutex;
        std::condition_variable changed;
        Noted answers;
    };
    std::shared_ptr<Notes> m_notes = std::make_shared<Notes>();
};

std::vector<std::string> labels_of(AnswerLog::Noted const& answers)
{
    std::vector<std::string> labels;
    labels.reserve(answers.size());
    for (auto const& [label, answer] : answers) labels.push_back(label);
    return labels;
}

// The test holds the database lock, as a long backup would: dispatching
// still returns at once, a network-bound command still answers, and the
// held-up commands answer in the order they were sent once the lock is free.
TEST_F(Dispatch, CommandsAnswerInOrderAndNeverHoldUpTheCaller)
{
    struct Sent {
        std::string name;
        Json args;
    };
    std::vector<Sent> sent;
    std::vector<std::string> in_order;
    // Thirty commands in rounds of three; each label is the command's index in sent.
    for (int i = 0; i < 10; ++i) {
        auto value = std::to_string(i);
        sent.push_back({"set_config", {{"key", "k"}, {"value", value}}});
        sent.push_back({"greet", {{"name", value}}});  // touches no database, still waits its turn
        sent.push_back({"get_config", {{"key", "k"}}});
    }
    for (size_t i = 0; i < sent.size(); ++i) in_order.push_back(std::to_string(i));

    AnswerLog log;
    {
        auto guard = lock_db(m_state->db);
        ASSERT_TRUE(guard.has_value());
        for (size_t i = 0; i < sent.size(); ++i)
            ASSERT_TRUE(commands::dispatch(m_context, sent[i].name, sent[i].args, log.note(in_order[i])));
        AnswerLog network;
        // Sent while the database is still held; it fails on its missing modelId, and the test
        // expects it to answer without waiting for the lock.
        ASSERT_TRUE(commands::dispatch(m_context, "test_model_connection", Json::object(), network.note("network")));
        auto network_answers = network.wait_for(1);
        if (network_answers.empty()) {
            ADD_FAILURE() << "the network-bound command did not answer while the database was held";
        } else {
            EXPECT_EQ(network_answers[0].second.json(),
                      Json("invalid args `modelId` for command `test_model_connection`: command "
                           "test_model_connection missing required key modelId"));
        }
        // Taken while the lock is still held: an empty snapshot means none of the thirty ran.
        EXPECT_EQ(labels_of(log.answers()), std::vector<std::string>{}) << "these answered while the database was held";
    }

    auto answers = log.wait_for(sent.size());
    ASSERT_EQ(labels_of(answers), in_order) << "the answers, in the order they came";
    for (auto const& [label, answer] : answers) {
        // The label is the index into sent, so it recovers which command gave this answer.
        auto const& command = sent[std::stoul(label)];
        EXPECT_TRUE(answer.ok) << command.name << " " << label << ": " << answer.json().dump();
        if (command.name == "get_config") {
            // The get_config at index 3j+2 follows the set_config at 3j that wrote j, so label / 3
            // is the expected value; label 5 gives 1.
            EXPECT_EQ(answer.json(), Json(std::to_string(std::stoul(label) / 3))) << label;
        }
    }
}

}  // namespace
}  // namespace orvanta::test

namespace orvanta::test {
namespace {

// A cost CSV of `batches` whole import batches.
std::string cost_csv(size_t batches)
{
    // A header followed by one line per row with distinct SKUs, so no row collides with another.
    std::string text = "sku,purchase_cost,currency,effective_from\n";
    for (size_t i = 0; i < batches * commands::COST_IMPORT_BATCH_ROWS; ++i)
        text += fmt::format("SKU-{},1.5,USD,2024-01-01\n", i);
    return text;
}

// Commands sent behind a long import run between its batches: they see
// whole batches only, and the import still answers for all of its rows.
TEST_F(Dispatch, CommandsWaitingBehindAnImportRunBetweenItsBatches)
{
    constexpr size_t BATCHES = 20;
    AnswerLog log;
    {
        // Held so that everything below is queued before the import starts.
        auto guard = lock_db(m_state->db);
        ASSERT_TRUE(guard.has_value());
        ASSERT_TRUE(commands::dispatch(m_context, "import_product_costs",
                                       Json{{"storeId", "st1"}, {"csvText", cost_csv(BATCHES)}}, log.note("import")));
        ASSERT_TRUE(commands::dispatch(m_context, "list_product_costs", Json{{"storeId", "st1"}}, log.note("list")));
        ASSERT_TRUE(commands::dispatch(m_context, "set_config", Json{{"key", "k"}, {"value", "v"}}, log.note("set")));
        ASSERT_TRUE(commands::dispatch(m_context, "get_config", Json{{"key", "k"}}, log.note("get")));
    }
    auto answers = log.wait_for(4);
    // The three queued commands answer before the import, so they ran between its batches rather
    // than after it.
    ASSERT_EQ(labels_of(answers), (std::vector<std::string>{"list", "set", "get", "import"}));
    for (auto const& [label, answer] : answers) ASSERT_TRUE(answer.ok) << label << ": " << answer.json().dump();
    // The list shows exactly one batch of rows, so it ran after the first batch was committed and
    // before the second.
    EXPECT_EQ(answers[0].second.json().size(), commands::COST_IMPORT_BATCH_ROWS);
    EXPECT_EQ(answers[2].second.json(), Json("v"));
    // Running the others in between costs the import no rows: it still counts all of them, with no
    // failures.
    EXPECT_EQ(
        answers[3].second.json(),
        Json({{"imported", BATCHES * commands::COST_IMPORT_BATCH_ROWS}, {"failed", 0}, {"errors", Json::array()}}));
}

// Quit and restart stop the serial worker: a running import stops at a batch
// boundary instead of running to its end, the commands behind it wait, and
// a worker that is taken up again (after a failed restart) runs them.
TEST_F(Dispatch, StoppingTheWorkerStopsAnImportAtABatchBoundary)
{
    constexpr size_t BATCHES = 50;
    AnswerLog log;
    std::promise<void> at_boundary;
    std::promise<void> go_on;
    auto go_on_signal = go_on.get_future().share();
    {
        auto guard = lock_db(m_state->db);
        ASSERT_TRUE(guard.has_value());
        ASSERT_TRUE(commands::dispatch(m_context, "import_product_costs",
                                       Json{{"storeId", "st1"}, {"csvText", cost_csv(BATCHES)}}, log.note("import")));
        // Answered between the first two batches, where it holds the import until the stop is under way.
        ASSERT_TRUE(commands::dispatch(m_context, "get_config", Json{{"key", "language"}}, [&](commands::Answer) {
            at_boundary.set_value();
            go_on_signal.wait();
        }));
    }
    // Waits until the worker sits between the first two batches, held inside the get_config
    // responder.
    at_boundary.get_future().wait();
    // The stop is asked for from its own thread while the worker is still held; join returns only
    // after go_on releases it.
    std::thread stopper([] { commands::stop_database_worker(); });
    // Only orders the two threads: the stop is asked for before the import goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    go_on.set_value();
    stopper.join();

    // Only the import has answered, refused with the stopping text; nothing else was queued until
    // later.
    auto answers = log.wait_for(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].second.ok);
    EXPECT_EQ(answers[0].second.json(), payload("INTERNAL", "成本导入已停止：程序正在退出或重启"));
    // More than zero rows, fewer than all of them, and a whole multiple of the batch size: the
    // import stopped at a batch boundary, keeping only the batches it had committed.
    auto rows = db::query_one<int64_t>(connection(), "SELECT COUNT(*) FROM product_cost", {}, db::read_integer0);
    ASSERT_TRUE(rows.has_value());
    EXPECT_GT(*rows, 0);
    EXPECT_LT(*rows, static_cast<int64_t>(BATCHES * commands::COST_IMPORT_BATCH_ROWS));
    EXPECT_EQ(*rows % static_cast<int64_t>(commands::COST_IMPORT_BATCH_ROWS), 0);

    std::atomic<bool> resumed = false;
    std::promise<bool> later;
    ASSERT_TRUE(commands::dispatch(m_context, "get_config", Json{{"key", "language"}},
                                   [&](commands::Answer answer) { later.set_value(resumed && answer.ok); }));
    // resumed is set before the worker is taken up again, so an answer seeing true shows the
    // queued command waited for resume_database_worker.
    resumed = true;
    commands::resume_database_worker();
    EXPECT_TRUE(later.get_future().get());
}

}  // namespace
}  // namespace orvanta::test
