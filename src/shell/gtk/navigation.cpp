// Navigation of App's web view: it stays on the application's own pages,
// addresses the user follows elsewhere open in the desktop's browser, and a
// crashed web process gets the page loaded again, which then says so.
#include "logging.hpp"
#include "shell/gtk/app.hpp"
#include "shell/gtk/scheme.hpp"

namespace orvanta::shell {

namespace {

// Hands an http(s) address the user clicked to the desktop's launcher.
void open_externally(char const* uri)
{
    auto scheme = uri ? std::string_view(uri) : std::string_view();
    if (!scheme.starts_with("http://") && !scheme.starts_with("https://")) return;
    g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, nullptr, nullptr);
}

bool is_blank(char const* uri)
{
    return uri && (std::string_view(uri) == "about:blank" || std::string_view(uri) == "about:srcdoc");
}

}  // namespace

void App::watch_navigation()
{
    m_signals.push_back(connect_signal(m_view, "decide-policy", on_decide_policy, this));
    m_signals.push_back(connect_signal(m_view, "create", on_create, this));
    m_signals.push_back(connect_signal(m_view, "load-changed", on_load_changed, this));
    m_signals.push_back(connect_signal(m_view, "web-process-terminated", on_web_process_terminated, this));
}

void App::on_load_changed(WebKitWebView*, WebKitLoadEvent event, App* self)
{
    // A new page load (a reload too) ends the page that asked for the answers
    // still on their way: their pieces are dropped, their rows no longer read.
    if (event == WEBKIT_LOAD_STARTED) self->abandon_deliveries();
}

gboolean App::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, App* self)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        (is_trusted_url(self->m_config, uri) || is_blank(uri))) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    if (webkit_navigation_action_is_user_gesture(action)) open_externally(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* App::on_create(WebKitWebView*, WebKitNavigationAction* action, App*)
{
    if (webkit_navigation_action_is_user_gesture(action))
        open_externally(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    return nullptr;  // the program has one window
}

gboolean App::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, App* self)
{
    self->abandon_deliveries();
    log::target(log::TARGET_LIB)
        .error("web process terminated (reason {}); reloading the page", static_cast<int>(reason));
    // Whatever the seller typed is gone with the process, and the last
    // request may have been carried out without its answer reaching the
    // page: the new page tells the seller so, when a page had been shown.
    self->m_reload_notice.process_ended();
    // Loaded by its address, not reloaded: a process that ended before the
    // first load was committed leaves nothing to reload, and the window
    // would stay blank.
    char const* uri = webkit_web_view_get_uri(view);
    webkit_web_view_load_uri(view, is_trusted_url(self->m_config, uri) ? uri : page_url(self->m_config).c_str());
    return FALSE;
}

}  // namespace orvanta::shell
