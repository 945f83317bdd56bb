/*
 * Keeps named JSON stores open under numeric resource ids, each backed by one file under the base
 * directory. load checks the name with store_file_path, reads the file (a missing file counts as
 * empty), lays its keys over the caller's defaults and hands out a new id. Every later call finds
 * its store by that id through open_store and works on the in-memory object only. Nothing reaches
 * disk until save, which writes a temporary file and renames it over the target, while reload
 * replaces the memory with what the file holds.
 */
#include "shell/store_registry.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/core.h>

#include "random.hpp"

namespace orvanta::shell {

namespace fs = std::filesystem;

// Refuses names that could point outside `base`: empty, containing NUL, rooted, or with any
// component that is empty, "." or "..". "settings.json" gives base/"settings.json", while "a/../b"
// and "a/" (its last component is empty) are refused.
std::expected<fs::path, std::string> store_file_path(fs::path const& base, std::string_view name)
{
    auto refuse = [&](std::string_view why) {
        return std::unexpected(fmt::format("store name `{}` refused: {}", name, why));
    };
    if (name.empty()) return refuse("it is empty");
    if (name.find('\0') != std::string_view::npos) return refuse("it holds a NUL character");
    fs::path relative(name);
    // A rooted right-hand side would make the `/` join below discard `base` entirely.
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        return refuse("it must be a path relative to the data directory");
    // Checked per component because a ".." anywhere would climb out of the data directory.
    for (auto const& part : relative) {
        auto text = part.native();
        if (text.empty() || text == "." || text == "..") return refuse("it must not name `.` or `..`");
    }
    return base / relative;
}

namespace {

// A file that cannot be opened and is not found reads as an empty object, so a store's first load
// succeeds. One that exists but cannot be opened is an error.
std::expected<ipc::Json, std::string> read_store_file(fs::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code error;
        if (!fs::exists(file, error)) return ipc::Json::object();
        return std::unexpected(fmt::format("cannot read store file {}", file.string()));
    }
    std::string text(std::istreambuf_iterator<char>(in), {});
    // Parsing with exceptions off yields a discarded value instead of throwing. A top-level array
    // or scalar is refused like broken text.
    auto parsed = ipc::Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::unexpected(fmt::format("store file {} does not hold a JSON object", file.string()));
    return parsed;
}

}  // namespace

// One id per name: loading a name that is already open returns its id and ignores the new
// defaults. Defaults that are not an object count as an empty one.
std::expected<int64_t, std::string> StoreRegistry::load(std::string_view name, ipc::Json defaults)
{
    if (auto existing = find(name)) return *existing;
    auto file = store_file_path(m_base, name);
    if (!file) return std::unexpected(file.error());
    if (!defaults.is_object()) defaults = ipc::Json::object();
    auto data = read_store_file(*file);
    if (!data) return std::unexpected(data.error());
    ipc::Json merged = defaults;
    // The merge is shallow: a key present in the file replaces the default's whole value. Defaults
    // {"a":1,"b":{"x":1}} with file {"b":{"y":2}} give {"a":1,"b":{"y":2}}.
    for (auto const& [key, value] : data->items()) merged[key] = value;
    int64_t rid = m_next_rid++;
    m_stores.emplace(rid, Store{std::string(name), std::move(*file), std::move(merged), std::move(defaults)});
    return rid;
}

// A linear scan comparing names exactly, so "a" and "./a" would be two stores.
std::optional<int64_t> StoreRegistry::find(std::string_view name) const
{
    for (auto const& [rid, store] : m_stores)
        if (store.name == name) return rid;
    return std::nullopt;
}

std::expected<StoreRegistry::Store*, std::string> StoreRegistry::open_store(int64_t rid)
{
    auto it = m_stores.find(rid);
    if (it == m_stores.end()) return std::unexpected(fmt::format("store resource {} is not open", rid));
    return &it->second;
}

std::expected<StoreRegistry::Store const*, std::string> StoreRegistry::open_store(int64_t rid) const
{
    auto it = m_stores.find(rid);
    if (it == m_stores.end()) return std::unexpected(fmt::format("store resource {} is not open", rid));
    return &it->second;
}

