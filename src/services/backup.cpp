#include "services/backup.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include <fmt/core.h>

#include "clock.hpp"
#include "codec.hpp"
#include "paths.hpp"
#include "random.hpp"
#include "services/config.hpp"
#include "setup.hpp"
#include "util/file_io.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view BACKUP_SUFFIX = ".ovbak";
constexpr char const* WRITE_PROBE_NAME = ".ov_write_probe";
// Plain copies of the database (the snapshot a backup seals, a restore being
// staged) live only in this owner-only folder of the data directory, never in
// the backup folder, which may be shared or synced elsewhere.
constexpr char const* WORKSPACE_DIR_NAME = ".backup-work";
constexpr char const* SNAPSHOT_FILE_NAME = "snapshot.db";
// The staged database is written here and renamed once it has passed its
// checks, so a half-written or unsound file never becomes the pending restore.
constexpr char const* STAGING_PARTIAL_NAME = "restore-staging.db.partial";
// A backup is written under a temporary name and renamed when it is whole.
// The name has no ".ovbak" extension, so a half-written file is never listed.
// Programs of several data folders may share one backup folder: the name
// carries a tag of the data folder whose program writes it (then the process
// and a random part), and the writer holds a lock on the file, so that each
// program removes only its own partial files that nobody is writing.
constexpr std::string_view PARTIAL_BACKUP_PREFIX = ".orvanta-backup-";
constexpr std::string_view PARTIAL_BACKUP_SUFFIX = ".partial";
// Copies of a name already taken get "_2", "_3", ... up to this many.
constexpr int MAX_NAME_COPIES = 10000;

// Backup files stream through in pieces of this size, so memory stays flat
// whatever the size of the database.
constexpr size_t STREAM_CHUNK = size_t{1} << 20;

// The length of the backup file of an `n`-byte snapshot: base64 of nonce,
// ciphertext of the snapshot's base64 text, and tag.
constexpr uint64_t sealed_backup_size(uint64_t n)
{
    uint64_t const inner = (n + 2) / 3 * 4;
    return (VAULT_NONCE_SIZE + inner + VAULT_TAG_SIZE + 2) / 3 * 4;
}
// The largest database this program can have: SQLite's limit of 1073741823
// pages of 4096 bytes (its default page size, which nothing here changes and
// VACUUM INTO keeps), about 4 TiB. No real backup is longer than the file of
// such a database (about 7.1 TiB); anything longer is not a backup.
constexpr uint64_t MAX_BACKUP_FILE_SIZE = sealed_backup_size(uint64_t{4096} * 1073741823);

constexpr char const* NOT_A_REGULAR_FILE = "不是普通文件";
// The decoder's own text would quote a byte and its offset of whatever file
// was named, so a malformed backup gets this fixed text.
constexpr char const* MALFORMED_BACKUP_TEXT = "备份文件不是有效的 base64 文本";
constexpr char const* DECRYPT_FAILED = "解密失败（密钥不匹配或数据被篡改）";

// A database file and its SQLite side files, removed when this goes out of
// scope, whichever way the operation ends.
class TransientDbFile {
public:
    explicit TransientDbFile(fs::path path) : m_path(std::move(path)) {}
    TransientDbFile(TransientDbFile const&) = delete;
    TransientDbFile& operator=(TransientDbFile const&) = delete;
    ~TransientDbFile() { remove_side_files(); }
    fs::path const& path() const { return m_path; }
    // Removes the file itself (failure is an error) and its side files.
    Result<void> clear() const
    {
        std::error_code error;
        fs::remove(m_path, error);
        if (error) return fail(AppError::from_errno(error.value()));
        remove_side_files();
        return {};
    }

private:
    void remove_side_files() const
    {
        for (auto suffix : {"", "-wal", "-shm", "-journal"}) {
            std::error_code ignored;
            fs::remove(with_suffix(m_path, suffix), ignored);
        }
    }
    fs::path m_path;
};

// An open file descriptor, closed when this goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    explicit operator bool() const { return m_fd >= 0; }
    // Closes now, so that a failed close is seen.
    Result<void> close()
    {
        int const fd = std::exchange(m_fd, -1);
        if (fd >= 0 && ::close(fd) != 0) return fail(AppError::from_errno(errno));
        return {};
    }

private:
    int m_fd;
};

std::span<uint8_t const> bytes_of(std::string_view text)
{
    return {reinterpret_cast<uint8_t const*>(text.data()), text.size()};
}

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

