#pragma once
// The shell's own plugins, registered by the shell itself: window, event,
// app, path and webview, plus image, menu, resources and tray, whose
// commands the capability allows but nothing here carries out.

#include <memory>
#include <vector>

#include "shell/gtk/plugin.hpp"

namespace orvanta::shell {

std::vector<std::unique_ptr<Plugin>> core_plugins();

}  // namespace orvanta::shell
