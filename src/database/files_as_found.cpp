#include "database/files_as_found.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>

#include <fmt/core.h>

#include "util/descriptor.hpp"
#include "util/file_io.hpp"

namespace orvanta::db {

namespace {

namespace fs = std::filesystem;

constexpr uintmax_t LOG_HEADER_SIZE = 32;

// The bytes SQLite's locks on a database take, as its Unix file layer lays
// them out: in the database file the pending and reserved bytes and the
// shared range (every connection on a log holds a read lock there for as long
// as it has the log open), and in the log's index the byte every connection
// that maps the index holds for reading.
constexpr off_t PENDING_BYTE = 0x40000000;
constexpr off_t DATABASE_LOCK_BYTES = 2 + 510;
constexpr off_t INDEX_IN_USE_BYTE = 128;

bool is_there(fs::path const& path)
{
    std::error_code ignored;
    return fs::symlink_status(path, ignored).type() != fs::file_type::not_found;
}

// Zero for a file that is missing or cannot be looked at.
uintmax_t size_of(fs::path const& path)
{
    std::error_code error;
    auto const size = fs::file_size(path, error);
    return error ? 0 : size;
}

bool is_empty_file(fs::path const& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

// Takes the bytes [start, start + length) of `fd` for writing without
// waiting. The lock belongs to the open file, so it meets SQLite's own locks
// of every connection, this process's ones too, and goes with the descriptor.
bool take_for_writing(Descriptor const& fd, off_t start, off_t length)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return ::fcntl(fd.get(), F_OFD_SETLK, &lock) == 0;
}

// The database taken as SQLite's last connection takes it before it deletes
// the log: no other connection has it open, and none can come in while the
// descriptors are held. Absent when anyone else uses it.
struct SoleUse {
    Descriptor database;
    Descriptor index;

    static std::optional<SoleUse> take(fs::path const& db_path, fs::path const& index_path)
    {
        SoleUse use{Descriptor(::open(db_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW)), Descriptor()};
        if (!use.database || !take_for_writing(use.database, PENDING_BYTE, DATABASE_LOCK_BYTES)) return std::nullopt;
        use.index = Descriptor(::open(index_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
        if (use.index && !take_for_writing(use.index, INDEX_IN_USE_BYTE, 1)) return std::nullopt;
        return use;
    }
};

}  // namespace

bool log_holds_writes(fs::path const& db_path) { return size_of(with_suffix(db_path, "-wal")) > LOG_HEADER_SIZE; }

bool log_without_its_database(fs::path const& db_path) { return size_of(db_path) == 0 && log_holds_writes(db_path); }

FilesAsFound FilesAsFound::note(fs::path const& db_path)
{
    auto const file = [](fs::path path) {
        bool const there = is_there(path);
        return File{std::move(path), there};
    };
    FilesAsFound found;
    found.m_database = file(db_path);
    found.m_log = file(with_suffix(db_path, "-wal"));
    found.m_index = file(with_suffix(db_path, "-shm"));
    return found;
}

Result<void> FilesAsFound::check_log_has_its_database() const
{
    if (!log_without_its_database(m_database.path)) return {};
    auto const database = m_database.path.filename().string();
    return fail(
        AppError::database(fmt::format("{} is {}, but its log {} holds writes", database,
                                       m_database.existed ? "empty" : "missing", m_log.path.filename().string())));
}

void FilesAsFound::close_leaving_them(std::unique_ptr<Connection> connection) const
{
    if (connection) {
        connection->keep_log_on_close();
        connection.reset();
    }
    if (m_database.existed && m_log.existed && m_index.existed) return;
    // Another program with the database open may be using a file this start
    // made, or be about to write into it.
    auto const sole = SoleUse::take(m_database.path, m_index.path);
    if (!sole) return;
    std::error_code ignored;
    for (auto const* file : {&m_index, &m_log, &m_database})
        if (!file->existed && is_empty_file(file->path)) fs::remove(file->path, ignored);
}

}  // namespace orvanta::db
