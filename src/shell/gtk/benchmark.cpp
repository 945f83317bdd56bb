// Benchmark mode of App (ORVANTA_BENCH=1): the start-up measurement ends when
// the page's first application command has been answered. And the main-loop
// stall probe (ORVANTA_STALL_PROBE=<file>) for the scale benchmark.
#include <cstdio>

#include <fmt/core.h>

#include "shell/gtk/app.hpp"
#include "shell/gtk/main_thread.hpp"

namespace orvanta::shell {

Reply App::exit_after_first_answer(Reply respond)
{
    return [this, respond = std::move(respond)](commands::Answer answer) {
        respond(std::move(answer));
        fmt::print("orvanta-bench: first invoke answered\n");
        std::fflush(stdout);
        post_to_main([this] { exit(0); });
    };
}

namespace {

// A timer of the highest priority every 5 ms: each time it runs more than
// 20 ms late, a main-loop turn held it up, and the monotonic time of its run
// and how long the turn took are written as one line "<ms> <stall ms>", so a
// benchmark can find the longest stall within any span it timed.
struct StallProbe {
    std::FILE* file = nullptr;
    gint64 last_us = 0;
};

constexpr guint PROBE_INTERVAL_MS = 5;
constexpr gint64 REPORTED_STALL_US = 20'000;

gboolean probe_tick(gpointer data)
{
    auto* probe = static_cast<StallProbe*>(data);
    gint64 const now = g_get_monotonic_time();
    gint64 const stall = now - probe->last_us - gint64{PROBE_INTERVAL_MS} * 1000;
    if (stall > REPORTED_STALL_US) {
        fmt::print(probe->file, "{:.1f} {:.1f}\n", double(now) / 1000, double(stall) / 1000);
        std::fflush(probe->file);
    }
    probe->last_us = now;
    return G_SOURCE_CONTINUE;
}

}  // namespace

void start_stall_probe(char const* path)
{
    std::FILE* file = std::fopen(path, "we");
    if (!file) return;
    auto* probe = new StallProbe{file, g_get_monotonic_time()};  // lives as long as the process
    g_timeout_add_full(G_PRIORITY_HIGH, PROBE_INTERVAL_MS, probe_tick, probe, nullptr);
}

}  // namespace orvanta::shell
