// Command bodies behind the one adapter: any payload the page could send, to
// any command that keeps to the database, is answered once, with a value or
// a rejection, and the answer is JSON. Commands that reach the network or
// write files outside the data directory are left out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "commands/dispatch.hpp"
#include "database/query_indexes.hpp"
#include "database/schema.hpp"
#include "ipc/json.hpp"
#include "state.hpp"
#include "support/temp_dir.hpp"

namespace {

constexpr std::string_view LEFT_OUT[] = {
    "export_csv", "backup_database", "restore_database", "delete_backup", "set_backup_dir", "seed_demo_data",
};

struct App {
    orvanta::test::TempDir dir;
    std::unique_ptr<orvanta::AppState> state;
    orvanta::commands::Context context;
    std::vector<orvanta::commands::Command const*> commands;

    App()
    {
        auto connection = orvanta::db::open(dir.path() / "app.db");
        if (!connection || !orvanta::schema::run_migrations(**connection) ||
            !orvanta::schema::ensure_query_indexes(**connection))
            std::abort();
        std::array<uint8_t, 32> key{};
        key.fill(7);
        state = std::make_unique<orvanta::AppState>(orvanta::CredentialVault::from_key(key), std::move(*connection),
                                                    dir.path());
        context = orvanta::commands::Context{state.get(), orvanta::commands::AppHandle{dir.path()}, {}};
        for (auto const& command : orvanta::commands::command_table()) {
            bool left_out = command.mode == orvanta::commands::Mode::Async;
            for (auto name : LEFT_OUT) left_out = left_out || command.name == name;
            if (!left_out) commands.push_back(&command);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static App app;
    if (size == 0) return 0;
    auto const& command = *app.commands[data[0] % app.commands.size()];
    auto payload = orvanta::ipc::parse_payload(std::string_view(reinterpret_cast<char const*>(data + 1), size - 1));
    if (!payload) return 0;  // the shell answers a payload it cannot read itself
    auto const answer = command.run(app.context, orvanta::commands::Payload(std::move(*payload)));
    // Throws, and so stops the run, when the answer is no JSON.
    auto const value = answer.json();
    if (!answer.ok && !value.is_object() && !value.is_string()) std::abort();
    return 0;
}
