// The served command table, built once from the rows.

#include "commands/command_table.hpp"

#include <vector>

#include "commands/dispatch.hpp"

namespace orvanta::commands {

namespace {

// This is a compile-time pairwise scan. With 108 names that is 5778 comparisons, and only the
// compiler does them.
constexpr bool names_are_unique()
{
    for (size_t i = 0; i < NAMES.size(); ++i)
        for (size_t j = i + 1; j < NAMES.size(); ++j)
            if (NAMES[i] == NAMES[j]) return false;
    return true;
}
static_assert(names_are_unique(), "a command is defined twice");
// Adding or dropping a row in ROWS fails the build until this count is changed to match.
static_assert(NAMES.size() == 108);

std::vector<Command> build_table()
{
    std::vector<Command> table;
    table.reserve(NAMES.size());
    // Rows are converted in ROWS order, so the table order matches NAMES.
    each_row([&](auto const& row) { table.push_back(row.command()); });
    return table;
}

}  // namespace

std::span<Command const> command_table()
{
    // The table is built once, on first call, and lives for the process, so the returned span
    // stays valid.
    static std::vector<Command> const table = build_table();
    return table;
}

std::span<std::string_view const> command_names() { return NAMES; }

}  // namespace orvanta::commands