// The owner-only folder for plain copies of the database, created when
// missing. Whatever else holds its name (a file, a link) is removed rather
// than written through.
Result<fs::path> backup_workspace(fs::path const& data_dir)
{
    auto const dir = data_dir / WORKSPACE_DIR_NAME;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::mkdir(dir.c_str(), 0700) == 0) return dir;
        if (errno != EEXIST) return fail(AppError::from_errno(errno));
        struct stat info {};
        if (::lstat(dir.c_str(), &info) != 0) return fail(AppError::from_errno(errno));
        if (S_ISDIR(info.st_mode)) {
            if ((info.st_mode & 07777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
                return fail(AppError::from_errno(errno));
            return dir;
        }
        if (::unlink(dir.c_str()) != 0) return fail(AppError::from_errno(errno));
    }
    return fail(AppError::from_errno(EEXIST));
}

bool is_own_partial_name(std::string_view name, std::string_view own_prefix)
{
    return name.starts_with(own_prefix) && name.ends_with(PARTIAL_BACKUP_SUFFIX);
}

// Removes `path`, a partial backup file of this data folder, unless a backup
// still writes it (and so holds its lock).
void remove_unless_written(fs::path const& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return;
    if (S_ISREG(info.st_mode)) {
        Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd) return;
        // Held: a backup is writing it. A file system without locks cannot
        // tell; only this program writes these names, one backup at a time.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return;
    }
    ::unlink(path.c_str());
}

// Removes this data folder's partial backup files in `dir` that no backup is writing.
void remove_own_partials(fs::path const& dir, std::string const& own_prefix)
{
    std::error_code error;
    fs::directory_iterator entries(dir, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error))
        if (is_own_partial_name(entries->path().filename().native(), own_prefix))
            remove_unless_written(entries->path());
}

// Earlier versions took the plain snapshot ".<stem>.snap.tmp" in the backup
// folder itself; an interrupted backup left it there.
bool is_old_snapshot_name(std::string_view name)
{
    if (!name.starts_with('.')) return false;
    for (std::string_view suffix : {".snap.tmp", ".snap.tmp-wal", ".snap.tmp-shm", ".snap.tmp-journal"})
        if (name.ends_with(suffix) && name.size() > suffix.size() + 1) return true;
    return false;
}

