#pragma once
// The pieces of large answers, and the replies that end them, reach the page
// one per main-loop turn in the order they were written: no turn carries more
// than one piece, and input, timers and other answers run in between. The
// next piece leaves once the page has taken the one before, so pieces never
// queue up in front of the page's other messages.
//
// They go at idle priority: WebKit's own message sources rank below the
// default priority, and a courier ranked above them would hold up every
// message of the page until the last piece had gone. An idle turn can still
// be kept from ever coming by a source that is always ready, so each step
// also has a timer at the default priority: a step waits at most
// MAX_STEP_WAIT for its turn.
//
// A delivery the page no longer wants (its page went away, or it dropped the
// request) is abandoned: its pieces still queued are dropped unsent, and the
// sink that feeds them answers false so the worker stops reading rows. Its
// reply is never dropped: every request gets exactly one.

#include <glib.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "commands/command.hpp"

namespace orvanta::shell {

// One request whose answer may go out in pieces.
class Delivery {
public:
    // From any thread.
    bool wanted() const { return !m_abandoned.load(std::memory_order_relaxed); }
    void abandon() { m_abandoned.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_abandoned{false};
};

class Courier {
public:
    // A step calls `done` (at once or later, on the main thread) when the next may run.
    using Step = std::function<void(std::function<void()> done)>;

    static constexpr std::chrono::milliseconds MAX_STEP_WAIT{50};

    // The courier of the default main context.
    static Courier& instance();

    // From any thread. A step posted for a delivery is dropped unrun when the
    // delivery is abandoned before the step's turn; one posted without runs.
    void post(Step step, std::shared_ptr<Delivery const> delivery = {});

    // Hands a request's answer to `send` on the main thread, once. An answer
    // that ends the pieces of `delivery` follows them through the courier and
    // is sent even when they were dropped: then, as the page did not get them
    // all, as the rejection ABANDONED_ANSWER. Any other answer goes at once.
    using Send = std::function<void(commands::Answer)>;
    void reply(std::shared_ptr<Delivery const> delivery, commands::Answer answer, Send send);

    // How many steps wait for their turn.
    size_t waiting() const;

private:
    struct Queued {
        Step step;
        std::shared_ptr<Delivery const> delivery;
    };

    // With the mutex held.
    void schedule();
    void finished();
    void run_next();
    static gboolean on_turn(gpointer data);

    mutable std::mutex m_mutex;
    std::deque<Queued> m_steps;
    // The two sources of the next turn (an idle one and its timer), while one is scheduled.
    guint m_idle = 0;
    guint m_timer = 0;
    bool m_busy = false;
};

}  // namespace orvanta::shell
