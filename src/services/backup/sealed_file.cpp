#include "services/backup/sealed_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "util/codec.hpp"
#include "util/file_io.hpp"

namespace orvanta {

namespace fs = std::filesystem;

namespace {

// Backup files stream through in pieces of this size.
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

std::span<uint8_t const> bytes_of(std::string_view text)
{
    return {reinterpret_cast<uint8_t const*>(text.data()), text.size()};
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

Result<void> unseal_backup(CredentialVault const& vault, int in, int out)
{
    BackupReader reader(vault, out);
    std::vector<uint8_t> chunk(STREAM_CHUNK);
    uint64_t total = 0;
    auto read = FileRead::Whole;
    for (;;) {
        auto got = read_full(in, chunk);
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
    return reader.finish(read);
}

}  // namespace orvanta
