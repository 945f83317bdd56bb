#include "setup.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "database/files_as_found.hpp"
#include "database/query_indexes.hpp"
#include "database/schema.hpp"
#include "logging.hpp"
#include "paths.hpp"
#include "services/backup/leftovers.hpp"
#include "services/backup/restore.hpp"
#include "services/backup/workspace.hpp"
#include "util/utf8.hpp"

namespace orvanta {

namespace {

// How long a start waits for a folder whose owner may be just ending.
constexpr auto LOCK_GRACE = std::chrono::milliseconds(2000);
constexpr auto LOCK_POLL = std::chrono::milliseconds(50);

struct HeldLock {
    pid_t owner;  // a forked child is another process and holds nothing
    dev_t device;
    ino_t inode;
    int fd;
};

// The descriptors stay open until the process ends or lets go of its
// folders; close-on-exec lets a restart through exec take the lock again.
std::mutex s_mutex;
std::vector<HeldLock> s_held;

}  // namespace

Result<void> lock_data_dir(std::filesystem::path const& data_dir)
{
    struct stat dir_info {};
    if (::stat(data_dir.c_str(), &dir_info) != 0) return fail(AppError::from_errno(errno));
    std::lock_guard guard(s_mutex);
    for (auto const& held : s_held)
        if (held.owner == ::getpid() && held.device == dir_info.st_dev && held.inode == dir_info.st_ino) return {};

    auto const lock_path = data_dir / INSTANCE_LOCK_FILE_NAME;
    int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail(AppError::from_errno(errno));
    auto const deadline = std::chrono::steady_clock::now() + LOCK_GRACE;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            if (err != EWOULDBLOCK) return fail(AppError::from_errno(err));
            return fail(AppError::custom(
                fmt::format("数据目录 {} 正被另一个 Orvanta 进程使用，本次启动退出", text::path_text(data_dir))));
        }
        std::this_thread::sleep_for(LOCK_POLL);
    }
    s_held.push_back({::getpid(), dir_info.st_dev, dir_info.st_ino, fd});
    return {};
}

void release_data_dirs()
{
    std::lock_guard guard(s_mutex);
    for (auto const& held : s_held)
        if (held.owner == ::getpid()) ::close(held.fd);
    s_held.clear();
}

