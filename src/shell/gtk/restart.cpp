/*
 * Captures how the program was started and restarts it by replacing the current process image with
 * execv. current_launch reads the resolved executable from /proc/self/exe and the NUL-separated
 * arguments from /proc/self/cmdline. restart_program rebuilds argv from them, releases the session
 * bus name, flushes stdio and then execs. It returns a message only when the restart could not
 * happen.
 */
#include "shell/gtk/restart.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fmt/core.h>

#include "shell/gtk/gobject.hpp"

namespace orvanta::shell {

namespace {

std::filesystem::path read_executable_path()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    // An empty path on failure makes restart_program refuse.
    return error ? std::filesystem::path() : path;
}

std::vector<std::string> read_arguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string all(std::istreambuf_iterator<char>(file), {});
    std::vector<std::string> arguments;
    size_t start = 0;
    // cmdline ends each argument with a NUL. "app\0--x\0" gives ["app", "--x"]; the trailing NUL
    // adds no empty entry because start then equals the size.
    while (start < all.size()) {
        auto end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

}  // namespace

LaunchCommand current_launch() { return LaunchCommand{read_executable_path(), read_arguments()}; }

std::string restart_program(LaunchCommand const& launch, GApplication* application, std::string const& bus_name)
{
    if (launch.executable.empty()) return "restart failed: the program path is unknown";
    std::string program = launch.executable.string();
    // Copied because execv takes non-const char*. argv points into these strings, so they must
    // live until execv.
    std::vector<std::string> arguments = launch.arguments;
    std::vector<char*> argv;
    // argv[0] is the resolved executable path rather than the name the program was started with;
    // the arguments from index 1 follow it.
    argv.push_back(program.data());
    for (size_t i = 1; i < arguments.size(); ++i) argv.push_back(arguments[i].data());
    argv.push_back(nullptr);
    // The program's name on the session bus goes first, so the new image
    // becomes the running instance instead of handing over to this one.
    if (auto* bus = g_application_get_dbus_connection(application)) {
        // The answer is only held to be released. The call waits at most 2000 ms, and its errors
        // are ignored.
        GVariantPtr answer(
            g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "ReleaseName", own_variant(g_variant_new("(s)", bus_name.c_str())).get(),
                                        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr));
    }
    // Buffered output would be lost once execv replaces the image.
    std::fflush(stdout);
    std::fflush(stderr);
    ::execv(program.c_str(), argv.data());
    // execv returns only on failure, leaving errno set.
    return fmt::format("restart failed: {}", std::strerror(errno));
}

}  // namespace orvanta::shell
