/* The baseline of the start-up benchmark: a bare WebKitGTK window that
   serves one empty page from a custom scheme and says so on standard output
   when that page's first script has reached the native side; then it exits. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdio.h>

static const char PAGE[] =
    "<!doctype html><html><body><script>window.webkit.messageHandlers.bench.postMessage('ready');</script></body></html>";

static void serve(WebKitURISchemeRequest* request, gpointer data)
{
    (void)data;
    GInputStream* stream = g_memory_input_stream_new_from_data(PAGE, sizeof PAGE - 1, NULL);
    webkit_uri_scheme_request_finish(request, stream, sizeof PAGE - 1, "text/html");
    g_object_unref(stream);
}

static void on_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data)
{
    (void)manager;
    (void)result;
    (void)data;
    puts("bare-bench: page ready");
    fflush(stdout);
    gtk_main_quit();
}

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "bench", serve, NULL, NULL);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, "bench");
    g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_message), NULL);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1330, 830);
    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, NULL));
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/index.html");
    gtk_main();
    return 0;
}
