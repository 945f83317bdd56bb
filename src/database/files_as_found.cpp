#include "database/files_as_found.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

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

// SQLite's Unix layer follows the first link on a path and 200 more.
constexpr int MAX_LINKS = 201;

// Builds the path SQLite opens one element at a time, the way its Unix layer
// does: "." is dropped, ".." takes the last element off as text, and an
// element that is a link is replaced by where the link points. It stops
// where SQLite stops: at an element it cannot look at (for another reason
// than its absence) and at a link too many.
struct OpenedPath {
    std::string text;
    std::vector<fs::path> file_links;
    int links = 0;
    std::optional<PathNotFollowed> stopped;

    // `names_file`: the last element of `path` stands for the file itself.
    void append_all(std::string_view path, bool names_file)
    {
        while (!path.empty() && !stopped) {
            auto const end = path.find('/');
            auto const element = path.substr(0, end);
            path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
            if (!element.empty())
                append_one(element, names_file && path.find_first_not_of('/') == std::string_view::npos);
        }
    }

    void append_one(std::string_view element, bool names_file)
    {
        if (element == ".") return;
        if (element == "..") {
            if (text.size() > 1) text.erase(text.rfind('/'));
            return;
        }
        text += '/';
        text += element;
        struct stat info {};
        if (::lstat(text.c_str(), &info) != 0) {
            if (errno != ENOENT) stop(errno);
            return;
        }
        if (!S_ISLNK(info.st_mode)) return;
        if (++links > MAX_LINKS) return stop(ELOOP);
        std::string target(PATH_MAX + 2, '\0');
        auto const got = ::readlink(text.c_str(), target.data(), target.size());
        if (got <= 0) return stop(got < 0 ? errno : ENOENT);
        if (static_cast<size_t>(got) >= target.size()) return stop(ENAMETOOLONG);
        target.resize(static_cast<size_t>(got));
        if (names_file) file_links.emplace_back(text);
        if (target.front() == '/') text.clear();
        else text.resize(text.size() - element.size() - 1);
        append_all(target, names_file);
    }

    void stop(int error) { stopped = PathNotFollowed{text, error}; }
};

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

// Whether a descriptor of this process is open on the file at `path`; not
// knowing counts as open.
bool open_in_this_process(fs::path const& path)
{
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0) return false;
    std::error_code error;
    for (fs::directory_iterator it("/proc/self/fd", error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        struct stat open_file {};
        if (::stat(it->path().c_str(), &open_file) == 0 && open_file.st_dev == file.st_dev &&
            open_file.st_ino == file.st_ino)
            return true;
    }
    return static_cast<bool>(error);
}

// The database taken as SQLite's last connection takes it before it deletes
// the log: no other connection has it open, and none can come in while the
// descriptors are held. Absent when anyone else uses it.
struct SoleUse {
    Descriptor database;
    Descriptor index;

