#pragma once
// Seeding and clearing the demonstration data set as wholes: each runs in
// one transaction on the locked connection, so a failure part-way leaves no
// rows behind (they could never be cleared, and a retry would seed a second
// set) and two seedings cannot interleave.

#include "database/db.hpp"
#include "error.hpp"
#include "services/demo_data.hpp"

namespace orvanta {

// Writes the set unless it is there already; answers what the set holds.
Result<DemoSummary> seed_demo_data(db::Connection& connection);

// Deletes the set, if any, and resets its three keys.
Result<void> clear_demo_data(db::Connection& connection);

}  // namespace orvanta
