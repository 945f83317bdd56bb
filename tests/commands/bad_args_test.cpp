/*
 * Sends every entry of the command table three wrongly shaped payloads and checks that each
 * failing answer takes one of two forms: a text starting "invalid args `", or an object of exactly
 * two members whose first key is "code". Answers that succeed are skipped, since a command with no
 * required argument may accept any shape.
 */
#include <gtest/gtest.h>

#include "commands/dispatch.hpp"
#include "support/app_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

class BadArgs : public AppFixture {};

// Every command, given arguments of the wrong shape, answers exactly once
// with a clean rejection (or succeeds where it takes no required argument).
TEST_F(BadArgs, EveryCommandAnswersCleanly)
{
    // The first two shapes are not objects at all; the third gives each argument name the commands
    // read a value of the wrong type.
    Json const wrong_shapes[] = {
        Json::array(),
        Json("text"),
        Json{{"id", Json::array()},
             {"input", 5},
             {"storeId", true},
             {"key", 1.5},
             {"status", Json::object()},
             {"name", nullptr},
             {"csvText", 3},
             {"role", "nobody"},
             {"backupPath", 1},
             {"path", 2},
             {"filename", 3},
             {"rows", "x"},
             {"columns", 1},
             {"groupId", 7},
             {"enabled", "yes"}},
    };
    for (auto const& command : commands::command_table()) {
        for (auto const& shape : wrong_shapes) {
            auto answer = call(command.name, shape);
            if (answer.ok) continue;
            if (answer.json().is_string()) {
                EXPECT_TRUE(answer.json().get<std::string>().starts_with("invalid args `"))
                    << command.name << ": " << answer.json().dump();
            } else {
                ASSERT_TRUE(answer.json().is_object()) << command.name;
                EXPECT_EQ(answer.json().size(), 2u) << command.name;
                EXPECT_EQ(answer.json().begin().key(), "code") << command.name;
            }
        }
    }
}

}  // namespace
}  // namespace orvanta::test