    static std::optional<SoleUse> take(fs::path const& db_path, fs::path const& index_path)
    {
        // Opening and closing a descriptor of our own would drop the locks
        // of a connection of this process: taken for someone else's.
        if (open_in_this_process(db_path) || open_in_this_process(index_path)) return std::nullopt;
        SoleUse use{Descriptor(::open(db_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW)), Descriptor()};
        if (!use.database || !take_for_writing(use.database, PENDING_BYTE, DATABASE_LOCK_BYTES)) return std::nullopt;
        use.index = Descriptor(::open(index_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
        if (use.index && !take_for_writing(use.index, INDEX_IN_USE_BYTE, 1)) return std::nullopt;
        return use;
    }
};

}  // namespace

std::expected<PathFollowed, PathNotFollowed> follow_path(fs::path const& db_path)
{
    OpenedPath opened;
    if (db_path.is_relative()) {
        std::error_code error;
        opened.append_all(fs::current_path(error).string(), false);
        if (error) return std::unexpected(PathNotFollowed{".", error.value()});
    }
    opened.append_all(db_path.string(), true);
    if (opened.stopped) return std::unexpected(std::move(*opened.stopped));
    if (opened.text.empty()) return std::unexpected(PathNotFollowed{db_path, EISDIR});  // the root
    return PathFollowed{std::move(opened.text), std::move(opened.file_links)};
}

bool log_holds_writes(fs::path const& db_path)
{
    auto const followed = follow_path(db_path);
    return followed && size_of(with_suffix(followed->file, "-wal")) > LOG_HEADER_SIZE;
}

namespace {

std::optional<LogBesideALink> log_beside_a_link(PathFollowed const& followed)
{
    auto const log = with_suffix(followed.file, "-wal");
    for (size_t at = 0; at < followed.links.size(); ++at) {
        auto const& link = followed.links[at];
        auto const beside = with_suffix(link, "-wal");
        // A log beside the link that is itself a link to the file's log is that log.
        std::error_code not_both_there;
        if (size_of(beside) <= LOG_HEADER_SIZE || fs::equivalent(beside, log, not_both_there)) continue;
        return LogBesideALink{link,
                              beside,
                              with_suffix(link, "-shm"),
                              followed.file,
                              is_there(followed.file),
                              /*named=*/at == 0};
    }
    return std::nullopt;
}

std::optional<LogWithoutItsDatabase> log_without_its_database(PathFollowed const& followed)
{
    using File = LogWithoutItsDatabase::File;
    auto const& database = followed.file;
    auto const log = with_suffix(database, "-wal");
    if (size_of(log) <= LOG_HEADER_SIZE) return std::nullopt;
    struct stat info {};
    File file = File::NotRegular;
    if (::stat(database.c_str(), &info) != 0) {
        if (errno != ENOENT) return std::nullopt;  // SQLite cannot open it either
        file = File::Missing;
    } else if (S_ISREG(info.st_mode)) {
        // SQLite's Unix layer hides a single byte that it may write into a new file.
        if (info.st_size > 1) return std::nullopt;
        file = File::Empty;
    }
    return LogWithoutItsDatabase{file, database, log, with_suffix(database, "-shm"), !followed.links.empty()};
}

}  // namespace

std::optional<UnsafeToOpen> unsafe_to_open(fs::path const& db_path)
{
    auto const followed = follow_path(db_path);
    if (!followed) return followed.error();
    if (auto beside = log_beside_a_link(*followed)) return std::move(*beside);
    if (auto lost = log_without_its_database(*followed)) return std::move(*lost);
    return std::nullopt;
}

FilesAsFound FilesAsFound::note(fs::path const& db_path)
{
    auto const file = [](fs::path path) {
        bool const there = is_there(path);
        return File{std::move(path), there};
    };
    // A path SQLite cannot follow stops the start before anything is opened.
    auto const followed = follow_path(db_path);
    auto const opened = followed ? followed->file : db_path;
    FilesAsFound found;
    found.m_named = db_path;
    found.m_database = file(opened);
    found.m_log = file(with_suffix(opened, "-wal"));
    found.m_index = file(with_suffix(opened, "-shm"));
    return found;
}

Result<void> FilesAsFound::check_log_has_its_database() const
{
    auto const unsafe = unsafe_to_open(m_named);
    if (!unsafe) return {};
    auto const name = m_named.filename().string();
    if (auto const* stopped = std::get_if<PathNotFollowed>(&*unsafe))
        return fail(
            AppError::database(fmt::format("{} cannot be followed to its file: {}: {}", name, stopped->at.string(),
                                           std::generic_category().message(stopped->error))));
    if (auto const* beside = std::get_if<LogBesideALink>(&*unsafe))
        return fail(
            AppError::database(fmt::format("{} (a link to {}{}) has a log beside the link that holds writes: {}",
                                           beside->named ? name : beside->link.string(), beside->database.string(),
                                           beside->database_there ? "" : ", which is missing", beside->log.string())));
    auto const& lost = std::get<LogWithoutItsDatabase>(*unsafe);
    using File = LogWithoutItsDatabase::File;
    auto const database = lost.linked ? fmt::format("{} (a link to {})", name, lost.database.string()) : name;
    auto const log = lost.linked ? lost.log.string() : lost.log.filename().string();
    auto const what = lost.file == File::Missing ? "missing"
                      : lost.file == File::Empty ? "empty"
                                                 : "not a regular file";
    return fail(AppError::database(fmt::format("{} is {}, but its log {} holds writes", database, what, log)));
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
