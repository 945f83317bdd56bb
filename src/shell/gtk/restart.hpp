#pragma once
// Starting the program again in place: the command line recorded at start and
// the exec that replaces this process with it.

#include <gio/gio.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orvanta::shell {

struct LaunchCommand {
    std::filesystem::path executable;    // empty when /proc does not tell
    std::vector<std::string> arguments;  // as started, the program's name first
};

// This process's executable and arguments, read from /proc.
LaunchCommand current_launch();

// Gives up `bus_name` on the application's session bus, then replaces this
// process with `launch`. Returns only on failure, with the reason.
std::string restart_program(LaunchCommand const& launch, GApplication* application, std::string const& bus_name);

}  // namespace orvanta::shell
