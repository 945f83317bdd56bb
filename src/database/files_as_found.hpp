#pragma once
// What a start that stops must leave of the database: its file and its log
// ("-wal") as the start found them. With a damaged or missing database file
// the log may hold the newest writes, and a rescue needs it where it was;
// closing the last connection as usual would move the log into the damaged
// file and delete it, and opening an empty file deletes the log at once.
// Another program (a database browser, a script) may have the database open
// meanwhile: nothing it holds is rewritten or pulled away from under it.

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "database/db.hpp"
#include "error.hpp"

namespace orvanta::db {

// The file SQLite opens for the database at `db_path`, as its Unix layer
// finds it: every symbolic link on the way is followed, also one whose target
// is missing (SQLite then makes the target). The log and its index lie beside
// this file, not beside a link to it.
struct PathFollowed {
    std::filesystem::path file;
    // The links that stand for the file itself, the named path first when it
    // is one (links to folders on the way are not among them).
    std::vector<std::filesystem::path> links;
};

// Where SQLite's Unix layer cannot follow a path to its end, and why (an
// errno value; ELOOP for more links than it follows). SQLite then opens
// nothing.
struct PathNotFollowed {
    std::filesystem::path at;
    int error;
};

std::expected<PathFollowed, PathNotFollowed> follow_path(std::filesystem::path const& db_path);

// Whether the log of the database at `db_path` holds at least one frame: it
// is longer than its 32-byte header.
bool log_holds_writes(std::filesystem::path const& db_path);

// A log that holds writes beside a database file that would lose them:
// SQLite deletes the log of a missing or empty file when it opens it, and it
// takes a file of one byte for an empty one.
struct LogWithoutItsDatabase {
    enum class File { Missing, Empty, NotRegular };
    File file;
    std::filesystem::path database;  // the file SQLite opens
    std::filesystem::path log;
    std::filesystem::path index;
    bool linked;  // `database` is reached through a link
};

// A log that holds writes beside a link to the database, where SQLite never
// looks: it reads only the log beside the file the link points to. Left
// there, the writes are missing without a word, and a log put back later
// beside a file that has moved on damages it.
struct LogBesideALink {
    std::filesystem::path link;
    std::filesystem::path log;
    std::filesystem::path index;
    std::filesystem::path database;  // the file SQLite opens
    bool database_there;
    bool named;  // `link` is the path the start names, not a link further on
};

// Why a start must not open the database at `db_path`, if it must not.
using UnsafeToOpen = std::variant<PathNotFollowed, LogBesideALink, LogWithoutItsDatabase>;
std::optional<UnsafeToOpen> unsafe_to_open(std::filesystem::path const& db_path);

class FilesAsFound {
public:
    // Notes which of the database file, its log and the log's index are
    // there, for the file SQLite opens (follow_path).
    static FilesAsFound note(std::filesystem::path const& db_path);

    // Fails, before anything is opened, where opening would throw writes
    // away or SQLite cannot follow the path (unsafe_to_open).
    Result<void> check_log_has_its_database() const;

    // Closes `connection` (which may be null) without moving the log into the
    // database file. A file that was not there before is removed only when it
    // is empty and no other connection uses the database; the index is left
    // to SQLite, which rebuilds it when nobody else has it. The connection
    // must not have written.
    //
    // Whether anyone else uses the database is learnt from locks on
    // descriptors of its own, and closing any descriptor of a file drops
    // every lock this process holds on it, SQLite's too. So while another
    // connection of this process has the database open, this leaves every
    // file as it is, without opening one.
    void close_leaving_them(std::unique_ptr<Connection> connection) const;

private:
    struct File {
        std::filesystem::path path;
        bool existed = false;
    };
    std::filesystem::path m_named;  // as the start names it, maybe a link
    File m_database;
    File m_log;
    File m_index;
};

}  // namespace orvanta::db
