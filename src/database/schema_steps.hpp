#pragma once
// The SQL batches of the schema steps, split by the tables they create:
// steps 0..5 build the settings, store, scheduling, audit, money and token
// tables; steps 6..16 the business tables of the stores.

#include <cstddef>
#include <span>

#include "database/schema.hpp"

namespace orvanta::schema {

inline constexpr std::size_t CORE_STEP_COUNT = 6;
inline constexpr std::size_t BUSINESS_STEP_COUNT = 11;
static_assert(CORE_STEP_COUNT + BUSINESS_STEP_COUNT == static_cast<std::size_t>(SCHEMA_VERSION));

// Steps 0 -> 1 up to 5 -> 6.
std::span<MigrationStep const, CORE_STEP_COUNT> core_steps();
// Steps 6 -> 7 up to 16 -> 17.
std::span<MigrationStep const, BUSINESS_STEP_COUNT> business_steps();

}  // namespace orvanta::schema
