// opener: hands http, https, mailto and tel addresses to the desktop's
// launcher, reveals files in their folder, and intercepts link clicks that
// would open a new window.

#include <gio/gio.h>

#include <filesystem>

#include "shell/gtk/app.hpp"
#include "shell/gtk/plugins/plugins.hpp"
#include "shell/opener_policy.hpp"

namespace orvanta::shell {
namespace {

struct OpenUrlArgs {
    std::string url;
    std::optional<std::string> with;
};
struct RevealArgs {
    std::vector<std::string> paths;
};

}  // namespace
}  // namespace orvanta::shell

ORVANTA_RECORD(orvanta::shell::OpenUrlArgs, orvanta::ipc::field("url", &orvanta::shell::OpenUrlArgs::url),
               orvanta::ipc::field("with", &orvanta::shell::OpenUrlArgs::with));
ORVANTA_RECORD(orvanta::shell::RevealArgs, orvanta::ipc::field("paths", &orvanta::shell::RevealArgs::paths));

namespace orvanta::shell {
namespace {

constexpr char const* LINK_SCRIPT = R"js((function () {
  'use strict';
  if (!window.__ORVANTA__) return;
  const SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find(function (node) { return node instanceof HTMLAnchorElement; });
    if (!anchor || !anchor.href) return;
    if (!(anchor.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let url;
    try { url = new URL(anchor.href); } catch (error) { return; }
    if (!SCHEMES.includes(url.protocol)) return;
    event.preventDefault();
    window.__ORVANTA__.invoke('plugin:opener|open_url', { url: url.href }).catch(function (error) { console.error(error); });
  });
})();)js";

void launch(std::string const& uri, Reply reply)
{
    auto* held = new Reply(std::move(reply));
    g_app_info_launch_default_for_uri_async(
        uri.c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
            GError* raw = nullptr;
            if (g_app_info_launch_default_for_uri_finish(result, &raw)) return (*reply)(resolved());
            GErrorPtr error(raw);
            (*reply)(rejected(fmt::format("Failed to open: {}", error_text(error.get()))));
        },
        held);
}

class OpenerPlugin final : public Plugin {
public:
    std::string_view name() const override { return "opener"; }
    std::string_view page_script() const override { return LINK_SCRIPT; }

    bool handle(App&, std::string_view command, ipc::Json const& args, Reply reply) override
    {
        if (command == "open_url") {
            auto decoded = plugin_args<OpenUrlArgs>(args, name(), command);
            if (!decoded) return reply(rejected(decoded.error())), true;
            if (decoded->with) return reply(rejected("opening with a chosen program is not supported")), true;
            if (!opener_url_allowed(decoded->url)) return reply(rejected(opener_refusal(decoded->url))), true;
            launch(decoded->url, std::move(reply));
            return true;
        }
        if (command == "reveal_item_in_dir") {
            auto decoded = plugin_args<RevealArgs>(args, name(), command);
            if (!decoded) return reply(rejected(decoded.error())), true;
            if (decoded->paths.empty()) return reply(rejected("no path to reveal")), true;
            std::filesystem::path path(decoded->paths.front());
            std::error_code error;
            if (!path.is_absolute() || !std::filesystem::exists(path, error))
                return reply(rejected(fmt::format("cannot reveal {}: not an existing absolute path", path.string()))), true;
            GText uri(g_filename_to_uri(path.parent_path().c_str(), nullptr, nullptr));
            if (!uri) return reply(rejected("cannot reveal the path")), true;
            launch(uri.get(), std::move(reply));
            return true;
        }
        return false;
    }
};

}  // namespace

std::unique_ptr<Plugin> opener_plugin() { return std::make_unique<OpenerPlugin>(); }

}  // namespace orvanta::shell
