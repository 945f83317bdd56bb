#pragma once
// A plugin of the shell: a named set of commands the page reaches as
// "plugin:<name>|<command>", and an optional page script injected after the
// core bridge.

#include <string>
#include <string_view>

#include <fmt/core.h>

#include "commands/command.hpp"
#include "error.hpp"
#include "ipc/decode.hpp"
#include "ipc/json.hpp"

namespace orvanta::shell {

class App;

using Reply = commands::Responder;

inline commands::Answer resolved(ipc::Json value = nullptr) { return {true, std::move(value)}; }
inline commands::Answer rejected(std::string text) { return {false, ipc::Json(std::move(text))}; }

// The text for an allowed command that this shell does not carry out.
inline std::string not_supported(std::string_view plugin, std::string_view command)
{
    return fmt::format("plugin:{}|{} is not supported by this shell", plugin, command);
}

// Decodes a plugin command's arguments into a record.
template <typename T>
std::expected<T, std::string> plugin_args(ipc::Json const& args, std::string_view plugin, std::string_view command)
{
    auto decoded = ipc::decode<T>(args);
    if (!decoded)
        return std::unexpected(fmt::format("invalid args for command `plugin:{}|{}`: {}", plugin, command, decoded.error()));
    return std::move(*decoded);
}

class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;
    virtual std::string_view page_script() const { return {}; }
    // Called once when the application is built.
    virtual Result<void> init(App&) { return {}; }
    // Answers exactly once through `reply`. False when the command is none of this plugin's.
    virtual bool handle(App& app, std::string_view command, ipc::Json const& args, Reply reply) = 0;
};

}  // namespace orvanta::shell