// Removes what interrupted backups left in the backup folder: this data
// folder's half-written backup files and plain snapshots of earlier versions.
// Best effort: a leftover that cannot go stays harmless to the backup being made.
void remove_backup_leftovers(fs::path const& dir, std::string const& own_prefix)
{
    remove_own_partials(dir, own_prefix);
    std::error_code error;
    fs::directory_iterator entries(dir, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        if (!is_old_snapshot_name(entries->path().filename().native())) continue;
        struct stat info {};
        if (::lstat(entries->path().c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(entries->path().c_str());
    }
}

// Writes the backup file of the snapshot read from `in`: the snapshot's base64
// text, sealed, in base64 again, a piece at a time.
Result<void> seal_snapshot(CredentialVault const& vault, int in, int out)
{
    auto sealer = TRY(VaultSealer::begin(vault));
    Base64Encoder inner;
    Base64Encoder outer;
    std::vector<uint8_t> chunk(STREAM_CHUNK);
    std::string text;
    std::vector<uint8_t> sealed;
    std::string written;
    outer.update(sealer.nonce(), written);

    auto seal_text = [&]() -> Result<void> {
        sealed.resize(text.size());
        TRY_VOID(sealer.update(bytes_of(text), sealed.data()));
        outer.update(sealed, written);
        TRY_VOID(write_all(out, bytes_of(written)));
        text.clear();
        written.clear();
        return {};
    };
    for (;;) {
        size_t const got = TRY(read_full(in, chunk));
        if (got == 0) break;
        inner.update(std::span(chunk.data(), got), text);
        TRY_VOID(seal_text());
        if (got < chunk.size()) break;
    }
    inner.finish(text);
    TRY_VOID(seal_text());
    auto const tag = TRY(sealer.finish());
    outer.update(tag, written);
    outer.finish(written);
    return write_all(out, bytes_of(written));
}

Result<void> sync_dir(fs::path const& dir)
{
    Descriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return fail(AppError::from_errno(errno));
    // Some file systems cannot sync a folder; the rename is then as durable as they make it.
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP) return fail(AppError::from_errno(errno));
    return fd.close();
}

// Gives the finished file `partial` its backup name: "<stem>.ovbak", or
// "<stem>_2.ovbak", "<stem>_3.ovbak", ... when that is taken. Never replaces
// anything.
Result<fs::path> place_backup(fs::path const& partial, fs::path const& dir, std::string const& stem)
{
    for (int copy = 1; copy <= MAX_NAME_COPIES; ++copy) {
        std::string name = copy == 1 ? stem : fmt::format("{}_{}", stem, copy);
        auto target = dir / (name + std::string(BACKUP_SUFFIX));
        if (TRY(rename_no_replace(partial, target))) return target;
    }
    return fail(AppError::from_errno(EEXIST));
}

// Opens a file named as a backup for reading: only a regular file, and
// without waiting on a pipe or a device. Failures are "读取备份失败: ...".
Result<Descriptor> open_backup_file(fs::path const& path)
{
    auto refused = [](std::string const& why) { return fail(AppError::custom(fmt::format("读取备份失败: {}", why))); };
    auto system_refused = [&](int err) { return refused(AppError::from_errno(err).text()); };
    if (path.native().find('\0') != std::string::npos) return system_refused(EINVAL);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return system_refused(errno);
    if (S_ISDIR(info.st_mode)) return system_refused(EISDIR);
    if (!S_ISREG(info.st_mode)) return refused(NOT_A_REGULAR_FILE);
    // Non-blocking, in case the name was swapped for a pipe since the look.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return system_refused(errno);
    if (::fstat(fd.get(), &info) != 0) return system_refused(errno);
    if (S_ISDIR(info.st_mode)) return system_refused(EISDIR);
    if (!S_ISREG(info.st_mode)) return refused(NOT_A_REGULAR_FILE);
    if (static_cast<uint64_t>(info.st_size) > MAX_BACKUP_FILE_SIZE) return system_refused(EFBIG);
    int const flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return system_refused(errno);
    return fd;
}

// Whether a backup file was read to its end or given up part-way.
enum class FileRead { Whole, Partly };

// Opens a backup file as it is read, a piece at a time, and writes the
// snapshot inside it to `out`. Every fault is only noted where it is found;
// finish() then answers the one that opening the whole file at once would
// have answered first, and only once the tag has proved the content is ours
// is any of it reported or kept. The one exception: a byte that is not
// base64 cannot belong to a backup, so reading stops after the piece that
// holds it (stopped()), and only the bytes read so far decide between the
// UTF-8 and the base64 complaint.
class BackupReader {
public:
    BackupReader(CredentialVault const& vault, int out) : m_vault(vault), m_out(out) {}

    void update(std::span<uint8_t const> file_bytes)
    {
        std::string_view const text(reinterpret_cast<char const*>(file_bytes.data()), file_bytes.size());
        m_file_utf8.update(text);
        if (m_outer.failed()) return;
        m_sealed.clear();
        m_outer.update(text, m_sealed);
        take_sealed(m_sealed);
    }

    // True once the file has shown it is not a backup: nothing further can change that.
    bool stopped() const { return m_outer.failed(); }

    Result<void> finish(FileRead read)
    {
        m_sealed.clear();
        bool const outer_ok = m_outer.finish(m_sealed);
        if (outer_ok) take_sealed(m_sealed);
        // A file left unread may go on to finish a character its read part ends inside.
        bool const not_text = read == FileRead::Whole ? m_file_utf8.finish().has_value() : m_file_utf8.failed();
        if (not_text) return fail(AppError::custom("读取备份失败: stream did not contain valid UTF-8"));
        if (!outer_ok) return fail(AppError::custom(fmt::format("base64 解码失败: {}", MALFORMED_BACKUP_TEXT)));
        if (m_sealed_size <= VAULT_NONCE_SIZE) return fail(AppError::custom("密文长度异常"));
        if (m_sealed_size < VAULT_NONCE_SIZE + VAULT_TAG_SIZE || !m_opener || m_cipher_failed ||
            !m_opener->finish(std::span<uint8_t const, VAULT_TAG_SIZE>(m_held.data(), VAULT_TAG_SIZE)))
            return fail(AppError::custom(DECRYPT_FAILED));
        if (auto const& error = m_text_utf8.finish())
            return fail(AppError::custom(fmt::format("UTF-8 解码失败: {}", *error)));
        m_snapshot.clear();
        if (m_inner.finish(m_snapshot)) write_snapshot();
        if (m_inner.failed())
            return fail(AppError::custom(fmt::format("备份内容 base64 解码失败: {}", m_inner.error())));
        if (m_write_error) return fail(*m_write_error);
        return {};
    }

private:
    // Sealed bytes in order: the nonce, then everything but the last 16 bytes
    // (which may be the tag) goes to the cipher.
    void take_sealed(std::span<uint8_t const> bytes)
    {
        m_sealed_size += bytes.size();
        while (!bytes.empty() && m_nonce_size < VAULT_NONCE_SIZE) {
            m_nonce[m_nonce_size++] = bytes.front();
            bytes = bytes.subspan(1);
            if (m_nonce_size == VAULT_NONCE_SIZE) m_opener = VaultOpener::begin(m_vault, m_nonce);
        }
        if (bytes.empty()) return;
        if (bytes.size() >= VAULT_TAG_SIZE) {
            open(m_held);
            open(bytes.first(bytes.size() - VAULT_TAG_SIZE));
            m_held.assign(bytes.end() - VAULT_TAG_SIZE, bytes.end());
            return;
        }
        m_held.insert(m_held.end(), bytes.begin(), bytes.end());
        if (m_held.size() > VAULT_TAG_SIZE) {
            size_t const ready = m_held.size() - VAULT_TAG_SIZE;
            std::vector<uint8_t> const ahead(m_held.begin(), m_held.begin() + static_cast<ptrdiff_t>(ready));
            m_held.erase(m_held.begin(), m_held.begin() + static_cast<ptrdiff_t>(ready));
            open(ahead);
        }
    }

    void open(std::span<uint8_t const> sealed)
    {
        if (sealed.empty() || !m_opener || m_cipher_failed) return;
        m_text.resize(sealed.size());
        if (!m_opener->update(sealed, m_text.data())) {
            m_cipher_failed = true;
            return;
        }
        std::string_view const text(reinterpret_cast<char const*>(m_text.data()), m_text.size());
        m_text_utf8.update(text);
        m_snapshot.clear();
        if (m_inner.update(text, m_snapshot)) write_snapshot();
    }

    void write_snapshot()
    {
        if (m_out < 0 || m_write_error || m_snapshot.empty()) return;
        if (auto written = write_all(m_out, m_snapshot); !written) m_write_error = written.error();
    }

    CredentialVault const& m_vault;
    int m_out;
    Utf8Checker m_file_utf8;
    Base64Decoder m_outer;
    std::vector<uint8_t> m_sealed;
    uint64_t m_sealed_size = 0;
    std::array<uint8_t, VAULT_NONCE_SIZE> m_nonce{};
    size_t m_nonce_size = 0;
    std::optional<VaultOpener> m_opener;
    bool m_cipher_failed = false;
    std::vector<uint8_t> m_held;
    std::vector<uint8_t> m_text;
    Utf8Checker m_text_utf8;
    Base64Decoder m_inner;
    std::vector<uint8_t> m_snapshot;
    std::optional<AppError> m_write_error;
};

}  // namespace

