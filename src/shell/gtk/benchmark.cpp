// Benchmark mode of App (ORVANTA_BENCH=1): the start-up measurement ends when
// the page's first application command has been answered.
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

}  // namespace orvanta::shell
