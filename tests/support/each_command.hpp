#pragma once
// Every row of the command table with the function it runs, so a test can
// reach each function's signature (its parameter and result types).

#include <expected>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "commands/command_table.hpp"
#include "commands/dispatch.hpp"

namespace orvanta::test {

// The value a command answers: T for a plain T and for Result<T>.
template <typename T>
struct AnswerValue {
    using type = T;
};
template <typename T, typename E>
struct AnswerValue<std::expected<T, E>> {
    using type = typename AnswerValue<T>::type;
};
// A list read as it is written answers the list of its rows.
template <typename T>
struct AnswerValue<db::Rows<T>> {
    using type = std::vector<T>;
};
// So does a view of a fixed table.
template <typename T>
struct AnswerValue<std::span<T const>> {
    using type = std::vector<T>;
};

// Calls `visit.template operator()<Body>(name)` for every row, in match order.
template <typename Visit>
void each_command(Visit&& visit)
{
    commands::each_row(
        [&](auto const& row) { visit.template operator()<std::decay_t<decltype(row)>::body>(row.name); });
}

}  // namespace orvanta::test
