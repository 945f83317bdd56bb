#pragma once
// Owning handles for GObjects, GLib strings, GErrors and reference-counted
// GLib and WebKit values, and a signal connection that disconnects itself
// when its owner dies.

#include <glib-object.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace orvanta::shell {

// One strong reference to a GObject.
template <typename T>
class GRef {
public:
    GRef() = default;
    // Takes over a reference the caller already owns (a "transfer full" return).
    static GRef adopt(T* object) { return GRef(object); }
    // Adds a reference of its own.
    static GRef retain(T* object) { return GRef(object ? static_cast<T*>(g_object_ref(object)) : nullptr); }
    // Takes over a floating reference (GTK widgets, GVariants are not GObjects).
    static GRef sink(T* object) { return GRef(object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr); }

    GRef(GRef const& other) : m_object(other.m_object ? static_cast<T*>(g_object_ref(other.m_object)) : nullptr) {}
    GRef(GRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GRef& operator=(GRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~GRef()
    {
        if (m_object) g_object_unref(m_object);
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    explicit GRef(T* object) : m_object(object) {}
    T* m_object = nullptr;
};

struct GFreeDeleter {
    void operator()(void* memory) const { g_free(memory); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// One owned reference to a value that is not a GObject (GBytes, GVariant,
// WebKit's boxed types), dropped with `Unref`. A value handed on with
// "transfer full" leaves through release().
template <typename T, auto Unref>
struct GUnref {
    void operator()(T* value) const { Unref(value); }
};
template <typename T, auto Unref>
using GOwned = std::unique_ptr<T, GUnref<T, Unref>>;

using GBytesPtr = GOwned<GBytes, g_bytes_unref>;
// Holds a full reference: sink a floating GVariant with g_variant_ref_sink first.
using GVariantPtr = GOwned<GVariant, g_variant_unref>;

// A new GVariant, floating or not, in an owning handle. Hand callees its
// get() and let the handle drop it after the call: some callees (WebKit's
// page function calls) never sink a floating value, which then never goes.
inline GVariantPtr own_variant(GVariant* value) { return GVariantPtr(g_variant_ref_sink(value)); }

// An a{sv} dictionary of the entries (the values are sunk into it), owned.
inline GVariantPtr variant_dict(std::initializer_list<std::pair<char const*, GVariant*>> entries)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    for (auto const& [key, value] : entries) g_variant_builder_add(&builder, "{sv}", key, value);
    return own_variant(g_variant_builder_end(&builder));
}

// Bytes that own `text`: readers see it in place, without a copy, and the
// last reference frees it.
inline GBytesPtr take_bytes(std::string text)
{
    auto* owned = new std::string(std::move(text));
    return GBytesPtr(g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, owned));
}

inline std::string error_text(GError const* error)
{
    return error && error->message ? error->message : "unknown error";
}

// A signal handler that is disconnected when this object goes away.
class SignalConnection {
public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, gulong id) : m_instance(instance), m_id(id)
    {
        if (m_instance) g_object_add_weak_pointer(G_OBJECT(m_instance), &m_instance);
    }
    SignalConnection(SignalConnection&& other) noexcept { *this = std::move(other); }
    SignalConnection& operator=(SignalConnection&& other) noexcept
    {
        if (this != &other) {
            disconnect();
            m_instance = other.m_instance;
            m_id = std::exchange(other.m_id, 0);
            if (m_instance) {
                g_object_remove_weak_pointer(G_OBJECT(m_instance), &other.m_instance);
                g_object_add_weak_pointer(G_OBJECT(m_instance), &m_instance);
            }
            other.m_instance = nullptr;
        }
        return *this;
    }
    ~SignalConnection() { disconnect(); }

    void disconnect()
    {
        if (m_instance) {
            if (m_id) g_signal_handler_disconnect(m_instance, m_id);
            g_object_remove_weak_pointer(G_OBJECT(m_instance), &m_instance);
        }
        m_instance = nullptr;
        m_id = 0;
    }

private:
    gpointer m_instance = nullptr;
    gulong m_id = 0;
};

// g_signal_connect with a connection object that owns the link.
template <typename Callback>
SignalConnection connect_signal(gpointer instance, char const* signal, Callback callback, gpointer data)
{
    return SignalConnection(instance, g_signal_connect(instance, signal, G_CALLBACK(callback), data));
}

// A list of GLib strings handed over with "transfer full": the list and every text.
struct GTextListDeleter {
    void operator()(GSList* list) const { g_slist_free_full(list, g_free); }
};
using GTextList = std::unique_ptr<GSList, GTextListDeleter>;

}  // namespace orvanta::shell
