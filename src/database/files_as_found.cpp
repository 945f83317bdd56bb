#include "database/files_as_found.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "util/file_io.hpp"

namespace orvanta::db {

namespace {

bool is_there(std::filesystem::path const& path)
{
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

}  // namespace

FilesAsFound FilesAsFound::note(std::filesystem::path const& db_path)
{
    FilesAsFound found;
    auto const file = [](std::filesystem::path path) {
        bool const there = is_there(path);
        return File{std::move(path), there};
    };
    found.m_database = file(db_path);
    found.m_log = file(with_suffix(db_path, "-wal"));
    found.m_index = file(with_suffix(db_path, "-shm"));
    // An index that cannot be read is left to whatever SQLite makes of it.
    if (found.m_index.existed)
        if (auto bytes = read_file(found.m_index.path)) found.m_index_bytes = std::move(*bytes);
    return found;
}

void FilesAsFound::close_leaving_them(std::unique_ptr<Connection> connection) const
{
    if (connection) {
        connection->keep_log_on_close();
        connection.reset();
    }
    std::error_code ignored;
    for (auto const* file : {&m_index, &m_log, &m_database})
        if (!file->existed) std::filesystem::remove(file->path, ignored);
    if (!m_index_bytes) return;
    // In place, so that the file keeps its owner and mode.
    int fd = ::open(m_index.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    (void)write_all(fd, *m_index_bytes);
    ::close(fd);
}

}  // namespace orvanta::db
