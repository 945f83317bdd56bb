// The courier on a real GLib main loop (the default context, run by the test).
#include "shell/gtk/courier.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "shell/gtk/gobject.hpp"

namespace orvanta::shell {
namespace {

// Turns the default main context until `done` holds, or until no courier
// step waits and no source is ready: nothing would change any more, so a
// test that went wrong says at once what it saw instead of waiting. A guard
// source ends a wait for a step that never finishes (a bound on a hung test,
// not a measure of speed).
template <typename Done>
bool turn_until(Done done)
{
    bool expired = false;
    guint const guard = g_timeout_add_seconds(
        20,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired);
    while (!done() && !expired && (Courier::instance().waiting() > 0 || g_main_context_pending(nullptr)))
        g_main_context_iteration(nullptr, TRUE);
    if (!expired) g_source_remove(guard);
    return done();
}

// A step that notes its label and lets the next run at once.
Courier::Step noting(std::vector<std::string>& log, std::string label)
{
    return [&log, label](auto const& done) {
        log.push_back(label);
        done();
    };
}

TEST(Courier, StepsOfAnAbandonedDeliveryAreDroppedAndTheRestKeepTheirOrder)
{
    auto& courier = Courier::instance();
    std::vector<std::string> log;
    auto old_page = std::make_shared<Delivery>();
    auto new_page = std::make_shared<Delivery>();
    courier.post(noting(log, "old 0"), old_page);
    // The page that asked goes away once its first piece has left.
    courier.post([&](auto const& done) {
        old_page->abandon();
        done();
    });
    for (int i = 1; i < 3; ++i) courier.post(noting(log, "old " + std::to_string(i)), old_page);
    courier.post(noting(log, "old reply"));
    courier.post(noting(log, "new 0"), new_page);
    courier.post(noting(log, "new reply"));
    EXPECT_TRUE(old_page->wanted());
    turn_until([&] { return courier.waiting() == 0 && log.size() == 4; });
    EXPECT_EQ(log, (std::vector<std::string>{"old 0", "old reply", "new 0", "new reply"}));
    EXPECT_FALSE(old_page->wanted());
}

// What a reply said: its pieces' count, or its value.
std::string described(commands::Answer const& answer)
{
    if (auto const* pieces = std::get_if<commands::Pieces>(&answer.value))
        return "pieces " + std::to_string(pieces->count);
    return (answer.ok ? "ok " : "rejected ") + answer.json().dump();
}

// Every request gets exactly one reply, after the pieces of its answer; also
// when the page dropped the request and the pieces still queued with it, and
// then as the cancelled rejection, since the page has not got them all. A
// whole answer is sent as it is: at once on the main thread, from a worker
// through the main loop.
TEST(Courier, EveryRequestGetsOneReplyThoughItsPiecesWereDropped)
{
    auto& courier = Courier::instance();
    std::vector<std::string> log;
    auto replied = [&log](std::string label) {
        return [&log, label](commands::Answer answer) { log.push_back(label + ": " + described(answer)); };
    };

    // The main loop's thread owns its context while it runs.
    ASSERT_TRUE(g_main_context_acquire(nullptr));
    courier.reply({}, {false, commands::Json("refused")}, replied("main thread"));
    g_main_context_release(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{R"(main thread: rejected "refused")"}));

    log.clear();
    auto dropped = std::make_shared<Delivery>();
    auto kept = std::make_shared<Delivery>();
    courier.post(noting(log, "dropped 0"), dropped);
    courier.post([&](auto const& done) {
        dropped->abandon();
        done();
    });
    courier.post(noting(log, "dropped 1"), dropped);
    courier.reply(dropped, {true, commands::Pieces{2}}, replied("dropped"));
    courier.post(noting(log, "kept 0"), kept);
    courier.reply(kept, {true, commands::Pieces{1}}, replied("kept"));
    turn_until([&] { return log.size() == 4 && courier.waiting() == 0; });
    EXPECT_EQ(log,
              (std::vector<std::string>{"dropped 0", R"(dropped: rejected "请求已取消")", "kept 0", "kept: pieces 1"}));

    log.clear();
    std::thread([&] { courier.reply({}, {true, commands::Json(7)}, replied("worker")); }).join();
    turn_until([&] { return !log.empty(); });
    EXPECT_EQ(log, (std::vector<std::string>{"worker: ok 7"}));
}

// A source that is always ready above idle priority never lets an idle turn
// come; the courier's steps still run, one per turn of its timer.
TEST(Courier, StepsRunWhileAnAlwaysReadySourceStarvesIdleTurns)
{
    auto& courier = Courier::instance();
    auto busy = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
    std::vector<std::string> log;
    for (int i = 0; i < 3; ++i) courier.post(noting(log, std::to_string(i)));
    bool const ran = turn_until([&] { return log.size() == 3; });
    g_source_remove(busy);
    EXPECT_TRUE(ran);
    EXPECT_EQ(log, (std::vector<std::string>{"0", "1", "2"}));
}

// Every argument dictionary of a page call is owned, never floating: WebKit
// does not sink what it is handed, so a floating one (and the piece of
// answer inside it) would never be freed.
TEST(Courier, PageCallArgumentsAreOwnedAndFreeTheirTextWhenDropped)
{
    static int freed = 0;
    freed = 0;
    auto* text = new std::string(size_t{1024} * 1024, 'x');
    {
        auto arguments = variant_dict({{"id", g_variant_new_string("page:1")},
                                       {"piece", g_variant_new_from_data(
                                                     G_VARIANT_TYPE_STRING, text->c_str(), text->size() + 1, TRUE,
                                                     [](gpointer data) {
                                                         delete static_cast<std::string*>(data);
                                                         ++freed;
                                                     },
                                                     text)}});
        EXPECT_FALSE(g_variant_is_floating(arguments.get()));
        EXPECT_EQ(g_variant_n_children(arguments.get()), 2U);
        EXPECT_EQ(freed, 0);
    }
    EXPECT_EQ(freed, 1);
}

}  // namespace
}  // namespace orvanta::shell
