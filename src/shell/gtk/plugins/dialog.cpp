// dialog: native open, save and message dialogs, and the page's alert and
// confirm turned into message dialogs (confirm asks with OK and Cancel).

#include <gtk/gtk.h>

#include "shell/gtk/app.hpp"
#include "shell/gtk/plugins/plugins.hpp"

namespace orvanta::shell {
namespace {

// A filter in the chooser's filter menu under `name`. Each extension is written without the
// leading dot, so "png" becomes the pattern "*.png" in add_filters.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};
// Arguments of "open". `directory` switches the chooser to folder selection, and `multiple` makes
// the answer an array instead of one path.
struct OpenArgs {
    std::optional<std::string> title;
    std::optional<std::string> default_path;
    bool directory = false;
    bool multiple = false;
    std::vector<FileFilter> filters;
};
// Arguments of "save". `default_path` may name a file; save_dialog splits it into a folder and a
// name.
struct SaveArgs {
    std::optional<std::string> title;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
};
// Arguments of "message". `kind` picks the icon, `buttons` picks one or two buttons, and the two
// labels replace the default button texts.
struct MessageArgs {
    std::string message;
    std::optional<std::string> title;
    std::optional<std::string> kind;
    std::optional<std::string> buttons;
    std::optional<std::string> ok_label;
    std::optional<std::string> cancel_label;
};

}  // namespace
}  // namespace orvanta::shell

// The page sends camelCase keys such as "defaultPath", "okLabel" and "cancelLabel"; these records
// map them onto the snake_case members.
ORVANTA_RECORD(orvanta::shell::FileFilter, orvanta::ipc::field("name", &orvanta::shell::FileFilter::name),
               orvanta::ipc::field("extensions", &orvanta::shell::FileFilter::extensions));
ORVANTA_RECORD(orvanta::shell::OpenArgs, orvanta::ipc::field("title", &orvanta::shell::OpenArgs::title),
               orvanta::ipc::field("defaultPath", &orvanta::shell::OpenArgs::default_path),
               orvanta::ipc::defaulted("directory", &orvanta::shell::OpenArgs::directory),
               orvanta::ipc::defaulted("multiple", &orvanta::shell::OpenArgs::multiple),
               orvanta::ipc::defaulted("filters", &orvanta::shell::OpenArgs::filters));
ORVANTA_RECORD(orvanta::shell::SaveArgs, orvanta::ipc::field("title", &orvanta::shell::SaveArgs::title),
               orvanta::ipc::field("defaultPath", &orvanta::shell::SaveArgs::default_path),
               orvanta::ipc::defaulted("filters", &orvanta::shell::SaveArgs::filters));
ORVANTA_RECORD(orvanta::shell::MessageArgs, orvanta::ipc::field("message", &orvanta::shell::MessageArgs::message),
               orvanta::ipc::field("title", &orvanta::shell::MessageArgs::title),
               orvanta::ipc::field("kind", &orvanta::shell::MessageArgs::kind),
               orvanta::ipc::field("buttons", &orvanta::shell::MessageArgs::buttons),
               orvanta::ipc::field("okLabel", &orvanta::shell::MessageArgs::ok_label),
               orvanta::ipc::field("cancelLabel", &orvanta::shell::MessageArgs::cancel_label));

namespace orvanta::shell {
namespace {

// The key under which a dialog's pending reply is stored as GObject data.
constexpr char const* REPLY_KEY = "orvanta-reply";

// Replaces the page's alert and confirm with calls to "message". Alert gets a single OK button.
// Confirm asks with OK and Cancel, so its answer is the boolean from on_message_response. Nothing
// is replaced when the core bridge is absent, and String() turns any argument into text.
constexpr char const* DIALOG_SCRIPT = R"js((function () {
  'use strict';
  if (!window.__ORVANTA__) return;
  const invoke = window.__ORVANTA__.invoke;
  window.alert = function (message) {
    return invoke('plugin:dialog|message', { message: String(message) });
  };
  window.confirm = function (message) {
    return invoke('plugin:dialog|message', { message: String(message), buttons: 'OkCancel' });
  };
})();)js";

// Keeps the reply with the dialog until its response.
void attach_reply(GtkWidget* dialog, Reply reply)
{
    // The reply lives on the heap as object data. GLib runs the deleter when the dialog is
    // finalized, so a dialog that goes away without a response still frees it.
    g_object_set_data_full(G_OBJECT(dialog), REPLY_KEY, new Reply(std::move(reply)),
                           [](gpointer data) { delete static_cast<Reply*>(data); });
}

// Precondition: the dialog went through show, which attached the reply. Otherwise the null data
// pointer would be dereferenced.
Reply& reply_of(GtkDialog* dialog) { return *static_cast<Reply*>(g_object_get_data(G_OBJECT(dialog), REPLY_KEY)); }

void add_filters(GtkFileChooser* chooser, std::vector<FileFilter> const& filters)
{
    for (auto const& filter : filters) {
        // gtk_file_chooser_add_filter sinks the new filter's floating reference, so the chooser
        // holds the filter from then on.
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (auto const& extension : filter.extensions)
            gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
}

// Dialogs are made transient for the window named "main". When there is no such window they open
// without a parent.
GtkWindow* parent_of(App& app)
{
    auto* window = app.get_window("main");
    return window ? window->gtk_window() : nullptr;
}

void on_file_response(GtkDialog* dialog, gint response, gpointer multiple)
{
    // The result stays null for Cancel, for closing the window and for any response other than
    // ACCEPT, so the page can tell "nothing chosen" apart from a path.
    ipc::Json result = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        // `multiple` is the flag packed by GINT_TO_POINTER and is non-null only when the open
        // dialog allowed several files. Save dialogs pass null and take the single-file branch.
        // Picking /a and /b gives ["/a", "/b"].
        if (multiple) {
            result = ipc::Json::array();
            GTextList files(gtk_file_chooser_get_filenames(chooser));
            for (GSList* item = files.get(); item; item = item->next)
                result.push_back(static_cast<char const*>(item->data));
        } else if (GText file{gtk_file_chooser_get_filename(chooser)}) {
            result = file.get();
        }
    }
    // The reply is moved out before the widget is destroyed, because destruction can drop the
    // object data and delete the stored Reply. The deleter then frees only the moved-from shell.
    Reply reply = std::move(reply_of(dialog));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    reply(resolved(std::move(result)));
}

