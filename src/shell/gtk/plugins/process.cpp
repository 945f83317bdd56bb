// process: exit with a code, or restart from the program path recorded at start.

#include "shell/gtk/app.hpp"
#include "shell/gtk/plugins/plugins.hpp"

namespace orvanta::shell {
namespace {

struct ExitArgs {
    int32_t code = 0;
};

}  // namespace
}  // namespace orvanta::shell

ORVANTA_RECORD(orvanta::shell::ExitArgs, orvanta::ipc::defaulted("code", &orvanta::shell::ExitArgs::code));

namespace orvanta::shell {
namespace {

void exit_process(App& app, ExitArgs a, Reply reply)
{
    reply(resolved());
    app.exit(a.code);
}

// Only returns when the program could not be started again.
commands::Answer restart_process(App& app) { return rejected(app.restart()); }

}  // namespace

std::unique_ptr<Plugin> process_plugin()
{
    return std::make_unique<Plugin>("process", std::vector{row("exit", exit_process), row("restart", restart_process)});
}

}  // namespace orvanta::shell
