#include "shell/paint_policy.hpp"

#include <algorithm>
#include <array>
#include <system_error>

namespace orvanta::shell {

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

// Mesa takes these as true and every other value (its "0", "false", "n",
// "no", the empty text, anything unknown) as false.
bool forces_software_gl(std::optional<std::string_view> value)
{
    if (!value) return false;
    constexpr std::array<std::string_view, 3> TRUE_WORDS = {"true", "yes", "y"};
    return *value == "1" ||
           std::ranges::any_of(TRUE_WORDS, [&](std::string_view word) { return equal_ignoring_case(*value, word); });
}

bool has_render_node(std::filesystem::path const& device_dir)
{
    std::error_code error;
    // A folder that is missing or cannot be read offers no GPU either.
    for (std::filesystem::directory_iterator entry(device_dir, error), end; !error && entry != end;
         entry.increment(error))
        if (entry->path().filename().string().starts_with("renderD")) return true;
    return false;
}

}  // namespace

PaintPolicy paint_policy(std::filesystem::path const& device_dir, std::optional<std::string_view> libgl_always_software)
{
    if (forces_software_gl(libgl_always_software) || !has_render_node(device_dir)) return PaintPolicy::Never;
    return PaintPolicy::Default;
}

}  // namespace orvanta::shell