Result<fs::path> resolve_backup_dir(db::Connection& connection, fs::path const& data_dir)
{
    auto value = TRY(config_get(connection, config_keys::BACKUP_DIR));
    if (value && !text::is_blank(*value)) return fs::path(text::trim(*value));
    return data_dir / DEFAULT_BACKUP_DIR_NAME;
}

Result<void> clear_backup_dir_setting(db::Connection& connection)
{
    TRY_VOID(db::execute(connection, "DELETE FROM app_config WHERE key = ?1", {config_keys::BACKUP_DIR}));
    return {};
}

Result<std::string> integrity_check(db::Connection& connection)
{
    return db::query_one<std::string>(connection, "PRAGMA integrity_check", {}, db::read_text0);
}

Result<void> snapshot_database(db::Connection& connection, fs::path const& target)
{
    TRY_VOID(db::execute(connection, "VACUUM INTO ?1", {std::string_view(target.native())}));
    return {};
}

Result<std::string> backup_stem(std::optional<std::string> const& name)
{
    std::string chosen = name && !text::is_blank(*name) ? *name : default_backup_stem();
    // A name is taken as it is or refused: never one with a folder in it, nor
    // one whose characters show something other than the file's real name.
    if (has_control_character(chosen) || text::has_hidden_character(chosen) || chosen.find('/') != std::string::npos)
        return fail(AppError::invalid_input("非法文件名"));
    auto file_name = last_path_component(chosen);
    if (!file_name) return fail(AppError::invalid_input("非法文件名"));
    std::string stem = std::move(*file_name);
    if (stem.ends_with(BACKUP_SUFFIX)) stem.resize(stem.size() - BACKUP_SUFFIX.size());
    // ".ovbak" alone has no extension: such a file could never be listed.
    if (stem.empty()) return fail(AppError::invalid_input("非法文件名"));
    return stem;
}

