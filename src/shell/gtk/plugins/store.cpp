// store: named JSON key-value files under the application data directory.

#include <optional>

#include "shell/gtk/app.hpp"
#include "shell/gtk/plugins/plugins.hpp"
#include "shell/key_value_files.hpp"

namespace orvanta::shell {
namespace {

// `options` is arbitrary JSON; only its "defaults" member is read.
struct LoadArgs {
    std::string path;
    std::optional<ipc::Json> options;
};
struct PathOnlyArgs {
    std::string path;
};
// `rid` is the handle returned by load or get_store.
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

class StorePlugin final : public Plugin {
public:
    // The plugin starts with no rows. serve fills the table inside the constructor body, where the
    // lambdas can capture `this`.
    StorePlugin() : Plugin("store")
    {
        serve({
            row("load",
                [this](LoadArgs a) {
                    // Defaults apply only when options is an object holding "defaults"; otherwise
                    // an empty object is passed. For example, {"defaults": {"theme": "dark"}}
                    // passes {"theme": "dark"}.
                    ipc::Json defaults = ipc::Json::object();
                    if (a.options && a.options->is_object() && a.options->contains("defaults"))
                        defaults = (*a.options)["defaults"];
                    return stores().load(a.path, defaults);
                }),
            row("get_store",
                [this](PathOnlyArgs a) {
                    // Answers with the handle of an already loaded store for `path`, or null when
                    // it has not been loaded.
                    auto rid = stores().find(a.path);
                    return rid ? ipc::Json(*rid) : ipc::Json(nullptr);
                }),
            row("get",
                [this](KeyArgs a) {
                    auto value = stores().get(a.rid, a.key);
                    // `has` runs even when `get` failed. Its own failure counts as false instead
                    // of rejecting the call.
                    auto exists = stores().has(a.rid, a.key);
                    if (!value) return rejected(value.error());
                    // [value, exists], so a stored null and a missing key stay apart.
                    return resolved(ipc::Json::array({*value, exists.value_or(false)}));
                }),
            row("has", [this](KeyArgs a) { return stores().has(a.rid, a.key); }),
            row("delete", [this](KeyArgs a) { return stores().remove(a.rid, a.key); }),
            row("set", [this](SetArgs a) { return stores().set(a.rid, a.key, std::move(a.value)); }),
            row("clear", [this](RidArgs a) { return stores().clear(a.rid); }),
            row("reset", [this](RidArgs a) { return stores().reset(a.rid); }),
            row("keys", [this](RidArgs a) { return stores().keys(a.rid); }),
            row("values", [this](RidArgs a) { return stores().values(a.rid); }),
            row("entries", [this](RidArgs a) { return stores().entries(a.rid); }),
            row("length", [this](RidArgs a) { return stores().length(a.rid); }),
            row("reload", [this](RidArgs a) { return stores().reload(a.rid); }),
            row("save", [this](RidArgs a) { return stores().save(a.rid); }),
        });
    }

    // The registry is created only when the app reports a data directory. Without one, init still
    // succeeds and every command is refused later through unavailable.
    Result<void> init(App& app) override
    {
        if (app.data_dir()) m_registry.emplace(*app.data_dir());
        return {};
    }

protected:
    std::optional<std::string> unavailable(App&) const override
    {
        // Nothing but init emplaces the registry, so a plugin that started without a data
        // directory keeps refusing for its whole life.
        if (m_registry) return std::nullopt;
        return "store: the data directory is not available";
    }

private:
    // Every command is refused while there is no registry, so the bodies always find it.
    KeyValueFiles& stores() { return *m_registry; }

    // Empty until init, then emplaced once with the data directory.
    std::optional<KeyValueFiles> m_registry;
};

}  // namespace

std::unique_ptr<Plugin> store_plugin() { return std::make_unique<StorePlugin>(); }

}  // namespace orvanta::shell