void on_message_response(GtkDialog* dialog, gint response, gpointer)
{
    // Only OK and YES count as acceptance. Cancel, No and closing the window (a delete-event
    // response) all give false.
    bool accepted = response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES;
    Reply reply = std::move(reply_of(dialog));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    reply(resolved(accepted));
}

void show(GtkWidget* dialog, Reply reply, GCallback on_response, gpointer data)
{
    // The reply is attached before the handler is connected and the dialog shown, so every
    // response finds it.
    attach_reply(dialog, std::move(reply));
    // Message dialogs are already created modal; file choosers become modal only here.
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    g_signal_connect(dialog, "response", on_response, data);
    gtk_widget_show(dialog);
}

void open_dialog(App& app, OpenArgs a, Reply reply)
{
    auto action = a.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    // The button labels are fixed Chinese texts for Cancel and Open. The title is null when the
    // page gave none, which leaves GTK's default.
    GtkWidget* dialog = gtk_file_chooser_dialog_new(a.title ? a.title->c_str() : nullptr, parent_of(app), action,
                                                    "取消", GTK_RESPONSE_CANCEL, "打开", GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, a.multiple);
    // default_path is taken as the folder to start in, not as a file to preselect.
    if (a.default_path) gtk_file_chooser_set_current_folder(chooser, a.default_path->c_str());
    add_filters(chooser, a.filters);
    show(dialog, std::move(reply), G_CALLBACK(on_file_response), GINT_TO_POINTER(a.multiple));
}

void save_dialog(App& app, SaveArgs a, Reply reply)
{
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(a.title ? a.title->c_str() : nullptr, parent_of(app), GTK_FILE_CHOOSER_ACTION_SAVE,
                                    "取消", GTK_RESPONSE_CANCEL, "保存", GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    // GTK asks for confirmation before the page is given a path that already exists.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (a.default_path) {
        // "/home/u/notes.txt" starts in "/home/u" with "notes.txt" filled in. A bare "notes.txt"
        // has no parent, so only the name is set.
        std::filesystem::path path(*a.default_path);
        if (path.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
        gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    }
    add_filters(chooser, a.filters);
    show(dialog, std::move(reply), G_CALLBACK(on_file_response), nullptr);
}

void message_dialog(App& app, MessageArgs a, Reply reply)
{
    auto kind = a.kind.value_or("info");
    // Only "error" and "warning" change the icon. "info", a missing kind or any other string falls
    // back to the information type.
    auto type = kind == "error" ? GTK_MESSAGE_ERROR : kind == "warning" ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO;
    GtkWidget* dialog =
        gtk_message_dialog_new(parent_of(app), GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", a.message.c_str());
    // Without a title, the product name from the configuration is used.
    gtk_window_set_title(GTK_WINDOW(dialog), a.title.value_or(app.config().product_name).c_str());
    auto buttons = a.buttons.value_or("Ok");
    // Any value other than "OkCancel" or "YesNo", including a missing one, gives a single OK
    // button.
    if (buttons == "OkCancel" || buttons == "YesNo") {
        bool yes_no = buttons == "YesNo";
        // Cancel is added first, so the buttons come in cancel-then-accept order. YesNo answers
        // with the YES and NO responses, OkCancel with OK and CANCEL; on_message_response treats
        // both accepting responses the same.
        gtk_dialog_add_button(GTK_DIALOG(dialog), a.cancel_label.value_or(yes_no ? "否" : "取消").c_str(),
                              yes_no ? GTK_RESPONSE_NO : GTK_RESPONSE_CANCEL);
        gtk_dialog_add_button(GTK_DIALOG(dialog), a.ok_label.value_or(yes_no ? "是" : "确定").c_str(),
                              yes_no ? GTK_RESPONSE_YES : GTK_RESPONSE_OK);
    } else {
        gtk_dialog_add_button(GTK_DIALOG(dialog), a.ok_label.value_or("确定").c_str(), GTK_RESPONSE_OK);
    }
    show(dialog, std::move(reply), G_CALLBACK(on_message_response), nullptr);
}

}  // namespace

void show_warning(App& app, std::string const& title, std::string const& message)
{
    // Built like a page's message request: a warning icon and one OK button.
    MessageArgs args;
    args.message = message;
    args.title = title;
    args.kind = "warning";
    // The answer is dropped, so the caller is not told when the warning is closed.
    message_dialog(app, std::move(args), [](commands::Answer) {});
}

namespace {

class DialogPlugin final : public Plugin {
public:
    // Every row body takes App& first, so each dialog can find its parent window and the product
    // name.
    DialogPlugin()
        : Plugin("dialog", {row("open", open_dialog), row("save", save_dialog), row("message", message_dialog)})
    {
    }
    // Injected after the core bridge, which is why DIALOG_SCRIPT can find window.__ORVANTA__.
    std::string_view page_script() const override { return DIALOG_SCRIPT; }
};

}  // namespace

std::unique_ptr<Plugin> dialog_plugin() { return std::make_unique<DialogPlugin>(); }

}  // namespace orvanta::shell
