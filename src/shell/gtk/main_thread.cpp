/*
 * Runs work on the default main context. post_to_main() moves the task to the heap and queues it
 * as a one-shot idle source. run_task() logs any exception the task throws, and drop_task() frees
 * the task when the source is destroyed.
 */
#include "shell/gtk/main_thread.hpp"

#include <glib.h>

#include <exception>

#include "logging.hpp"

namespace orvanta::shell {

namespace {

gboolean run_task(gpointer data)
{
    auto* task = static_cast<std::function<void()>*>(data);
    try {
        (*task)();
    } catch (std::exception const& e) {
        log::target(log::TARGET_LIB).error("main-loop task failed: {}", e.what());
    } catch (...) {
        log::target(log::TARGET_LIB).error("main-loop task failed");
    }
    return G_SOURCE_REMOVE;
}

void drop_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void post_to_main(std::function<void()> task)
{
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)), drop_task);
}

// Tests ownership of the default main context.
bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

}  // namespace orvanta::shell
