#pragma once
// What a start that stops must leave of the database: its file, its log
// ("-wal") and the log's index ("-shm") as the start found them. With a
// damaged database file the log may hold the newest writes, and a rescue
// needs it where it was; closing the last connection as usual would move the
// log into the damaged file and delete it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "database/db.hpp"

namespace orvanta::db {

class FilesAsFound {
public:
    // Notes which of the three files are there, and the index's bytes: SQLite
    // rebuilds the index whenever a first connection opens the log.
    static FilesAsFound note(std::filesystem::path const& db_path);

    // Closes `connection` (which may be null) without moving the log into the
    // database file, removes what was not there before and puts the index's
    // bytes back. The connection must not have written.
    void close_leaving_them(std::unique_ptr<Connection> connection) const;

private:
    struct File {
        std::filesystem::path path;
        bool existed = false;
    };
    File m_database;
    File m_log;
    File m_index;
    std::optional<std::string> m_index_bytes;
};

}  // namespace orvanta::db
