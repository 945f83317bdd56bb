/*
 * Declares the config, system and role bodies, and SystemInfo. ORVANTA_RECORD serializes
 * SystemInfo under the camelCase keys os, arch, appVersion and dataDir.
 */
#pragma once
// Configuration, system information and role command bodies.

#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/config.hpp"

namespace orvanta::commands {

struct SystemInfo {
    std::string os;
    std::string arch;
    std::string app_version;
    std::string data_dir;
};

Result<std::string> greet(std::string name);
Result<SystemInfo> get_system_info(AppHandle const& app);
Result<Role> get_current_role(db::Connection& connection);
Result<void> set_current_role(db::Connection& connection, Role role);

}  // namespace orvanta::commands

// These key strings are what the page receives, so renaming the C++ members leaves them unchanged.
ORVANTA_RECORD(orvanta::commands::SystemInfo, orvanta::ipc::field("os", &orvanta::commands::SystemInfo::os),
               orvanta::ipc::field("arch", &orvanta::commands::SystemInfo::arch),
               orvanta::ipc::field("appVersion", &orvanta::commands::SystemInfo::app_version),
               orvanta::ipc::field("dataDir", &orvanta::commands::SystemInfo::data_dir));
