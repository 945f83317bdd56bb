#include "setup.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "database/query_indexes.hpp"
#include "database/schema.hpp"
#include "logging.hpp"
#include "paths.hpp"
#include "services/backup.hpp"
#include "util/utf8.hpp"

namespace orvanta {

namespace {

constexpr char SQLITE_HEADER[] = "SQLite format 3";  // followed by a NUL byte in the file
constexpr char const* ASIDE_SUFFIX = ".pre-restore";

bool has_sqlite_header(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    char header[sizeof SQLITE_HEADER] = {};
    if (!file.read(header, sizeof header)) return false;
    return std::memcmp(header, SQLITE_HEADER, sizeof header) == 0;
}

Result<int32_t> read_user_version(std::filesystem::path const& path)
{
    auto connection = TRY(db::open(path));
    return schema::read_user_version(*connection);
}

bool exists_no_follow(std::filesystem::path const& path)
{
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

// How long a start waits for a folder whose owner may be just ending.
constexpr auto LOCK_GRACE = std::chrono::milliseconds(2000);
constexpr auto LOCK_POLL = std::chrono::milliseconds(50);

struct HeldLock {
    pid_t owner;  // a forked child is another process and holds nothing
    dev_t device;
    ino_t inode;
};

Result<std::string> run_db_check(std::filesystem::path const& path, char const* pragma)
{
    auto connection = db::open(path);
    if (!connection) return fail(AppError::custom(fmt::format("打开待校验 DB 失败: {}", connection.error().text())));
    auto result = db::query_one<std::string>(**connection, pragma, {}, db::read_text0);
    if (!result) return fail(AppError::custom(fmt::format("完整性检查失败: {}", result.error().text())));
    return *result;
}

Result<std::string> quick_check_db_file(std::filesystem::path const& path)
{
    return run_db_check(path, "PRAGMA quick_check");
}

}  // namespace

Result<void> lock_data_dir(std::filesystem::path const& data_dir)
{
    // The descriptors stay open until the process ends; close-on-exec lets a
    // restart through exec take the lock again.
    static std::mutex s_mutex;
    static std::vector<HeldLock> s_held;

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
    s_held.push_back({::getpid(), dir_info.st_dev, dir_info.st_ino});
    return {};
}

// An empty file passes the integrity check, so the header and the schema
// version are checked as well.
Result<std::optional<std::string>> replacement_db_problem(std::filesystem::path const& path, DbCheck depth)
{
    using Problem = std::optional<std::string>;
    if (!has_sqlite_header(path)) return Problem("不是 SQLite 数据库文件");
    auto check = TRY(depth == DbCheck::Full ? check_db_file(path) : quick_check_db_file(path));
    if (check != "ok") return Problem(std::move(check));
    auto version = TRY(read_user_version(path));
    if (version < 1 || version > schema::SCHEMA_VERSION)
        return Problem(fmt::format("数据库版本 {} 不在 1..{} 之内", version, schema::SCHEMA_VERSION));
    return Problem();
}

Result<std::string> check_db_file(std::filesystem::path const& path)
{
    return run_db_check(path, "PRAGMA integrity_check");
}

TakeoverOutcome take_over_restore_staging(std::filesystem::path const& data_dir)
{
    auto const staging = data_dir / RESTORE_STAGING_FILE_NAME;
    auto const db_path = data_dir / DB_FILE_NAME;
    if (!exists_no_follow(staging)) return TakeoverOutcome::NoStaging;

    auto& logger = log::target(log::TARGET_LIB);
    if (auto problem = replacement_db_problem(staging); !problem || *problem) {
        std::error_code ignored;
        std::filesystem::remove(staging, ignored);
        logger.warn("恢复暂存文件未通过校验，已删除: {}", problem ? **problem : problem.error().display());
        return TakeoverOutcome::Discarded;
    }

    // The old write-ahead log must never be applied to the restored file, but
    // it is only dropped once the restored file is in place.
    std::filesystem::path const companions[] = {with_suffix(db_path, "-wal"), with_suffix(db_path, "-shm")};
    auto put_back = [&] {
        for (auto const& companion : companions) {
            auto aside = with_suffix(companion, ASIDE_SUFFIX);
            if (exists_no_follow(aside) && !exists_no_follow(companion)) std::rename(aside.c_str(), companion.c_str());
        }
    };
    auto keep_staging = [&](int err) {
        put_back();
        auto error = AppError::custom(fmt::format("接管恢复数据失败: {}", AppError::from_errno(err).text()));
        logger.warn("恢复暂存接管失败（忽略，继续用现有库）: {}", error.display());
        return TakeoverOutcome::Kept;
    };

    for (auto const& companion : companions) {
        if (!exists_no_follow(companion)) continue;
        if (std::rename(companion.c_str(), with_suffix(companion, ASIDE_SUFFIX).c_str()) != 0)
            return keep_staging(errno);
    }
    if (std::rename(staging.c_str(), db_path.c_str()) != 0) return keep_staging(errno);
    for (auto const& companion : companions) {
        std::error_code ignored;
        std::filesystem::remove(with_suffix(companion, ASIDE_SUFFIX), ignored);
    }
    logger.info("检测到恢复暂存文件，已接管为当前数据库");
    return TakeoverOutcome::TakenOver;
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

Result<std::unique_ptr<AppState>> setup_core(std::filesystem::path const& data_dir)
{
    std::error_code error;
    std::filesystem::create_directories(data_dir, error);
    if (error) return fail(AppError::from_errno(error.value()));
    TRY_VOID(lock_data_dir(data_dir));
    tighten_data_dir(data_dir);

    // Plain copies of the database that an interrupted backup or restore left behind.
    remove_stale_backup_copies(data_dir);
    take_over_restore_staging(data_dir);

    auto const db_path = data_dir / DB_FILE_NAME;
    auto connection = TRY(db::open(db_path));
    TRY_VOID(db::query_one<std::string>(*connection, "PRAGMA journal_mode = WAL", {}, db::read_text0));
    TRY_VOID(db::query_one<int64_t>(*connection, "PRAGMA busy_timeout = 5000", {}, db::read_integer0));
    TRY_VOID(schema::run_migrations(*connection));
    // Only reads get faster with them: a file that cannot take them still opens.
    if (auto indexed = schema::ensure_query_indexes(*connection); !indexed)
        log::target(log::TARGET_LIB).warn("查询索引创建失败（忽略）: {}", indexed.error().display());
    log::target(log::TARGET_LIB).info("数据库初始化完成: {}", text::path_text(db_path));
    // Half-written files that a stopped backup of this data folder left in the backup folder.
    remove_stale_partial_backups(*connection, data_dir);

    auto vault = TRY(CredentialVault::open(data_dir));
    log::target(log::TARGET_LIB).info("凭据加密保险库初始化完成");

    return std::make_unique<AppState>(vault, std::move(connection), data_dir);
}

}  // namespace orvanta