// Binds `name` to the store pointer, or returns the lookup error from the enclosing function. It
// fits only functions whose result is std::expected with a string error.
#define STORE_OR_FAIL(name, rid)                          \
    auto name##_found = open_store(rid);                  \
    if (!name##_found) return std::unexpected(name##_found.error()); \
    auto* name = *name##_found

std::expected<ipc::Json, std::string> StoreRegistry::get(int64_t rid, std::string const& key) const
{
    STORE_OR_FAIL(store, rid);
    auto it = store->data.find(key);
    // A missing key reads as JSON null, the same as a stored null. has tells the two apart.
    return it == store->data.end() ? ipc::Json(nullptr) : *it;
}

std::expected<void, std::string> StoreRegistry::set(int64_t rid, std::string const& key, ipc::Json value)
{
    STORE_OR_FAIL(store, rid);
    store->data[key] = std::move(value);
    return {};
}

std::expected<bool, std::string> StoreRegistry::has(int64_t rid, std::string const& key) const
{
    STORE_OR_FAIL(store, rid);
    return store->data.contains(key);
}

std::expected<bool, std::string> StoreRegistry::remove(int64_t rid, std::string const& key)
{
    STORE_OR_FAIL(store, rid);
    // True only if the key existed.
    return store->data.erase(key) > 0;
}

std::expected<void, std::string> StoreRegistry::clear(int64_t rid)
{
    STORE_OR_FAIL(store, rid);
    // clear leaves an empty object, whereas reset restores the defaults given at load.
    store->data = ipc::Json::object();
    return {};
}

std::expected<void, std::string> StoreRegistry::reset(int64_t rid)
{
    STORE_OR_FAIL(store, rid);
    store->data = store->defaults;
    return {};
}

std::expected<ipc::Json, std::string> StoreRegistry::keys(int64_t rid) const
{
    STORE_OR_FAIL(store, rid);
    ipc::Json result = ipc::Json::array();
    for (auto const& [key, value] : store->data.items()) result.push_back(key);
    return result;
}

std::expected<ipc::Json, std::string> StoreRegistry::values(int64_t rid) const
{
    STORE_OR_FAIL(store, rid);
    ipc::Json result = ipc::Json::array();
    for (auto const& [key, value] : store->data.items()) result.push_back(value);
    return result;
}

std::expected<ipc::Json, std::string> StoreRegistry::entries(int64_t rid) const
{
    STORE_OR_FAIL(store, rid);
    ipc::Json result = ipc::Json::array();
    for (auto const& [key, value] : store->data.items()) result.push_back(ipc::Json::array({key, value}));
    return result;
}

std::expected<size_t, std::string> StoreRegistry::length(int64_t rid) const
{
    STORE_OR_FAIL(store, rid);
    return store->data.size();
}

// The data becomes the file's content alone, without the defaults merged in. A missing file
// empties the store, and a read error leaves the data untouched.
std::expected<void, std::string> StoreRegistry::reload(int64_t rid)
{
    STORE_OR_FAIL(store, rid);
    auto data = read_store_file(store->file);
    if (!data) return std::unexpected(data.error());
    store->data = std::move(*data);
    return {};
}

// const because only the disk changes. The file gets the data as JSON indented by two spaces.
std::expected<void, std::string> StoreRegistry::save(int64_t rid) const
{
    STORE_OR_FAIL(store, rid);
    std::error_code error;
    fs::create_directories(store->file.parent_path(), error);
    if (error) return std::unexpected(fmt::format("cannot create the folder of {}: {}", store->file.string(), error.message()));
    // Written beside the target and renamed over it, so a crash never leaves half a file.
    auto temporary = store->file;
    // A fresh UUID per save keeps two saves of one store from sharing a temporary file.
    temporary += fmt::format(".{}.tmp", new_uuid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << store->data.dump(2);
        // Flushed before the state check so a failed write is seen before the rename.
        out.flush();
        if (!out) {
            fs::remove(temporary, error);
            return std::unexpected(fmt::format("cannot write store file {}", store->file.string()));
        }
    }
    // The temporary sits in the same folder, so the rename stays within one filesystem and
    // replaces the target in a single step.
    if (std::rename(temporary.c_str(), store->file.c_str()) != 0) {
        // errno is saved before fs::remove can change it.
        int err = errno;
        fs::remove(temporary, error);
        return std::unexpected(fmt::format("cannot replace store file {}: {}", store->file.string(), std::strerror(err)));
    }
    return {};
}

#undef STORE_OR_FAIL

}  // namespace orvanta::shell
