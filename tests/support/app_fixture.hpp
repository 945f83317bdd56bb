#pragma once
// A fresh application per test: a migrated "app.db" in a temporary data
// directory, a keyed vault and the command context, plus a helper that calls
// a command through the real dispatcher and waits for its one answer.

#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "commands/dispatch.hpp"
#include "state.hpp"
#include "support/temp_dir.hpp"

namespace orvanta::test {

class AppFixture : public ::testing::Test {
protected:
    AppFixture();

    // Calls `name` with `args` (a JSON object) and returns its answer.
    commands::Answer call(std::string_view name, commands::Json const& args = commands::Json::object());
    // Same, with the payload given as text (checks the parser path too).
    commands::Answer call_text(std::string_view name, std::string_view payload);
    // Calls and expects success; returns the value.
    commands::Json ok(std::string_view name, commands::Json const& args = commands::Json::object());
    // Calls and expects a rejection; returns the rejection value.
    commands::Json err(std::string_view name, commands::Json const& args = commands::Json::object());

    db::Connection& connection();  // direct access for set-up and checks (no command may run meanwhile)

    TempDir m_dir;
    std::unique_ptr<AppState> m_state;
    commands::Context m_context;
};

// {"code": code, "message": message} as a command rejects with it.
commands::Json payload(std::string_view code, std::string_view message);

}  // namespace orvanta::test
