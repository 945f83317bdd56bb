/*
 * Runs queued steps one per main-loop turn from a single process-wide queue. post() appends under
 * the mutex and schedules a turn. A turn is an idle source paired with a timer, and whichever
 * fires first runs run_next(). run_next() removes the other source, drops the steps of abandoned
 * deliveries, and runs one step with m_busy set. The step's `done` calls finished(), which clears
 * m_busy and schedules the next turn. reply() sends answers that carry pieces through this queue
 * and all other answers directly.
 */
#include "shell/gtk/courier.hpp"

#include <exception>

#include "logging.hpp"
#include "shell/gtk/main_thread.hpp"

namespace orvanta::shell {

Courier& Courier::instance()
{
    static auto* courier = new Courier();  // never destroyed: steps may still be posted at exit
    return *courier;
}

void Courier::post(Step step, std::shared_ptr<Delivery const> delivery)
{
    std::lock_guard lock(m_mutex);
    m_steps.push_back({std::move(step), std::move(delivery)});
    schedule();
}

void Courier::reply(std::shared_ptr<Delivery const> delivery, commands::Answer answer, Send send)
{
    // A Pieces answer is queued behind its delivery's pieces, so it reaches the page after them.
    if (std::holds_alternative<commands::Pieces>(answer.value)) {
        // Posted as no delivery's step, so that dropping the pieces never drops it.
        post([delivery = std::move(delivery), answer = std::move(answer),
              send = std::move(send)](auto const& done) mutable {
            // A null delivery never counts as abandoned, so its answer goes out as written.
            send(delivery && !delivery->wanted() ? commands::abandoned_answer() : std::move(answer));
            done();
        });
    } else if (on_main_thread()) {
        // On the main thread the answer is sent immediately, before reply() returns.
        send(std::move(answer));
    } else {
        // From another thread the answer waits for a main-loop turn at default priority, outside
        // the courier's order.
        post_to_main([answer = std::move(answer), send = std::move(send)]() mutable { send(std::move(answer)); });
    }
}

size_t Courier::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_steps.size();
}

void Courier::schedule()
{
    // No new turn is added while a step is running, while a turn is already pending, or while the
    // queue is empty, so at most one step runs at a time.
    if (m_busy || m_idle != 0 || m_steps.empty()) return;
    m_idle = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, on_turn, this, nullptr);
    // Both sources call on_turn with `this`. For example, with MAX_STEP_WAIT at 50 the timer fires
    // after 50 ms if the idle source has not run yet.
    m_timer = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(MAX_STEP_WAIT.count()), on_turn, this, nullptr);
}

void Courier::finished()
{
    std::lock_guard lock(m_mutex);
    m_busy = false;
    schedule();
}

gboolean Courier::on_turn(gpointer data)
{
    // Returning G_SOURCE_REMOVE means each source fires at most once.
    static_cast<Courier*>(data)->run_next();
    return G_SOURCE_REMOVE;
}

void Courier::run_next()
{
    Queued next;
    {
        std::lock_guard lock(m_mutex);
        // Whichever of the two sources came first runs the turn; the other goes.
        auto* context = g_main_context_default();
        for (guint id : {m_idle, m_timer}) {
            auto* source = g_main_context_find_source_by_id(context, id);
            // The source running now is skipped, because it removes itself when on_turn returns.
            if (source && !g_source_is_destroyed(source) && source != g_main_current_source()) g_source_destroy(source);
        }
        m_idle = 0;
        m_timer = 0;
        while (!m_steps.empty() && m_steps.front().delivery && !m_steps.front().delivery->wanted()) m_steps.pop_front();
        // When only abandoned steps were queued, m_busy stays false and no turn is scheduled until
        // the next post().
        if (m_steps.empty()) return;
        next = std::move(m_steps.front());
        m_steps.pop_front();
        // Set before the lock is released, so a post() made during the step does not schedule a
        // second turn.
        m_busy = true;
    }
    try {
        // Runs outside the lock, so the step may post, or call `done` at once, without deadlocking
        // on m_mutex.
        next.step([this] { finished(); });
    } catch (std::exception const& e) {
        log::target(log::TARGET_LIB).error("answer piece not delivered: {}", e.what());
        // A step that throws is treated as done, so the queue keeps moving.
        finished();
    }
}

}  // namespace orvanta::shell
