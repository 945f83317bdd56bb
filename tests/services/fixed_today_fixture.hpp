#pragma once
// A migrated application whose "today" is fixed at 2026-05-01, with helpers
// for direct set-up SQL and single-value reads. Used by the tax, returns,
// claims, inventory and alerts tests.

#include <string>
#include <string_view>
#include <vector>

#include "support/app_fixture.hpp"
#include "support/succeeded.hpp"
#include "util/clock.hpp"

namespace orvanta::test {

class FixedTodayFixture : public AppFixture {
protected:
    FixedTodayFixture() { set_clock_override(LocalTime{2026, 5, 1, 9, 30, 0}); }
    ~FixedTodayFixture() override { set_clock_override(std::nullopt); }

    int sql(std::string_view statement, std::vector<db::Param> const& params = {})
    {
        return test::value_of(db::execute(connection(), statement, params));
    }

    std::string text(std::string_view query, std::vector<db::Param> const& params = {})
    {
        return test::value_of(db::query_one<std::string>(connection(), query, params, db::read_text0));
    }

    int64_t count(std::string_view table)
    {
        return test::value_of(
            db::query_one<int64_t>(connection(), "SELECT COUNT(*) FROM " + std::string(table), {}, db::read_integer0));
    }
};

}  // namespace orvanta::test
