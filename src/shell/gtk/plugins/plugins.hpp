#pragma once
// The six plugins the program registers, in the order it registers them.

#include <memory>

#include "shell/gtk/plugin.hpp"

namespace orvanta::shell {

std::unique_ptr<Plugin> opener_plugin();
std::unique_ptr<Plugin> store_plugin();
std::unique_ptr<Plugin> log_plugin();
std::unique_ptr<Plugin> updater_plugin();
std::unique_ptr<Plugin> process_plugin();
std::unique_ptr<Plugin> dialog_plugin();

}  // namespace orvanta::shell
