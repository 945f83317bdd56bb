#pragma once
// The six plugins the program registers, in the order it registers them.

#include <memory>
#include <string>

#include "shell/gtk/plugin.hpp"

namespace orvanta::shell {

std::unique_ptr<Plugin> opener_plugin();
std::unique_ptr<Plugin> store_plugin();
std::unique_ptr<Plugin> log_plugin();
std::unique_ptr<Plugin> updater_plugin();
std::unique_ptr<Plugin> process_plugin();
std::unique_ptr<Plugin> dialog_plugin();

// A modal warning over the main window, with "确定" to close it.
void show_warning(App& app, std::string const& title, std::string const& message);

}  // namespace orvanta::shell
