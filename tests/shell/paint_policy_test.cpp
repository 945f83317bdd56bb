#include "shell/paint_policy.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.hpp"

namespace orvanta::shell {
namespace {

TEST(PaintPolicy, NeverWithoutARenderNodeOrWithSoftwareGlForced)
{
    test::TempDir temp;
    auto const gpu = temp.path() / "gpu";
    auto const card_only = temp.path() / "card-only";
    auto const missing = temp.path() / "missing";
    std::filesystem::create_directories(gpu);
    std::filesystem::create_directories(card_only);
    std::ofstream(gpu / "card0").put('\n');
    std::ofstream(gpu / "renderD128").put('\n');
    // A primary node alone is a display, not a GPU the web process may render on.
    std::ofstream(card_only / "card0").put('\n');

    struct Case {
        std::filesystem::path device_dir;
        std::optional<std::string_view> variable;
        PaintPolicy expected;
    };
    for (auto const& [device_dir, variable, expected] : std::initializer_list<Case>{
             {gpu, std::nullopt, PaintPolicy::Default},
             {gpu, "", PaintPolicy::Default},
             {gpu, "0", PaintPolicy::Default},
             {gpu, "false", PaintPolicy::Default},
             {gpu, "no", PaintPolicy::Default},
             {gpu, "2", PaintPolicy::Default},
             {gpu, " 1", PaintPolicy::Default},
             {gpu, "1", PaintPolicy::Never},
             {gpu, "true", PaintPolicy::Never},
             {gpu, "TRUE", PaintPolicy::Never},
             {gpu, "Yes", PaintPolicy::Never},
             {gpu, "y", PaintPolicy::Never},
             {card_only, std::nullopt, PaintPolicy::Never},
             {card_only, "0", PaintPolicy::Never},
             {missing, std::nullopt, PaintPolicy::Never},
             {missing, "1", PaintPolicy::Never},
         })
        EXPECT_EQ(paint_policy(device_dir, variable), expected)
            << device_dir.filename() << " LIBGL_ALWAYS_SOFTWARE=" << (variable ? *variable : "(unset)");
}

}  // namespace
}  // namespace orvanta::shell
