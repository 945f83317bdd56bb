/*
 * Wraps SQLiteCpp for the app: opens the database file owner-only with foreign keys on, binds
 * parameters, reads typed columns by name or index, runs statements and keeps transactions. SQLite
 * calls run inside guarded, which turns exceptions into AppError results and maps a full or
 * read-only file to an unwritable error and a busy lock to in-use. A connection can be set to
 * refuse writes with a stored reason, and guarded reports that reason for read-only failures.
 * copy_into lifts the refusal briefly for VACUUM INTO, and Transaction begins IMMEDIATE and rolls
 * back on destruction unless committed.
 */
#include "database/db.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fmt/core.h>

#include <SQLiteCpp/Exception.h>

namespace orvanta::db {

namespace {

// A full disk or a file that cannot be written fails every later write too.
AppError database_error(SQLite::Exception const& e)
{
    // The mask keeps only the primary result code, so every extended form of full, read-only or
    // busy maps like its primary code.
    int const code = e.getErrorCode() & 0xff;
    if (code == SQLITE_FULL || code == SQLITE_READONLY) return AppError::database_unwritable(e.what());
    if (code == SQLITE_BUSY) return AppError::database_in_use(e.what());
    return AppError::database(e.what());
}

// Any other std::exception, such as bad_alloc, becomes a plain database error instead of escaping.
template <typename F>
auto guarded(F&& body) -> decltype(body())
{
    try {
        return body();
    } catch (SQLite::Exception const& e) {
        return fail(database_error(e));
    } catch (std::exception const& e) {
        return fail(AppError::database(e.what()));
    }
}

// The same for a statement on `connection`: a write it refuses fails with the
// reason it was given, not SQLite's "attempt to write a readonly database"
// (which a file opened read-only gives too).
template <typename F>
auto guarded(Connection const& connection, F&& body) -> decltype(body())
{
    try {
        return body();
    } catch (SQLite::Exception const& e) {
        // This compares the unmasked code with the plain read-only code, and it takes effect only
        // when the connection holds a refusal.
        if (e.getErrorCode() == SQLITE_READONLY && connection.write_refusal()) return fail(*connection.write_refusal());
        return fail(database_error(e));
    } catch (std::exception const& e) {
        return fail(AppError::database(e.what()));
    }
}

// Gives the type words used in expect's messages; any code other than the four named, NULL
// included, reads as Null.
std::string_view type_name(int sqlite_type)
{
    switch (sqlite_type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
    }
}

}  // namespace

void bind_param(SQLite::Statement& statement, int index, Param const& param)
{
    std::visit(
        [&](auto const& value) {
            using V = std::decay_t<decltype(value)>;
            // nullptr binds NULL; integers, doubles and strings bind directly; a string_view is
            // copied into a string first; any other alternative binds as a blob from its data and
            // size.
            if constexpr (std::is_same_v<V, std::nullptr_t>) statement.bind(index);
            else if constexpr (std::is_same_v<V, int64_t> || std::is_same_v<V, double> ||
                               std::is_same_v<V, std::string>)
                statement.bind(index, value);
            else if constexpr (std::is_same_v<V, std::string_view>) statement.bind(index, std::string(value));
            else statement.bind(index, value.data(), static_cast<int>(value.size()));
        },
        param);
}

// O_EXCL creates the file only when it is absent, so an existing database keeps its mode; a failed
// create is ignored, and SQLite's own open then reports any real problem.
Result<std::unique_ptr<Connection>> open(std::filesystem::path const& path)
{
    // A new database file starts owner-only; SQLite gives its -wal, -shm and
    // -journal files the mode of the database file.
    if (int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    return guarded([&]() -> Result<std::unique_ptr<Connection>> {
        // The wait for another connection's lock holds from the first
        // statement on: another program's brief transaction must not fail it.
        auto connection = std::make_unique<Connection>(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                       static_cast<int>(BUSY_TIMEOUT.count()));
        // Debian's SQLite builds with foreign keys off; the schema's cascades rely on them.
        connection->exec("PRAGMA foreign_keys = ON");
        return connection;
    });
}

// Each column is captured once with its name, in result order, so later lookups by name search
// this list.
Row::Columns Row::columns_of(SQLite::Statement& statement)
{
    Columns columns;
    int const count = statement.getColumnCount();
    columns.list.reserve(static_cast<size_t>(count));
    columns.names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        columns.list.push_back(statement.getColumn(i));
        columns.names.emplace_back(statement.getColumnName(i));
    }
    return columns;
}

// The hint is checked first, so a right hint costs one comparison. A wrong or absent hint falls
// back to a scan from the start, and when names repeat the first match wins.
Result<int> Row::index_of(std::string_view name, int hint) const
{
    auto const& names = m_columns.names;
    auto const count = static_cast<int>(names.size());
    if (hint >= 0 && hint < count && names[static_cast<size_t>(hint)] == name) return hint;
    for (int i = 0; i < count; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return fail(AppError::database(fmt::format("No column named {} in the result", name)));
}

Result<SQLite::Column const*> Row::expect(int index, int sqlite_type, bool allow_null) const
{
    // The words of the wrapper's own exception, which this check stands in for.
    if (index < 0 || static_cast<size_t>(index) >= m_columns.list.size())
        return fail(AppError::database("Column index out of range."));
    auto const& column = m_columns.list[static_cast<size_t>(index)];
    int actual = column.getType();
    // Accepted are the exact type, NULL when allow_null is set, and an integer where a real is
    // asked, so a stored 3 reads as 3.0; anything else fails, naming the actual type, the index
    // and the column.
    if (actual == sqlite_type) return &column;
    if (actual == SQLITE_NULL && allow_null) return &column;
    if (sqlite_type == SQLITE_FLOAT && actual == SQLITE_INTEGER) return &column;
    if (actual == SQLITE_NULL)
        return fail(AppError::database(
            fmt::format("Invalid column type Null at index: {}, name: {}", index, column.getName())));
    return fail(AppError::database(
        fmt::format("Invalid column type {} at index: {}, name: {}", type_name(actual), index, column.getName())));
}

Result<std::string> Row::text(std::string_view name) const { return text_at(TRY(index_of(name))); }
Result<std::optional<std::string>> Row::opt_text(std::string_view name) const
{
    return opt_text_at(TRY(index_of(name)));
}
Result<int64_t> Row::integer(std::string_view name) const { return integer_at(TRY(index_of(name))); }
Result<std::optional<int64_t>> Row::opt_integer(std::string_view name) const
{
    return opt_integer_at(TRY(index_of(name)));
}
Result<double> Row::real(std::string_view name) const { return real_at(TRY(index_of(name))); }
Result<std::optional<double>> Row::opt_real(std::string_view name) const { return opt_real_at(TRY(index_of(name))); }
Result<bool> Row::boolean(std::string_view name) const { return boolean_at(TRY(index_of(name))); }
Result<std::vector<uint8_t>> Row::blob(std::string_view name) const { return blob_at(TRY(index_of(name))); }

Result<std::string> Row::text_at(int index) const
{
    auto const* column = TRY(expect(index, SQLITE_TEXT, false));
    char const* text = column->getText();  // before the size, as SQLite asks
    return std::string(text, static_cast<size_t>(column->getBytes()));
}

Result<std::optional<std::string>> Row::opt_text_at(int index) const
{
    auto const* column = TRY(expect(index, SQLITE_TEXT, true));
    if (column->isNull()) return std::nullopt;
    char const* text = column->getText();
    return std::string(text, static_cast<size_t>(column->getBytes()));
}

Result<int64_t> Row::integer_at(int index) const { return TRY(expect(index, SQLITE_INTEGER, false))->getInt64(); }

Result<std::optional<int64_t>> Row::opt_integer_at(int index) const
{
    auto const* column = TRY(expect(index, SQLITE_INTEGER, true));
    if (column->isNull()) return std::nullopt;
    return column->getInt64();
}

Result<double> Row::real_at(int index) const { return TRY(expect(index, SQLITE_FLOAT, false))->getDouble(); }

Result<std::optional<double>> Row::opt_real_at(int index) const
{
    auto const* column = TRY(expect(index, SQLITE_FLOAT, true));
    if (column->isNull()) return std::nullopt;
    return column->getDouble();
}

// Any non-zero integer is true, so 2 reads as true; a NULL or non-integer column fails.
Result<bool> Row::boolean_at(int index) const { return TRY(integer_at(index)) != 0; }

Result<std::vector<uint8_t>> Row::blob_at(int index) const
{
    auto const* column = TRY(expect(index, SQLITE_BLOB, false));
    auto const* data = static_cast<uint8_t const*>(column->getBlob());
    return std::vector<uint8_t>(data, data + column->getBytes());
}

Result<void> with_statement(Connection& connection, std::string_view sql, std::vector<Param> const& params,
                            std::function<Result<void>(SQLite::Statement&)> const& body)
{
    return guarded(connection, [&]() -> Result<void> {
        SQLite::Statement statement(connection, std::string(sql));
        // Parameters bind 1-based in list order, so the first Param fills ?1.
        for (size_t i = 0; i < params.size(); ++i) bind_param(statement, static_cast<int>(i + 1), params[i]);
        return body(statement);
    });
}

Result<int> execute(Connection& connection, std::string_view sql, std::vector<Param> const& params)
{
    int changes = 0;
    TRY_VOID(with_statement(connection, sql, params, [&](SQLite::Statement& statement) -> Result<void> {
        // exec returns the number of rows this statement changed, e.g. 0 for an UPDATE that
        // matches nothing.
        changes = statement.exec();
        return {};
    }));
    return changes;
}

Result<void> execute_batch(Connection& connection, std::string_view sql)
{
    return guarded(connection, [&]() -> Result<void> {
        // The text may hold several statements and is run without parameters.
        connection.exec(std::string(sql));
        return {};
    });
}

Result<void> Connection::refuse_writes(AppError reason)
{
    TRY_VOID(execute_batch(*this, "PRAGMA query_only = ON"));
    m_write_refusal = std::move(reason);
    return {};
}

// SQLite then leaves the write-ahead log unmerged when this connection closes, instead of
// checkpointing it.
void Connection::keep_log_on_close() { sqlite3_db_config(getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }

Result<void> copy_into(Connection& connection, std::filesystem::path const& target)
{
    // query_only stops VACUUM INTO as well, though it writes only the new file.
    bool const refused = connection.write_refusal().has_value();
    // The refusal is lifted only around the copy; a connection that never refused writes is left
    // as it is.
    if (refused) TRY_VOID(execute_batch(connection, "PRAGMA query_only = OFF"));
    auto copied = execute(connection, "VACUUM INTO ?1", {std::string_view(target.native())});
    if (refused) TRY_VOID(execute_batch(connection, "PRAGMA query_only = ON"));
    // The copy's own error is reported only after query_only has been switched back on.
    if (!copied) return fail(copied.error());
    return {};
}

// Helpers for single-column queries, each reading column 0 with the matching typed reader.
Result<std::string> read_text0(Row const& row) { return row.text_at(0); }
Result<int64_t> read_integer0(Row const& row) { return row.integer_at(0); }
Result<double> read_real0(Row const& row) { return row.real_at(0); }

Result<Transaction> Transaction::begin(Connection& connection)
{
    // IMMEDIATE takes the write lock at BEGIN, so a busy database waits or fails here rather than
    // at a later write inside the transaction.
    TRY_VOID(execute_batch(connection, "BEGIN IMMEDIATE"));
    return Transaction(connection);
}

Transaction::Transaction(Transaction&& other) noexcept : m_connection(other.m_connection), m_open(other.m_open)
{
    // The moved-from object no longer rolls back, so an open transaction is ended only once.
    other.m_open = false;
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            m_connection->exec("ROLLBACK");
        } catch (...) {
            // The connection already left the transaction (SQLite rolls back on some errors).
        }
    }
}

Result<void> Transaction::commit()
{
    // Cleared first, so the destructor never issues a second ROLLBACK, whatever COMMIT does.
    m_open = false;
    auto committed = execute_batch(*m_connection, "COMMIT");
    if (!committed) {
        try {
            // A failed COMMIT can leave the transaction open; this rollback ends it, its own
            // failure is ignored, and the COMMIT error is returned.
            m_connection->exec("ROLLBACK");
        } catch (...) {
        }
    }
    return committed;
}

}  // namespace orvanta::db
