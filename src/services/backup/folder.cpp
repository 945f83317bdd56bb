/*
 * Finds, checks, lists and deletes the backup folder's "*.ovbak" files. resolve_backup_dir reads
 * the setting from the database and otherwise falls back to the data directory's default folder.
 * prepare_backup_dir accepts a folder chosen by the user only after creating it and writing a
 * probe file into it. list_backup_files reads each matching entry's metadata and sorts the entries
 * by local modification time, and delete_backup_file accepts only a bare file name. Failures come
 * back as Result errors, mostly built from errno values.
 */
#include "services/backup/folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>

#include <fmt/core.h>

#include "paths.hpp"
#include "services/config.hpp"
#include "util/clock.hpp"
#include "util/file_io.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace fs = std::filesystem;

namespace {

constexpr char const* WRITE_PROBE_NAME = ".ov_write_probe";

// Only the whole seconds of the stat time are used. When localtime_r fails the text is empty, and
// list_backup_files then sorts that entry last.
std::string local_time_text(struct timespec const& when)
{
    struct tm local {};
    if (!localtime_r(&when.tv_sec, &local)) return {};
    return format_local_datetime(LocalTime{
        .year = local.tm_year + 1900,
        .month = static_cast<unsigned>(local.tm_mon + 1),
        .day = static_cast<unsigned>(local.tm_mday),
        .hour = static_cast<unsigned>(local.tm_hour),
        .minute = static_cast<unsigned>(local.tm_min),
        .second = static_cast<unsigned>(local.tm_sec),
    });
}

}  // namespace

Result<fs::path> resolve_backup_dir(db::Connection& connection, fs::path const& data_dir)
{
    auto value = TRY(config_get(connection, config_keys::BACKUP_DIR));
    // A setting that is only whitespace counts as unset; "  /mnt/b  " resolves to "/mnt/b".
    if (value && !text::is_blank(*value)) return fs::path(text::trim(*value));
    return data_dir / DEFAULT_BACKUP_DIR_NAME;
}

Result<void> clear_backup_dir_setting(db::Connection& connection)
{
    TRY_VOID(db::execute(connection, "DELETE FROM app_config WHERE key = ?1", {config_keys::BACKUP_DIR}));
    return {};
}

Result<void> create_backup_dir(fs::path const& dir)
{
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) return fail(AppError::from_errno(error.value()));
    return {};
}

Result<std::string> prepare_backup_dir(std::string const& dir)
{
    auto trimmed = text::trim(dir);
    if (trimmed.empty()) return fail(AppError::invalid_input("备份目录不能为空"));
    fs::path const path(trimmed);

    std::error_code error;
    // A missing folder is created with its parents before the directory test, so a path naming an
    // existing file is refused rather than replaced.
    if (!fs::exists(path, error)) TRY_VOID(create_backup_dir(path));
    if (!fs::is_directory(path, error)) return fail(AppError::invalid_input("所选路径不是文件夹"));

    // Writability is proved by actually writing a file, since permission bits alone may not
    // reflect the file system's answer.
    auto const probe = path / WRITE_PROBE_NAME;
    if (auto written = write_file(probe, "ok"); !written)
        return fail(AppError::custom(fmt::format("备份目录不可写: {}", written.error().text())));
    fs::remove(probe, error);
    return trimmed;
}

Result<std::vector<BackupInfo>> list_backup_files(fs::path const& dir)
{
    std::error_code error;
    // A folder that does not exist gives an empty list, not an error.
    if (!fs::exists(dir, error)) return std::vector<BackupInfo>{};

    std::vector<BackupInfo> backups;
    fs::directory_iterator entries(dir, error);
    if (error) return fail(AppError::from_errno(error.value()));
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) return fail(AppError::from_errno(error.value()));
        auto const& path = entries->path();
        std::string const file_name = path.filename().native();
        // Only the exact "ovbak" extension counts, so the probe file and half-written backups
        // never appear.
        if (file_extension(file_name) != BACKUP_EXTENSION) continue;
        struct stat info {};
        // lstat does not follow links, so a symlink reports its own size and time.
        if (::lstat(path.c_str(), &info) != 0) return fail(AppError::from_errno(errno));
        backups.push_back(BackupInfo{
            .name = text::is_valid_utf8(file_name) ? file_name : std::string(),
            .path = text::path_text(path),
            .size_bytes = static_cast<int64_t>(info.st_size),
            .modified_at = local_time_text(info.st_mtim),
        });
    }
    if (error) return fail(AppError::from_errno(error.value()));
    // The fixed-width "%Y-%m-%d %H:%M:%S" text sorts lexically in time order; stable_sort keeps
    // directory order within the same second.
    std::stable_sort(backups.begin(), backups.end(),
                     [](BackupInfo const& a, BackupInfo const& b) { return a.modified_at > b.modified_at; });
    return backups;
}

Result<void> delete_backup_file(fs::path const& dir, std::string const& name)
{
    auto file_name = last_path_component(name);
    // A NUL would end the name early: "x\0.ovbak" would delete "x".
    if (!file_name || name.find('\0') != std::string::npos) return fail(AppError::invalid_input("非法备份文件名"));
    // Comparing the last component with the whole name refuses "sub/x.ovbak" and "../x.ovbak".
    if (*file_name != name) return fail(AppError::invalid_input("备份文件名不能包含路径"));
    if (file_extension(name) != BACKUP_EXTENSION) return fail(AppError::invalid_input("只能删除 .ovbak 备份文件"));

    auto const path = dir / name;
    struct stat info {};
    // Checking first makes a missing file a not-found error; unlink then removes a symlink itself,
    // never its target.
    if (::lstat(path.c_str(), &info) != 0) return fail(AppError::not_found(fmt::format("备份不存在: {}", name)));
    if (::unlink(path.c_str()) != 0) return fail(AppError::from_errno(errno));
    return {};
}

}  // namespace orvanta