Result<fs::path> write_backup(CredentialVault const& vault, fs::path const& data_dir, fs::path const& dir,
                              std::string const& stem, SnapshotStep const& take_snapshot)
{
    TRY_VOID(create_dir_all(dir));
    // The snapshot is the unencrypted database: it must not outlive this call.
    TransientDbFile const snapshot(TRY(backup_workspace(data_dir)) / SNAPSHOT_FILE_NAME);
    TRY_VOID(snapshot.clear());
    if (!text::is_valid_utf8(snapshot.path().native())) return fail(AppError::custom("临时快照路径非法"));
    auto const own_prefix = partial_backup_prefix(data_dir);
    remove_backup_leftovers(dir, own_prefix);

    TRY_VOID(take_snapshot(snapshot.path()));
    Descriptor in(::open(snapshot.path().c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) return fail(AppError::from_errno(errno));

    std::string tag;
    for (uint8_t byte : random_bytes(8)) tag += fmt::format("{:02x}", byte);
    auto const partial = dir / fmt::format("{}{}-{}{}", own_prefix, ::getpid(), tag, PARTIAL_BACKUP_SUFFIX);
    Descriptor out(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) return fail(AppError::from_errno(errno));
    // Held until the file is closed: it tells the cleaning of leftovers that
    // this file is being written. Without lock support the name alone tells.
    (void)::flock(out.get(), LOCK_EX | LOCK_NB);
    auto written = [&]() -> Result<fs::path> {
        TRY_VOID(seal_snapshot(vault, in.get(), out.get()));
        if (::fsync(out.get()) != 0) return fail(AppError::from_errno(errno));
        TRY_VOID(out.close());
        auto placed = TRY(place_backup(partial, dir, stem));
        TRY_VOID(sync_dir(dir));
        return placed;
    }();
    if (!written) ::unlink(partial.c_str());
    return written;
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

    BackupReader reader(vault, out ? out.get() : -1);
    std::vector<uint8_t> chunk(STREAM_CHUNK);
    uint64_t total = 0;
    auto read = FileRead::Whole;
    for (;;) {
        auto got = read_full(in.get(), chunk);
        if (!got) return fail(AppError::custom(fmt::format("读取备份失败: {}", got.error().text())));
        if (*got == 0) break;
        total += *got;
        // The file may have grown since it was measured.
        if (total > MAX_BACKUP_FILE_SIZE)
            return fail(AppError::custom(fmt::format("读取备份失败: {}", AppError::from_errno(EFBIG).text())));
        reader.update(std::span(chunk.data(), *got));
        if (*got < chunk.size()) break;
        if (reader.stopped()) {
            read = FileRead::Partly;
            break;
        }
    }
    TRY_VOID(reader.finish(read));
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

void remove_stale_backup_copies(fs::path const& data_dir)
{
    std::error_code ignored;
    fs::remove_all(data_dir / WORKSPACE_DIR_NAME, ignored);
}

std::string partial_backup_prefix(fs::path const& data_dir)
{
    std::error_code error;
    auto absolute = fs::absolute(data_dir, error);
    auto const digest = sha256(std::string_view((error ? data_dir : absolute).lexically_normal().native()));
    return fmt::format("{}{}-", PARTIAL_BACKUP_PREFIX, hex_encode_32(digest).substr(0, 16));
}

void remove_stale_partial_backups(db::Connection& connection, fs::path const& data_dir)
{
    auto dir = resolve_backup_dir(connection, data_dir);
    if (dir) remove_own_partials(*dir, partial_backup_prefix(data_dir));
}

Result<void> delete_backup_file(fs::path const& dir, std::string const& name)
{
    auto file_name = last_path_component(name);
    // A NUL would end the name early: "x\0.ovbak" would delete "x".
    if (!file_name || name.find('\0') != std::string::npos) return fail(AppError::invalid_input("非法备份文件名"));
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
