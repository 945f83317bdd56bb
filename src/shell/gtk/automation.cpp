// WebDriver automation of App (ORVANTA_AUTOMATION=1): the driver's session
// is given the program's name and drives the one web view of the window.
#include "shell/gtk/app.hpp"

namespace orvanta::shell {

namespace {
using ApplicationInfoPtr = GOwned<WebKitApplicationInfo, webkit_application_info_unref>;
}  // namespace

void App::enable_automation()
{
    webkit_web_context_set_automation_allowed(m_context.get(), TRUE);
    m_signals.push_back(connect_signal(m_context.get(), "automation-started", on_automation_started, this));
}

void App::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, App* self)
{
    ApplicationInfoPtr info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), self->m_config.product_name.c_str());
    webkit_automation_session_set_application_info(session, info.get());
    // The session lives as long as the context keeps it; the handler needs no disconnection of its own.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), self);
}

WebKitWebView* App::on_automation_create_web_view(WebKitAutomationSession*, App* self) { return self->m_view; }

}  // namespace orvanta::shell
