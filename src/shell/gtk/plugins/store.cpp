// store: named JSON key-value files under the application data directory.

#include <optional>

#include "shell/gtk/app.hpp"
#include "shell/gtk/plugins/plugins.hpp"
#include "shell/store_registry.hpp"

namespace orvanta::shell {
namespace {

struct LoadArgs {
    std::string path;
    std::optional<ipc::Json> options;
};
struct PathOnlyArgs {
    std::string path;
};
struct RidArgs {
    int64_t rid = 0;
};
struct KeyArgs {
    int64_t rid = 0;
    std::string key;
};
struct SetArgs {
    int64_t rid = 0;
    std::string key;
    ipc::Json value;
};

}  // namespace
}  // namespace orvanta::shell

ORVANTA_RECORD(orvanta::shell::LoadArgs, orvanta::ipc::field("path", &orvanta::shell::LoadArgs::path),
               orvanta::ipc::field("options", &orvanta::shell::LoadArgs::options));
ORVANTA_RECORD(orvanta::shell::PathOnlyArgs, orvanta::ipc::field("path", &orvanta::shell::PathOnlyArgs::path));
ORVANTA_RECORD(orvanta::shell::RidArgs, orvanta::ipc::field("rid", &orvanta::shell::RidArgs::rid));
ORVANTA_RECORD(orvanta::shell::KeyArgs, orvanta::ipc::field("rid", &orvanta::shell::KeyArgs::rid),
               orvanta::ipc::field("key", &orvanta::shell::KeyArgs::key));
ORVANTA_RECORD(orvanta::shell::SetArgs, orvanta::ipc::field("rid", &orvanta::shell::SetArgs::rid),
               orvanta::ipc::field("key", &orvanta::shell::SetArgs::key),
               orvanta::ipc::defaulted("value", &orvanta::shell::SetArgs::value));

namespace orvanta::shell {
namespace {

template <typename T>
commands::Answer answer_of(std::expected<T, std::string> result)
{
    if (!result) return rejected(result.error());
    if constexpr (std::is_void_v<T>) return resolved();
    else return resolved(ipc::Json(std::move(*result)));
}

class StorePlugin final : public Plugin {
public:
    std::string_view name() const override { return "store"; }

    Result<void> init(App& app) override
    {
        if (app.data_dir()) m_registry.emplace(*app.data_dir());
        return {};
    }

    bool handle(App&, std::string_view command, ipc::Json const& args, Reply reply) override
    {
        if (!m_registry) return reply(rejected("store: the data directory is not available")), true;
        auto& stores = *m_registry;
        auto fail_args = [&](std::string const& error) { reply(rejected(error)); };
        if (command == "load") {
            auto a = plugin_args<LoadArgs>(args, name(), command);
            if (!a) return fail_args(a.error()), true;
            ipc::Json defaults = ipc::Json::object();
            if (a->options && a->options->is_object() && a->options->contains("defaults")) defaults = (*a->options)["defaults"];
            reply(answer_of(stores.load(a->path, defaults)));
        } else if (command == "get_store") {
            auto a = plugin_args<PathOnlyArgs>(args, name(), command);
            if (!a) return fail_args(a.error()), true;
            auto rid = stores.find(a->path);
            reply(resolved(rid ? ipc::Json(*rid) : ipc::Json(nullptr)));
        } else if (command == "get" || command == "has" || command == "delete") {
            auto a = plugin_args<KeyArgs>(args, name(), command);
            if (!a) return fail_args(a.error()), true;
            if (command == "get") {
                auto value = stores.get(a->rid, a->key);
                auto exists = stores.has(a->rid, a->key);
                if (!value) return reply(rejected(value.error())), true;
                // [value, exists], so a stored null and a missing key stay apart.
                reply(resolved(ipc::Json::array({*value, exists.value_or(false)})));
            } else if (command == "has") {
                reply(answer_of(stores.has(a->rid, a->key)));
            } else {
                reply(answer_of(stores.remove(a->rid, a->key)));
            }
        } else if (command == "set") {
            auto a = plugin_args<SetArgs>(args, name(), command);
            if (!a) return fail_args(a.error()), true;
            reply(answer_of(stores.set(a->rid, a->key, std::move(a->value))));
        } else if (command == "clear" || command == "reset" || command == "keys" || command == "values" ||
                   command == "entries" || command == "length" || command == "reload" || command == "save") {
            auto a = plugin_args<RidArgs>(args, name(), command);
            if (!a) return fail_args(a.error()), true;
            if (command == "clear") reply(answer_of(stores.clear(a->rid)));
            else if (command == "reset") reply(answer_of(stores.reset(a->rid)));
            else if (command == "keys") reply(answer_of(stores.keys(a->rid)));
            else if (command == "values") reply(answer_of(stores.values(a->rid)));
            else if (command == "entries") reply(answer_of(stores.entries(a->rid)));
            else if (command == "length") reply(answer_of(stores.length(a->rid)));
            else if (command == "reload") reply(answer_of(stores.reload(a->rid)));
            else reply(answer_of(stores.save(a->rid)));
        } else {
            return false;
        }
        return true;
    }

private:
    std::optional<StoreRegistry> m_registry;
};

}  // namespace

std::unique_ptr<Plugin> store_plugin() { return std::make_unique<StorePlugin>(); }

}  // namespace orvanta::shell