namespace {

std::string with_folder(std::string reason, std::optional<std::filesystem::path> const& data_dir)
{
    if (!data_dir) return reason;
    return fmt::format("{}\n\n数据目录：{}", reason, text::path_text(*data_dir));
}

// How to keep the writes of a log whose database file is missing, empty or
// no file at all. A log belongs to the one file it was written for: beside
// any other file (an older copy of the same database too) SQLite still
// applies its pages, and the database is damaged without a word.
std::string lost_log_advice(db::LogWithoutItsDatabase const& lost)
{
    using File = db::LogWithoutItsDatabase::File;
    auto const db = std::string_view(DB_FILE_NAME);
    auto const state = lost.file == File::Missing ? "不存在" : lost.file == File::Empty ? "为空" : "不是普通文件";
    auto const named = [&](std::filesystem::path const& path) {
        return lost.linked ? text::path_text(path) : text::path_text(path.filename());
    };
    auto const file =
        lost.linked ? fmt::format("{}（链接到 {}）", db, text::path_text(lost.database)) : std::string(db);
    auto const place =
        lost.linked ? fmt::format(" {} 文件夹", text::path_text(lost.database.parent_path())) : std::string("数据目录");
    auto advice =
        fmt::format("数据库文件 {0} {1}，而它的日志 {2} 中保存着最新写入的数据。\n\n"
                    "这个日志只属于写入它的那一个数据库文件：请把原来的 {3} 放回{4}后再启动，换成别的文件都不行。\n\n"
                    "如果只有较早的副本或备份，不要把它放到这个日志旁边，否则数据库会损坏：请先把 {2} 和 {5} "
                    "移出{4}（日志中的写入随之丢失），再放回副本，或者启动后在“设置 → 数据与同步”中恢复备份。"
                    "要从空数据库重新开始，也请先移出这两个文件。",
                    file, state, named(lost.log), text::path_text(lost.database.filename()), place, named(lost.index));
    // SQLite opens no folder or other non-file in its place, whatever lies beside it.
    if (lost.file == File::NotRegular)
        advice +=
            fmt::format("\n\n无论放回原来的文件、放回副本还是从空数据库重新开始，都请先把不是普通文件的 {} 移出{}。",
                        named(lost.database), place);
    return advice;
}

// Where a log lies beside a link to the database, SQLite reads only the log
// beside the file the link points to: the log has to go there, named after
// that file.
std::string log_beside_a_link_advice(db::LogBesideALink const& beside)
{
    auto const db = std::string_view(DB_FILE_NAME);
    auto const link = beside.named ? std::string(db) : text::path_text(beside.link);
    auto const log = beside.named ? text::path_text(beside.log.filename()) : text::path_text(beside.log);
    auto const index = beside.named ? text::path_text(beside.index.filename()) : text::path_text(beside.index);
    auto const database = text::path_text(beside.database);
    auto const name = text::path_text(beside.database.filename());
    auto advice = fmt::format("数据库文件 {0} 是一个链接，指向 {1}，而链接旁边的日志 {2} 中保存着最新写入的数据。"
                              "数据库只读取 {1} 旁边的日志：这样启动，这些写入就会丢失。\n\n",
                              link, database, log);
    if (!beside.database_there) advice += fmt::format("{} 不存在：请先把原来的数据库文件放回那里。然后", database);
    else advice += "请";
    advice += fmt::format("把 {} 和 {} 移到 {} 文件夹，放在 {} 旁边", log, index,
                          text::path_text(beside.database.parent_path()), name);
    auto const log_name = beside.log.filename().string();
    if (log_name != name + "-wal") advice += fmt::format("，并分别改名为 {0}-wal 和 {0}-shm", name);
    advice += "，再启动。";
    return advice;
}

// Where SQLite cannot follow the path to the database, it opens nothing.
std::string path_not_followed_advice(db::PathNotFollowed const& stopped)
{
    auto const why = stopped.error == ELOOP     ? std::string("符号链接太多，或者链接首尾相连")
                     : stopped.error == EACCES  ? std::string("没有权限查看")
                     : stopped.error == ENOTDIR ? std::string("路径中的一段不是文件夹")
                                                : std::generic_category().message(stopped.error);
    return fmt::format("找不到数据库文件 {}：它的路径在 {} 处走不通（{}）。数据库文件和它的日志都保持原样。\n\n"
                       "请检查这条路径上的符号链接和文件夹权限，让它指向数据库文件，再启动。",
                       DB_FILE_NAME, text::path_text(stopped.at), why);
}

}  // namespace

std::string setup_failure_text(AppError const& error, std::optional<std::filesystem::path> const& data_dir)
{
    if (error.kind() != ErrorKind::Database) return with_folder(error.display(), data_dir);
    auto const db = std::string_view(DB_FILE_NAME);
    if (error.in_use())
        return with_folder(fmt::format("数据库文件 {} 正被另一个程序使用，等待 {} 秒后仍未释放：{}\n\n"
                                       "请先关闭正在使用它的程序（例如数据库浏览器或脚本），再启动。",
                                       db, std::chrono::duration_cast<std::chrono::seconds>(db::BUSY_TIMEOUT).count(),
                                       error.display()),
                           data_dir);
    // Every other database error of a start is one of the database file's
    // (the staged restore's problems are notices, never errors), and the
    // start left the file and its log as it found them: what the seller may
    // do with them goes by what they are now.
    auto const db_path = data_dir ? std::optional(*data_dir / DB_FILE_NAME) : std::nullopt;
    if (auto const unsafe = db_path ? db::unsafe_to_open(*db_path) : std::nullopt) {
        if (auto const* stopped = std::get_if<db::PathNotFollowed>(&*unsafe))
            return with_folder(path_not_followed_advice(*stopped), data_dir);
        if (auto const* beside = std::get_if<db::LogBesideALink>(&*unsafe))
            return with_folder(log_beside_a_link_advice(*beside), data_dir);
        return with_folder(lost_log_advice(std::get<db::LogWithoutItsDatabase>(*unsafe)), data_dir);
    }
    auto reason = fmt::format("数据库文件 {} 无法使用：{}", db, error.display());
    if (db_path && db::log_holds_writes(*db_path))
        reason += fmt::format("\n\n{0}-wal 中保存着最新写入的数据，它和 {0} 属于同一个数据库：请让这些文件留在一起；"
                              "如需移动，请把 {0}、{0}-wal 和 {0}-shm 三个文件一起移动。",
                              db);
    return with_folder(std::move(reason), data_dir);
}

