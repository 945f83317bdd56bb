// updater: not wired yet.

#include "shell/gtk/plugins/plugins.hpp"

namespace orvanta::shell {
namespace {

class UpdaterPlugin final : public Plugin {
public:
    std::string_view name() const override { return "updater"; }
    bool handle(App&, std::string_view, ipc::Json const&, Reply) override { return false; }
};

}  // namespace

std::unique_ptr<Plugin> updater_plugin() { return std::make_unique<UpdaterPlugin>(); }

}  // namespace orvanta::shell
