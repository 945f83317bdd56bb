// The desktop program's entry: answers --help and --version before anything
// else starts (no display, window or environment needed), refuses options it
// does not know, and otherwise hands over to run().
#include <cstdio>
#include <string_view>

#include <fmt/core.h>

#include "setup.hpp"
#include "startup.hpp"

namespace {

constexpr int EXIT_USAGE = 2;

constexpr char const* HELP = R"(用法: orvanta [--help] [--version]

Orvanta {}：亚马逊跨境多店运营驾驶舱（桌面程序）。

选项:
  --help     显示本帮助并退出
  --version  显示版本并退出

数据、日志与备份位于 $XDG_DATA_HOME/com.halvorn.orvanta（默认 ~/.local/share/com.halvorn.orvanta）。
同一数据目录只运行一个 Orvanta：再次启动会把已在运行的窗口带到前台。
)";

}  // namespace

int main(int argc, char** argv)
{
    // Before anything is read: no secret of this process may ever land in a core file.
    orvanta::keep_out_of_core_dumps();
    for (int i = 1; i < argc; ++i) {
        std::string_view argument(argv[i]);
        if (argument == "--") break;
        if (argument == "--help") {
            fmt::print(HELP, ORVANTA_VERSION);
            return 0;
        }
        if (argument == "--version") {
            fmt::print("orvanta {}\n", ORVANTA_VERSION);
            return 0;
        }
        if (argument.starts_with("-")) {
            fmt::print(stderr, "orvanta: 未知选项 '{}'（用 --help 查看用法）\n", argument);
            return EXIT_USAGE;
        }
    }
    orvanta::run();
}
