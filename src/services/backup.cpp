#include "services/backup.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>

#include <fmt/core.h>

#include "clock.hpp"
#include "codec.hpp"
#include "paths.hpp"
#include "services/config.hpp"
#include "setup.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view BACKUP_SUFFIX = ".ovbak";
constexpr char const* WRITE_PROBE_NAME = ".ov_write_probe";
// The staged database is written here and renamed once it has passed its
// checks, so a half-written or unsound file never becomes the pending restore.
constexpr char const* STAGING_PARTIAL_NAME = ".restore-staging.db.partial";

// A database file and its SQLite side files, removed when this goes out of
// scope, whichever way the operation ends.
class TransientDbFile {
public:
    explicit TransientDbFile(fs::path path) : m_path(std::move(path)) {}
    TransientDbFile(TransientDbFile const&) = delete;
    TransientDbFile& operator=(TransientDbFile const&) = delete;
    ~TransientDbFile()
    {
        for (auto suffix : {"", "-wal", "-shm", "-journal"}) {
            std::error_code ignored;
            fs::remove(with_suffix(m_path, suffix), ignored);
        }
    }
    fs::path const& path() const { return m_path; }

private:
    fs::path m_path;
};

Result<void> create_dir_all(fs::path const& dir)
{
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) return fail(AppError::from_errno(error.value()));
    return {};
}

std::string default_backup_stem()
{
    auto now = local_now();
    return fmt::format("orvanta_{:04}{:02}{:02}_{:02}{:02}{:02}", now.year, now.month, now.day, now.hour, now.minute,
                       now.second);
}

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

Result<fs::path> resolve_backup_dir(DbMutex& db, fs::path const& data_dir)
{
    auto value = TRY(config_get(db, config_keys::BACKUP_DIR));
    if (value && !text::is_blank(*value)) return fs::path(text::trim(*value));
    return data_dir / DEFAULT_BACKUP_DIR_NAME;
}

Result<std::string> backup_stem(std::optional<std::string> const& name)
{
    std::string chosen = name && !text::is_blank(*name) ? *name : default_backup_stem();
    auto file_name = last_path_component(chosen);
    if (!file_name) return fail(AppError::invalid_input("非法文件名"));
    std::string stem = std::move(*file_name);
    if (stem.ends_with(BACKUP_SUFFIX)) stem.resize(stem.size() - BACKUP_SUFFIX.size());
    // ".ovbak" alone has no extension: such a file could never be listed.
    if (stem.empty()) return fail(AppError::invalid_input("非法文件名"));
    return stem;
}

Result<fs::path> write_backup(AppState& state, fs::path const& dir, std::string const& stem)
{
    TRY_VOID(create_dir_all(dir));
    auto const backup_path = dir / (stem + std::string(BACKUP_SUFFIX));
    // The snapshot is the unencrypted database: it must not outlive this call.
    TransientDbFile const snapshot(dir / fmt::format(".{}.snap.tmp", stem));

    std::error_code error;
    fs::remove(snapshot.path(), error);
    if (error) return fail(AppError::from_errno(error.value()));
    if (!text::is_valid_utf8(snapshot.path().native())) return fail(AppError::custom("临时快照路径非法"));

    {
        auto connection = TRY(lock_db(state.db));
        TRY_VOID(db::execute(*connection, "VACUUM INTO ?1", {std::string_view(snapshot.path().native())}));
    }
    auto bytes = TRY(read_file(snapshot.path()));
    auto sealed = TRY(vault_encrypt(state.vault, base64_encode(bytes)));
    TRY_VOID(write_file(backup_path, sealed));
    return backup_path;
}

Result<std::vector<BackupInfo>> list_backup_files(fs::path const& dir)
{
    std::error_code error;
    if (!fs::exists(dir, error)) return std::vector<BackupInfo>{};

    std::vector<BackupInfo> backups;
    fs::directory_iterator entries(dir, error);
    if (error) return fail(AppError::from_errno(error.value()));
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) return fail(AppError::from_errno(error.value()));
        auto const& path = entries->path();
        std::string const file_name = path.filename().native();
        if (file_extension(file_name) != BACKUP_EXTENSION) continue;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) return fail(AppError::from_errno(errno));
        backups.push_back(BackupInfo{
            .name = text::is_valid_utf8(file_name) ? file_name : std::string(),
            .path = text::path_text(path),
            .size_bytes = static_cast<int64_t>(info.st_size),
            .modified_at = local_time_text(info.st_mtim),
        });
    }
    if (error) return fail(AppError::from_errno(error.value()));
    std::stable_sort(backups.begin(), backups.end(),
                     [](BackupInfo const& a, BackupInfo const& b) { return a.modified_at > b.modified_at; });
    return backups;
}

Result<fs::path> stage_restore(CredentialVault const& vault, fs::path const& data_dir, fs::path const& backup_path)
{
    auto content = read_file(backup_path);
    if (!content) return fail(AppError::custom(fmt::format("读取备份失败: {}", content.error().text())));
    if (text::utf8_error(*content)) return fail(AppError::custom("读取备份失败: stream did not contain valid UTF-8"));
    auto opened = TRY(vault_decrypt(vault, *content));
    auto bytes = base64_decode(opened);
    if (!bytes) return fail(AppError::custom(fmt::format("备份内容 base64 解码失败: {}", bytes.error())));

    TransientDbFile const partial(data_dir / STAGING_PARTIAL_NAME);
    TRY_VOID(write_file(partial.path(),
                        std::string_view(reinterpret_cast<char const*>(bytes->data()), bytes->size())));
    // A file the next start would refuse (or, from a newer version, could not
    // migrate) is refused now, while the operator is still looking.
    if (auto problem = TRY(replacement_db_problem(partial.path())))
        return fail(AppError::custom(fmt::format("备份完整性校验失败: {}", *problem)));

    auto const staging = data_dir / RESTORE_STAGING_FILE_NAME;
    std::error_code error;
    fs::rename(partial.path(), staging, error);
    if (error) return fail(AppError::from_errno(error.value()));
    return staging;
}

Result<void> delete_backup_file(fs::path const& dir, std::string const& name)
{
    auto file_name = last_path_component(name);
    if (!file_name) return fail(AppError::invalid_input("非法备份文件名"));
    if (*file_name != name) return fail(AppError::invalid_input("备份文件名不能包含路径"));
    if (file_extension(name) != BACKUP_EXTENSION) return fail(AppError::invalid_input("只能删除 .ovbak 备份文件"));

    auto const path = dir / name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return fail(AppError::not_found(fmt::format("备份不存在: {}", name)));
    if (::unlink(path.c_str()) != 0) return fail(AppError::from_errno(errno));
    return {};
}

Result<std::string> prepare_backup_dir(std::string const& dir)
{
    auto trimmed = text::trim(dir);
    if (trimmed.empty()) return fail(AppError::invalid_input("备份目录不能为空"));
    fs::path const path(trimmed);

    std::error_code error;
    if (!fs::exists(path, error)) TRY_VOID(create_dir_all(path));
    if (!fs::is_directory(path, error)) return fail(AppError::invalid_input("所选路径不是文件夹"));

    auto const probe = path / WRITE_PROBE_NAME;
    if (auto written = write_file(probe, "ok"); !written)
        return fail(AppError::custom(fmt::format("备份目录不可写: {}", written.error().text())));
    fs::remove(probe, error);
    return trimmed;
}

}  // namespace orvanta
