#pragma once
// The thin data layer over SQLiteCpp: every SQLite call of the core goes
// through here, so exceptions stop at this adapter and every column is read
// by its real storage type.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "error.hpp"

namespace orvanta::db {

struct RecordAccess;

// SQLite's connection, which may be told to refuse every later write.
class Connection : public SQLite::Database {
public:
    using SQLite::Database::Database;

    // From now on no statement changes the file (SQLite's query_only): each
    // one that would fails with `reason`, a transaction already at its BEGIN.
    // Reads go on, and so do copies (copy_into).
    Result<void> refuse_writes(AppError reason);
    // Why writes are refused, once they are.
    std::optional<AppError> const& write_refusal() const { return m_write_refusal; }
    // Closing this connection, even as the last one, leaves the log as it is
    // instead of moving it into the database file and deleting it.
    void keep_log_on_close();

private:
    std::optional<AppError> m_write_refusal;
};

// A value bound to a statement parameter.
using Param = std::variant<std::nullptr_t, int64_t, double, std::string, std::string_view, std::vector<uint8_t>>;

inline Param opt(std::optional<std::string> const& value) { return value ? Param{*value} : Param{nullptr}; }
inline Param opt(std::optional<double> value) { return value ? Param{*value} : Param{nullptr}; }
inline Param opt(std::optional<int64_t> value) { return value ? Param{*value} : Param{nullptr}; }
inline Param flag(bool value) { return Param{int64_t{value ? 1 : 0}}; }

// How long a statement waits for a lock another connection holds.
constexpr std::chrono::milliseconds BUSY_TIMEOUT{5000};

// Opens (creating when missing) a database file with foreign keys on, its
// statements waiting BUSY_TIMEOUT for another connection's lock.
Result<std::unique_ptr<Connection>> open(std::filesystem::path const& path);

// Reads one result row strictly: a column must hold the storage type asked
// for (a REAL where an integer is expected is an error), NULL only where the
// reader asks for an optional value. REAL readers accept INTEGER storage.
// Columns are read by their result name, never by their position, so a
// reordered SELECT cannot shift a value into the wrong field.
class Row {
public:
    // A statement's result columns and their names, taken once (at its first
    // row) and read again for every row, so reading a value makes no column
    // object of its own.
    struct Columns {
        std::vector<SQLite::Column> list;
        std::vector<std::string_view> names;  // owned by the statement
    };
    static Columns columns_of(SQLite::Statement& statement);

    explicit Row(Columns const& columns) : m_columns(columns) {}

    // The position of the result column called `name`, looked for first at
    // `hint` (a reader that reads in SELECT order finds each at once).
    Result<int> index_of(std::string_view name, int hint = 0) const;

    Result<std::string> text(std::string_view name) const;
    Result<std::optional<std::string>> opt_text(std::string_view name) const;
    Result<int64_t> integer(std::string_view name) const;
    Result<std::optional<int64_t>> opt_integer(std::string_view name) const;
    Result<double> real(std::string_view name) const;
    Result<std::optional<double>> opt_real(std::string_view name) const;
    Result<bool> boolean(std::string_view name) const;
    Result<std::vector<uint8_t>> blob(std::string_view name) const;

    // A column is never read by its position: a 0 would otherwise pass as a
    // null name.
    void text(int) const = delete;
    void opt_text(int) const = delete;
    void integer(int) const = delete;
    void opt_integer(int) const = delete;
    void real(int) const = delete;
    void opt_real(int) const = delete;
    void boolean(int) const = delete;
    void blob(int) const = delete;

private:
    // By position: for the record reader, once it has found a column by
    // name, and for single-column queries.
    friend struct RecordAccess;
    friend Result<std::string> read_text0(Row const& row);
    friend Result<int64_t> read_integer0(Row const& row);
    friend Result<double> read_real0(Row const& row);
    Result<std::string> text_at(int index) const;
    Result<std::optional<std::string>> opt_text_at(int index) const;
    Result<int64_t> integer_at(int index) const;
    Result<std::optional<int64_t>> opt_integer_at(int index) const;
    Result<double> real_at(int index) const;
    Result<std::optional<double>> opt_real_at(int index) const;
    Result<bool> boolean_at(int index) const;
    Result<std::vector<uint8_t>> blob_at(int index) const;

