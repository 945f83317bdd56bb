#include "services/backup/restore.hpp"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

#include <fmt/core.h>

#include "database/schema.hpp"
#include "logging.hpp"
#include "paths.hpp"
#include "services/backup/sealed_file.hpp"
#include "services/backup/workspace.hpp"
#include "util/descriptor.hpp"
#include "util/file_io.hpp"

namespace orvanta {

namespace fs = std::filesystem;

namespace {

constexpr char SQLITE_HEADER[] = "SQLite format 3";  // followed by a NUL byte in the file
// The staged database is written here, in the work folder, and renamed once
// it has passed its checks, so a half-written or unsound file never becomes
// the pending restore.
constexpr char const* STAGING_PARTIAL_NAME = "restore-staging.db.partial";
// Where the take-over keeps the old "-wal" and "-shm" files until the restored file is in place.
constexpr char const* ASIDE_SUFFIX = ".pre-restore";

bool has_sqlite_header(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    char header[sizeof SQLITE_HEADER] = {};
    if (!file.read(header, sizeof header)) return false;
    return std::memcmp(header, SQLITE_HEADER, sizeof header) == 0;
}

Result<int32_t> read_user_version(fs::path const& path)
{
    auto connection = TRY(db::open(path));
    return schema::read_user_version(*connection);
}

bool exists_no_follow(fs::path const& path)
{
    std::error_code ignored;
    return fs::symlink_status(path, ignored).type() != fs::file_type::not_found;
}

Result<std::string> run_db_check(fs::path const& path, char const* pragma)
{
    auto connection = db::open(path);
    if (!connection) return fail(AppError::custom(fmt::format("打开待校验 DB 失败: {}", connection.error().text())));
    auto result = db::query_one<std::string>(**connection, pragma, {}, db::read_text0);
    if (!result) return fail(AppError::custom(fmt::format("完整性检查失败: {}", result.error().text())));
    return *result;
}

Result<std::string> quick_check_db_file(fs::path const& path) { return run_db_check(path, "PRAGMA quick_check"); }

}  // namespace

Result<std::string> integrity_check(db::Connection& connection)
{
    return db::query_one<std::string>(connection, "PRAGMA integrity_check", {}, db::read_text0);
}

Result<std::string> check_db_file(fs::path const& path) { return run_db_check(path, "PRAGMA integrity_check"); }

// An empty file passes the integrity check, so the header and the schema
// version are checked as well.
Result<std::optional<std::string>> replacement_db_problem(fs::path const& path, DbCheck depth)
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

Result<fs::path> stage_restore(CredentialVault const& vault, fs::path const& data_dir, fs::path const& backup_path)
{
    auto in = TRY(open_backup_file(backup_path));

    // The staged copy is written while the file is read; it only becomes the
    // pending restore once the whole file has proved sound.
    std::optional<AppError> unwritable;
    std::optional<TransientDbFile> partial;
    Descriptor out;
    if (auto workspace = backup_workspace(data_dir); !workspace) {
        unwritable = workspace.error();
    } else {
        partial.emplace(*workspace / STAGING_PARTIAL_NAME);
        if (auto cleared = partial->clear(); !cleared) {
            unwritable = cleared.error();
        } else {
            out.reset(::open(partial->path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!out) unwritable = AppError::from_errno(errno);
        }
    }

    TRY_VOID(unseal_backup(vault, in.get(), out ? out.get() : -1));
    if (unwritable) return fail(*unwritable);
    TRY_VOID(out.close());

    // A file the next start would refuse (or, from a newer version, could not
    // migrate) is refused now, while the operator is still looking. The tag
    // has proved this is a snapshot VACUUM INTO wrote, so the quick check
    // suffices here; the next start still runs the full one before taking it over.
    if (auto problem = TRY(replacement_db_problem(partial->path(), DbCheck::Quick)))
        return fail(AppError::custom(fmt::format("备份完整性校验失败: {}", *problem)));

    auto const staging = data_dir / RESTORE_STAGING_FILE_NAME;
    std::error_code error;
    fs::rename(partial->path(), staging, error);
    if (error) return fail(AppError::from_errno(error.value()));
    return staging;
}

Result<void> refuse_writes_until_restart(DbMutex& db)
{
    auto connection = TRY(lock_db(db));
    return connection->refuse_writes(AppError::custom(RESTORE_PENDING_TEXT));
}

namespace {

enum class Disposal { Delete, SetAside };

// A staging file that this start did not take over must not stay under its
// name: a later start would take it over and drop what this run writes.
Takeover give_up_staging(fs::path const& staging, std::string const& failure, Disposal disposal)
{
    auto& logger = log::target(log::TARGET_LIB);
    std::error_code error;
    if (disposal == Disposal::Delete) fs::remove(staging, error);
    else fs::rename(staging, staging.parent_path() / FAILED_STAGING_FILE_NAME, error);
    if (error) {
        auto const why = AppError::from_errno(error.value()).text();
        logger.error("恢复暂存文件无法移开，本次运行不写入数据: {}", why);
        return {TakeoverOutcome::Kept,
                fmt::format("上次暂存的恢复没有完成：{}。当前数据保持不变。暂存的恢复文件也无法移开（{}），"
                            "为免下次启动接管它时丢失修改，本次运行不能写入数据；请排除问题后重启应用，"
                            "届时会再次尝试接管这次恢复。",
                            failure, why)};
    }
    if (disposal == Disposal::Delete)
        return {TakeoverOutcome::Discarded,
                fmt::format("上次暂存的恢复没有完成：{}，已删除。当前数据保持不变；如仍需恢复，请重新从备份恢复。",
                            failure)};
    logger.warn("恢复暂存文件已改名为 {}，以后的启动不再接管", FAILED_STAGING_FILE_NAME);
    return {TakeoverOutcome::SetAside,
            fmt::format("上次暂存的恢复没有完成：{}。当前数据保持不变；暂存的恢复数据已改名为 \"{}\"，"
                        "以后的启动不会再接管它。如仍需恢复，请重新从备份恢复。",
                        failure, FAILED_STAGING_FILE_NAME)};
}

// The "-wal" and "-shm" files of "app.db", and where a take-over keeps them
// until the restored file is in place.
struct Companion {
    fs::path live;
    fs::path aside;
};

std::array<Companion, 2> companions_of(fs::path const& db_path)
{
    auto companion = [](fs::path live) {
        auto aside = with_suffix(live, ASIDE_SUFFIX);
        return Companion{std::move(live), std::move(aside)};
    };
    return {companion(with_suffix(db_path, "-wal")), companion(with_suffix(db_path, "-shm"))};
}

// Whether a take-over left the file aside: it moves files only.
bool set_aside(Companion const& companion)
{
    std::error_code ignored;
    return fs::symlink_status(companion.aside, ignored).type() == fs::file_type::regular;
}

// Puts files a take-over set aside back under their names; a file that cannot
// go back (its name taken, a failed rename) is the error, naming the files,
// so that the person who reads it knows which one to look at.
Result<void> put_back(std::array<Companion, 2> const& companions)
{
    for (auto const& companion : companions) {
        if (!set_aside(companion)) continue;
        auto const live = companion.live.filename().string();
        if (exists_no_follow(companion.live))
            return fail(AppError::io(fmt::format("{}: {}", live, AppError::from_errno(EEXIST).text())));
        if (std::rename(companion.aside.c_str(), companion.live.c_str()) != 0) {
            auto const why = AppError::from_errno(errno).text();
            return fail(AppError::io(fmt::format("{} -> {}: {}", companion.aside.filename().string(), live, why)));
        }
    }
    return {};
}

}  // namespace

Result<Takeover> take_over_restore_staging(fs::path const& data_dir)
{
    auto const staging = data_dir / RESTORE_STAGING_FILE_NAME;
    auto const db_path = data_dir / DB_FILE_NAME;
    auto const companions = companions_of(db_path);
    auto& logger = log::target(log::TARGET_LIB);

    if (!exists_no_follow(staging)) {
        // Set-aside files without a staging file are those of a database a
        // take-over has already replaced (it stopped before dropping them):
        // never to be applied to "app.db", nor to be put back by a later start.
        for (auto const& companion : companions) {
            std::error_code error;
            if (set_aside(companion) && fs::remove(companion.aside, error))
                logger.warn("已删除被恢复替换的旧数据库日志 {}", companion.aside.filename().string());
        }
        return Takeover{};
    }

    // While the staging file is there, set-aside files are "app.db"'s own: a
    // start stopped between moving them and renaming the staging. They go
    // back before anything else, so that whatever this start does next, the
    // database never opens without its log.
    if (auto restored = put_back(companions); !restored) {
        auto const why = restored.error().text();
        logger.error("恢复接管时移开的数据库日志无法放回: {}", why);
        return fail(AppError::custom(fmt::format(
            "上次接管恢复时移开的数据库日志无法放回（{}）；为免丢失数据，本次启动不打开数据库。请排除问题后重启应用。",
            why)));
    }

    if (auto problem = replacement_db_problem(staging); !problem || *problem) {
        auto const reason = problem ? **problem : problem.error().display();
        logger.warn("恢复暂存文件未通过校验，已删除: {}", reason);
        return give_up_staging(staging, fmt::format("暂存的恢复数据未通过校验（{}）", reason), Disposal::Delete);
    }

    // The old write-ahead log must never be applied to the restored file, but
    // it is only dropped once the restored file is in place.
    auto not_taken_over = [&](int err) -> Result<Takeover> {
        TRY_VOID(put_back(companions));
        auto error = AppError::custom(fmt::format("接管恢复数据失败: {}", AppError::from_errno(err).text()));
        logger.warn("恢复暂存接管失败（忽略，继续用现有库）: {}", error.display());
        return give_up_staging(staging, error.text(), Disposal::SetAside);
    };

    for (auto const& companion : companions) {
        if (!exists_no_follow(companion.live)) continue;
        if (std::rename(companion.live.c_str(), companion.aside.c_str()) != 0) return not_taken_over(errno);
    }
    if (std::rename(staging.c_str(), db_path.c_str()) != 0) return not_taken_over(errno);
    for (auto const& companion : companions) {
        std::error_code ignored;
        fs::remove(companion.aside, ignored);
    }
    logger.info("检测到恢复暂存文件，已接管为当前数据库");
    return Takeover{TakeoverOutcome::TakenOver, {}};
}

}  // namespace orvanta
