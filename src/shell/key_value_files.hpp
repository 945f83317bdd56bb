#pragma once
// The key-value store plugin's files: named JSON objects kept under one base
// folder (the application data directory). Each loaded file gets a resource
// id; reads and writes go to memory, save writes the file (owner-only).
// Files are reached without following symbolic links below the base folder.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/json.hpp"

namespace orvanta::shell {

// The file a store name stands for: a relative path whose every part is a
// plain name, so it stays inside `base`, and that names none of the
// program's own files (hidden ones, "app.db*", "restore-staging*",
// "backups", "exports", "logs"). Anything else is refused with the text.
std::expected<std::filesystem::path, std::string> key_value_file_path(std::filesystem::path const& base,
                                                                      std::string_view name);

class KeyValueFiles {
public:
    explicit KeyValueFiles(std::filesystem::path base) : m_base(std::move(base)) {}

    // Opens (or returns the already open) store for `name`, reading its file
    // when it exists. `defaults` are the values `reset` goes back to.
    std::expected<int64_t, std::string> load(std::string_view name, ipc::Json defaults = ipc::Json::object());
    // The id of an open store, or nothing.
    std::optional<int64_t> find(std::string_view name) const;

    std::expected<ipc::Json, std::string> get(int64_t rid, std::string const& key) const;  // null when absent
    std::expected<void, std::string> set(int64_t rid, std::string const& key, ipc::Json value);
    std::expected<bool, std::string> has(int64_t rid, std::string const& key) const;
    std::expected<bool, std::string> remove(int64_t rid, std::string const& key);
    std::expected<void, std::string> clear(int64_t rid);
    std::expected<void, std::string> reset(int64_t rid);
    std::expected<ipc::Json, std::string> keys(int64_t rid) const;
    std::expected<ipc::Json, std::string> values(int64_t rid) const;
    std::expected<ipc::Json, std::string> entries(int64_t rid) const;
    std::expected<size_t, std::string> length(int64_t rid) const;
    std::expected<void, std::string> reload(int64_t rid);
    std::expected<void, std::string> save(int64_t rid) const;
    void close(int64_t rid) { m_stores.erase(rid); }

private:
    struct Store {
        std::string name;
        std::filesystem::path file;
        ipc::Json data;
        ipc::Json defaults;
    };
    std::expected<Store*, std::string> open_store(int64_t rid);
    std::expected<Store const*, std::string> open_store(int64_t rid) const;

    std::filesystem::path m_base;
    std::map<int64_t, Store> m_stores;
    int64_t m_next_rid = 1;
};

}  // namespace orvanta::shell
