// Compiled into every library that must stay free of the toolkit (the core
// and the shell's headless logic): the build fails when one of them can
// reach GTK, GLib or WebKit headers.
#if __has_include(<glib.h>) || __has_include(<gtk/gtk.h>) || __has_include(<webkit2/webkit2.h>) || \
    __has_include(<webkit/webkit.h>) || __has_include(<gdk/gdk.h>)
#error "this library must not see GTK, GLib or WebKit"
#endif
