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

class ProcessPlugin final : public Plugin {
public:
    std::string_view name() const override { return "process"; }

    bool handle(App& app, std::string_view command, ipc::Json const& args, Reply reply) override
    {
        if (command == "exit") {
            auto a = plugin_args<ExitArgs>(args, name(), command);
            if (!a) return reply(rejected(a.error())), true;
            reply(resolved());
            app.exit(a->code);
        } else if (command == "restart") {
            // Only returns when the program could not be started again.
            reply(rejected(app.restart()));
        } else {
            return false;
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<Plugin> process_plugin() { return std::make_unique<ProcessPlugin>(); }

}  // namespace orvanta::shell