void keep_out_of_core_dumps() { ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

void restrict_new_file_modes() { ::umask(077); }

void tighten_data_dir(std::filesystem::path const& data_dir)
{
    namespace fs = std::filesystem;
    constexpr auto FOLDER = fs::perms::owner_all;
    constexpr auto FILE = fs::perms::owner_read | fs::perms::owner_write;
    std::error_code ignored;
    fs::permissions(data_dir, FOLDER, ignored);
    // The iterator does not descend into linked folders.
    fs::recursive_directory_iterator it(data_dir, fs::directory_options::skip_permission_denied, ignored);
    for (; !ignored && it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        auto type = it->symlink_status(ignored).type();
        if (type == fs::file_type::directory) fs::permissions(it->path(), FOLDER, ignored);
        else if (type == fs::file_type::regular) fs::permissions(it->path(), FILE, ignored);
        ignored.clear();
    }
}

namespace {

// Everything the start does with the opened database: the journal mode, the
// schema, the query indexes, the leftovers of a stopped backup and, with a
// staged restore that is stuck, the refusal of writes.
Result<void> prepare_database(db::Connection& connection, std::filesystem::path const& data_dir,
                              std::filesystem::path const& db_path, Takeover const& takeover)
{
    TRY_VOID(db::query_one<std::string>(connection, "PRAGMA journal_mode = WAL", {}, db::read_text0));
    TRY_VOID(schema::run_migrations(connection));
    // Only reads get faster with them: a file that cannot take them still opens.
    if (auto indexed = schema::ensure_query_indexes(connection); !indexed)
        log::target(log::TARGET_LIB).warn("查询索引创建失败（忽略）: {}", indexed.error().display());
    log::target(log::TARGET_LIB).info("数据库初始化完成: {}", text::path_text(db_path));
    // Half-written files that a stopped backup of this data folder left in the backup folder.
    remove_stale_partial_backups(connection, data_dir);

    // A staged restore that could neither be taken over nor moved would be
    // taken over by a later start: whatever this run wrote would go with it.
    if (takeover.outcome == TakeoverOutcome::Kept)
        TRY_VOID(connection.refuse_writes(AppError::custom(STAGING_STUCK_TEXT)));
    return {};
}

}  // namespace

Result<std::unique_ptr<AppState>> setup_core(std::filesystem::path const& data_dir)
{
    std::error_code error;
    std::filesystem::create_directories(data_dir, error);
    if (error) return fail(AppError::from_errno(error.value()));
    TRY_VOID(lock_data_dir(data_dir));
    tighten_data_dir(data_dir);

    // Plain copies of the database that an interrupted backup or restore left behind.
    remove_stale_backup_copies(data_dir);
    auto const takeover = TRY(take_over_restore_staging(data_dir));

    // Before the database is opened, so that nothing after it but the
    // database itself can stop the start.
    auto vault = TRY(CredentialVault::open(data_dir));
    log::target(log::TARGET_LIB).info("凭据加密保险库初始化完成");

    // A start that stops leaves the database and its log as it found them:
    // with a damaged or missing file, the log holds the newest writes.
    auto const db_path = data_dir / DB_FILE_NAME;
    auto const found = db::FilesAsFound::note(db_path);
    TRY_VOID(found.check_log_has_its_database());
    auto connection = db::open(db_path);
    if (!connection) {
        found.close_leaving_them(nullptr);
        return fail(connection.error());
    }
    if (auto prepared = prepare_database(**connection, data_dir, db_path, takeover); !prepared) {
        found.close_leaving_them(std::move(*connection));
        return fail(prepared.error());
    }

    auto state = std::make_unique<AppState>(vault, std::move(*connection), data_dir);
    if (!takeover.notice.empty()) state->start_notice = takeover.notice;
    return state;
}

}  // namespace orvanta