    // The column at `index` once its storage type is one the reader accepts.
    Result<SQLite::Column const*> expect(int index, int sqlite_type, bool allow_null) const;
    Columns const& m_columns;
};

template <typename T>
using RowReader = std::function<Result<T>(Row const&)>;

// Binds `param` to the parameter ?index of a prepared statement.
void bind_param(SQLite::Statement& statement, int index, Param const& param);

// Runs one statement; answers the number of rows it changed.
Result<int> execute(Connection& connection, std::string_view sql, std::vector<Param> const& params = {});

// Runs a batch of statements without parameters.
Result<void> execute_batch(Connection& connection, std::string_view sql);

// Writes a copy of the database to the file `target`, which must not exist
// (VACUUM INTO). It changes nothing of the database, so it is made also while
// the connection refuses writes.
Result<void> copy_into(Connection& connection, std::filesystem::path const& target);

// A query whose rows are read one at a time as they are visited and never
// held together, so a long list can be written out while it is read. It
// runs when visited, on the connection it was made for.
template <typename T>
class Rows {
public:
    using Record = T;

    Rows(Connection& connection, std::string sql, std::vector<Param> params, RowReader<T> reader)
        : m_connection(&connection), m_sql(std::move(sql)), m_params(std::move(params)), m_reader(std::move(reader))
    {
    }

    // Calls `visit(T&&)`, which answers Result<void>, for each row in order;
    // stops at the first error, the reader's or the visitor's.
    template <typename Visit>
    Result<void> each(Visit&& visit) const;

    // Every row, in order.
    Result<std::vector<T>> collect() const;

private:
    Connection* m_connection;
    std::string m_sql;
    std::vector<Param> m_params;
    RowReader<T> m_reader;
};

// Runs a query and reads every row.
template <typename T>
Result<std::vector<T>> query(Connection& connection, std::string_view sql, std::vector<Param> const& params,
                             RowReader<T> const& reader);

// The first row, or absent when there is none.
template <typename T>
Result<std::optional<T>> query_optional(Connection& connection, std::string_view sql, std::vector<Param> const& params,
                                        RowReader<T> const& reader);

// The first row; no row is the Database error "Query returned no rows".
template <typename T>
Result<T> query_one(Connection& connection, std::string_view sql, std::vector<Param> const& params,
                    RowReader<T> const& reader);

// Common single-column readers.
Result<std::string> read_text0(Row const& row);
Result<int64_t> read_integer0(Row const& row);
Result<double> read_real0(Row const& row);

// A transaction that rolls back unless committed.
class Transaction {
public:
    static Result<Transaction> begin(Connection& connection);
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();
    Result<void> commit();

private:
    explicit Transaction(Connection& connection) : m_connection(&connection) {}
    Connection* m_connection;
    bool m_open = true;
};

// Runs `body` in a transaction: commits when it succeeds, rolls back when it fails.
template <typename F>
auto in_transaction(Connection& connection, F&& body) -> decltype(body())
{
    auto transaction = Transaction::begin(connection);
    if (!transaction) return std::unexpected(transaction.error());
    auto result = body();
    if (!result) return result;
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return result;
}

// Internal: runs a statement callback with the exception adapter.
Result<void> with_statement(Connection& connection, std::string_view sql, std::vector<Param> const& params,
                            std::function<Result<void>(SQLite::Statement&)> const& body);

template <typename T>
template <typename Visit>
Result<void> Rows<T>::each(Visit&& visit) const
{
    return with_statement(*m_connection, m_sql, m_params, [&](SQLite::Statement& statement) -> Result<void> {
        Row::Columns columns;
        while (statement.executeStep()) {
            if (columns.list.empty()) columns = Row::columns_of(statement);
            TRY_VOID(visit(TRY(m_reader(Row(columns)))));
        }
        return {};
    });
}

template <typename T>
Result<std::vector<T>> Rows<T>::collect() const
{
    std::vector<T> rows;
    TRY_VOID(each([&](T&& row) -> Result<void> {
        rows.push_back(std::move(row));
        return {};
    }));
    return rows;
}

template <typename T>
Result<std::vector<T>> query(Connection& connection, std::string_view sql, std::vector<Param> const& params,
                             RowReader<T> const& reader)
{
    return Rows<T>(connection, std::string(sql), params, reader).collect();
}

template <typename T>
Result<std::optional<T>> query_optional(Connection& connection, std::string_view sql, std::vector<Param> const& params,
                                        RowReader<T> const& reader)
{
    std::optional<T> first;
    TRY_VOID(with_statement(connection, sql, params, [&](SQLite::Statement& statement) -> Result<void> {
        if (statement.executeStep()) {
            auto const columns = Row::columns_of(statement);
            first = TRY(reader(Row(columns)));
        }
        return {};
    }));
    return first;
}

template <typename T>
Result<T> query_one(Connection& connection, std::string_view sql, std::vector<Param> const& params,
                    RowReader<T> const& reader)
{
    auto row = TRY(query_optional<T>(connection, sql, params, reader));
    if (!row) return fail(AppError::database("Query returned no rows"));
    return std::move(*row);
}

}  // namespace orvanta::db
