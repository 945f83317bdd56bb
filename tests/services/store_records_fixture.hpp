#pragma once
// Records of a store saved through their commands (in store "s1" unless the
// record names another), direct SQL for states no command produces, and
// readers of list answers. Used by the products, research, customer service
// and advertising tests.

#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "support/app_fixture.hpp"
#include "support/succeeded.hpp"
#include "util/clock.hpp"

namespace orvanta::test {

using commands::Json;

class StoreRecordsFixture : public AppFixture {
protected:
    ~StoreRecordsFixture() override { set_clock_override(std::nullopt); }

    // A statement that fails ends the test (the test reports the exception).
    void sql(std::string_view statement, std::vector<db::Param> const& params = {})
    {
        test::value_of(db::execute(connection(), statement, params));
    }

    // Saves one record through a command taking it as `input`, in store "s1"
    // unless the record names another; answers the saved row's id.
    std::string save(std::string_view command, Json input)
    {
        if (!input.contains("storeId")) input["storeId"] = "s1";
        return ok(command, {{"input", std::move(input)}}).get<std::string>();
    }

    int64_t count(std::string_view table)
    {
        return db::query_one<int64_t>(connection(), fmt::format("SELECT COUNT(*) FROM {}", table), {},
                                      db::read_integer0)
            .value();
    }

    // The values of `key` of every element of a list answer, in order.
    static std::vector<Json> column(Json const& list, std::string_view key)
    {
        std::vector<Json> values;
        for (auto const& element : list) values.push_back(element.at(std::string(key)));
        return values;
    }

    static std::vector<std::string> keys(Json const& object)
    {
        std::vector<std::string> names;
        for (auto const& item : object.items()) names.push_back(item.key());
        return names;
    }

    static Json invalid(std::string_view text) { return payload("INVALID_INPUT", fmt::format("参数无效: {}", text)); }
    static Json not_found(std::string_view text) { return payload("NOT_FOUND", fmt::format("未找到: {}", text)); }
};

}  // namespace orvanta::test
