#pragma once
// The one logger: standard output and a size-capped log file, level warn,
// UTC time stamps, records carry their module target.

#include <filesystem>
#include <string_view>

#include <spdlog/spdlog.h>

namespace orvanta::log {

inline constexpr std::string_view TARGET_LIB = "orvanta_lib";
inline constexpr std::string_view TARGET_SCHEMA = "orvanta_lib::database::schema";
inline constexpr std::string_view TARGET_CRYPTO = "orvanta_lib::crypto";

// Sends records to standard output and to a file in `log_dir`. Before this
// runs (and in tests) records go to standard error only.
void init(std::filesystem::path const& log_dir);

// The logger for one module target.
spdlog::logger& target(std::string_view name);

}  // namespace orvanta::log
