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

// `with` asks for a chosen program; open_url refuses any request that sets it.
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

// Catches only plain primary-button clicks (no Meta or Alt) on links that would open a new window,
// meaning target "_blank" or Ctrl/Shift held. composedPath also finds anchors inside shadow roots.
// Other schemes and unparsable hrefs fall through to the webview's own handling, because the
// default action is prevented only once the link will go to open_url.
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
    // The reply is moved to the heap so it outlives this call. The completion callback takes it
    // back into a unique_ptr, so it is freed on success and on failure alike.
    auto* held = new Reply(std::move(reply));
    g_app_info_launch_default_for_uri_async(
        uri.c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
            GError* raw = nullptr;
            // GIO sets `raw` only on failure; wrapping it releases the error after its text is
            // read.
            if (g_app_info_launch_default_for_uri_finish(result, &raw)) return (*reply)(resolved());
            GErrorPtr error(raw);
            (*reply)(rejected(fmt::format("Failed to open: {}", error_text(error.get()))));
        },
        held);
}

void open_url(OpenUrlArgs a, Reply reply)
{
    if (a.with) return reply(rejected("opening with a chosen program is not supported"));
    // The policy decides, and it also supplies the refusal text.
    if (!opener_url_allowed(a.url)) return reply(rejected(opener_refusal(a.url)));
    launch(a.url, std::move(reply));
}

void reveal_item_in_dir(RevealArgs a, Reply reply)
{
    // Only the first path is used; any further paths are ignored.
    if (a.paths.empty()) return reply(rejected("no path to reveal"));
    std::filesystem::path path(a.paths.front());
    std::error_code error;
    // The error_code overload keeps exists from throwing, so an unreadable path counts as missing
    // and is refused.
    if (!path.is_absolute() || !std::filesystem::exists(path, error))
        return reply(rejected(fmt::format("cannot reveal {}: not an existing absolute path", path.string())));
    GText uri(g_filename_to_uri(path.parent_path().c_str(), nullptr, nullptr));
    if (!uri) return reply(rejected("cannot reveal the path"));
    launch(uri.get(), std::move(reply));
}

class OpenerPlugin final : public Plugin {
public:
    OpenerPlugin() : Plugin("opener", {row("open_url", open_url), row("reveal_item_in_dir", reveal_item_in_dir)}) {}
    std::string_view page_script() const override { return LINK_SCRIPT; }
};

}  // namespace

std::unique_ptr<Plugin> opener_plugin() { return std::make_unique<OpenerPlugin>(); }

}  // namespace orvanta::shell
