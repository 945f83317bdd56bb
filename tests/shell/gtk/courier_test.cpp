// The courier on a real GLib main loop (the default context, run by the test).
#include "shell/gtk/courier.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "shell/gtk/gobject.hpp"

namespace orvanta::shell {
namespace {

// Turns the default main context until `done` holds or a generous deadline
// passes (a bound on a hung test, not a measure of speed).
template <typename Done>
bool turn_until(Done done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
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
    ASSERT_TRUE(turn_until([&] { return courier.waiting() == 0 && log.size() == 4; }));
    EXPECT_EQ(log, (std::vector<std::string>{"old 0", "old reply", "new 0", "new reply"}));
    EXPECT_FALSE(old_page->wanted());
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
