#pragma once
// The table side of a record's description (ipc/record.hpp): the names of
// its columns, the SELECT and INSERT lists they make, the parameters that
// write a record, and the reader that fills a record from a row by column
// name. A record is described once; its SQL lists follow from that.
//
//   db::select_list<Store>("s")   "s.id AS id, s.seller_id AS seller_id, m.name AS marketplace_name, ..."
//   db::insert_columns<ProductInput>()   "store_id, asin, sku, ..."
//   db::record_params(input)   the values of those columns, in that order
//   db::assignments<StoreInput>(2)   "seller_id = ?2, marketplace_id = ?3, ..."
//   db::bind_record(statement, input)   the same, bound to a statement prepared once for many records
//   db::read_record<Product>   a row reader for db::Rows and db::query

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "database/db.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta::db {

// A stored field's column: the name it was given, else its key in snake_case.
std::string column_name(std::string_view key, std::string_view given);

// "?first, ?first+1, ..." for `count` parameters.
std::string placeholders(size_t count, size_t first = 1);

template <typename T>
inline constexpr bool always_false = false;

// Reads one member from the column at a known position, and turns a member
// into the parameter that writes it, by the member's type.
struct RecordAccess {
    template <typename M>
    static Result<void> read(Row const& row, int index, std::string_view name, M& out)
    {
        if constexpr (std::is_same_v<M, std::string>) {
            out = TRY(row.text_at(index));
        } else if constexpr (std::is_same_v<M, std::optional<std::string>>) {
            out = TRY(row.opt_text_at(index));
        } else if constexpr (std::is_same_v<M, int64_t>) {
            out = TRY(row.integer_at(index));
        } else if constexpr (std::is_same_v<M, std::optional<int64_t>>) {
            out = TRY(row.opt_integer_at(index));
        } else if constexpr (std::is_same_v<M, double>) {
            out = TRY(row.real_at(index));
        } else if constexpr (std::is_same_v<M, std::optional<double>>) {
            out = TRY(row.opt_real_at(index));
        } else if constexpr (std::is_same_v<M, bool>) {
            out = TRY(row.boolean_at(index));
        } else if constexpr (std::is_same_v<M, std::optional<bool>>) {
            auto value = TRY(row.opt_integer_at(index));
            out = value ? std::optional<bool>(*value != 0) : std::nullopt;
        } else if constexpr (std::is_same_v<M, std::vector<uint8_t>>) {
            out = TRY(row.blob_at(index));
        } else if constexpr (ipc::is_named_enum<M>::value) {
            out = TRY(enum_of<M>(TRY(row.text_at(index)), name));
        } else if constexpr (ipc::is_optional_v<M> && ipc::is_named_enum<typename M::value_type>::value) {
            auto value = TRY(row.opt_text_at(index));
            if (value) out = TRY(enum_of<typename M::value_type>(*value, name));
            else out = std::nullopt;
        } else {
            static_assert(always_false<M>, "a member of this type has no column: describe it with .no_column()");
        }
        return {};
    }

    template <typename M>
    static Param param(M const& value)
    {
        if constexpr (std::is_same_v<M, std::string>) {
            return std::string_view(value);
        } else if constexpr (std::is_same_v<M, bool>) {
            return flag(value);
        } else if constexpr (std::is_same_v<M, int64_t> || std::is_same_v<M, double> ||
                             std::is_same_v<M, std::vector<uint8_t>>) {
            return value;
        } else if constexpr (ipc::is_named_enum<M>::value) {
            return ipc::enum_name(value);
        } else if constexpr (ipc::is_optional_v<M>) {
            return value ? param(*value) : Param{nullptr};
        } else {
            static_assert(always_false<M>, "a member of this type has no column: describe it with .no_column()");
        }
    }

private:
    template <typename E>
    static Result<E> enum_of(std::string_view text, std::string_view name)
    {
        auto const& names = ipc::EnumNames<E>::names;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == text) return static_cast<E>(i);
        return fail(AppError::database(fmt::format("Invalid value '{}' in column {}", text, name)));
    }
};

template <typename T, size_t I, typename Visit>
bool visit_if_stored(Visit& visit)
{
    constexpr auto const& field = std::get<I>(ipc::Record<T>::fields);
    if constexpr (field.stored) return visit(field);
    else return true;
}

template <typename T, typename Visit, size_t... I>
bool visit_stored(Visit& visit, std::index_sequence<I...> /*fields*/)
{
    return (visit_if_stored<T, I>(visit) && ...);
}

// Calls `visit(field)` for each stored field in declared order until it
// answers false; answers whether every call answered true. Fields without a
// column are skipped at compile time, so their members may be of any type.
template <typename T, typename Visit>
bool each_stored_field(Visit&& visit)
{
    using Fields = std::remove_cvref_t<decltype(ipc::Record<T>::fields)>;
    return visit_stored<T>(visit, std::make_index_sequence<std::tuple_size_v<Fields>>{});
}

// The column names of a record's stored fields, in declared order.
template <typename T>
std::vector<std::string> const& column_names()
{
    static std::vector<std::string> const names = [] {
        std::vector<std::string> list;
        each_stored_field<T>([&](auto const& field) {
            list.push_back(column_name(field.key, field.column_name));
            return true;
        });
        return list;
    }();
    return names;
}

// The SELECT list of a record: each stored field under its column name,
// taken from `table` (an alias of the FROM clause) when one is given, or
// from the field's own SQL expression.
template <typename T>
std::string select_list(std::string_view table = {})
{
    auto const& names = column_names<T>();
    std::string list;
    size_t index = 0;
    each_stored_field<T>([&](auto const& field) {
        std::string const& name = names[index++];
        if (!list.empty()) list += ", ";
        if (!field.column_sql.empty()) list += fmt::format("{} AS {}", field.column_sql, name);
        else if (!table.empty()) list += fmt::format("{}.{} AS {}", table, name, name);
        else list += name;
        return true;
    });
    return list;
}

// The column list of an INSERT of the record's stored fields.
template <typename T>
std::string insert_columns()
{
    std::string list;
    for (auto const& name : column_names<T>()) {
        if (!list.empty()) list += ", ";
        list += name;
    }
    return list;
}

// "column = excluded.column" for each stored field but those named in `keep`,
// the SET list of an upsert that replaces the rest of the row.
template <typename T>
std::string excluded_assignments(std::initializer_list<std::string_view> keep = {})
{
    std::string list;
    for (auto const& name : column_names<T>()) {
        if (std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
        if (!list.empty()) list += ", ";
        list += fmt::format("{} = excluded.{}", name, name);
    }
    return list;
}

// "column = ?first, column = ?first+1, ..." for each stored field, the SET
// list of an UPDATE that writes the whole record with record_params(record)
// bound from parameter `first` on.
template <typename T>
std::string assignments(size_t first)
{
    std::string list;
    size_t number = first;
    for (auto const& name : column_names<T>()) {
        if (!list.empty()) list += ", ";
        list += fmt::format("{} = ?{}", name, number++);
    }
    return list;
}

// The values of a record's stored fields, in the order of insert_columns<T>(),
// after `leading` (say an id bound as ?1 ahead of the record's columns).
// Texts are bound as views: the record must outlive the statement's run.
template <typename T>
std::vector<Param> record_params(T const& record, std::vector<Param> leading = {})
{
    std::vector<Param> params = std::move(leading);
    params.reserve(params.size() + column_names<T>().size());
    each_stored_field<T>([&](auto const& field) {
        params.push_back(RecordAccess::param(record.*(field.member)));
        return true;
    });
    return params;
}

// Binds a record's stored fields, in the order of insert_columns<T>(), to the
// parameters ?first, ?first+1, ... of a statement prepared once and run again
// for each of many records (within with_statement, which turns SQLite's
// exceptions into errors).
template <typename T>
void bind_record(SQLite::Statement& statement, T const& record, int first = 1)
{
    int index = first;
    for (auto const& param : record_params(record)) bind_param(statement, index++, param);
}

// Fills a record's stored fields from the row's columns of the same names;
// fields without a column keep their default, for the caller to compute.
template <typename T>
Result<T> read_record(Row const& row)
{
    auto const& names = column_names<T>();
    T record{};
    Result<void> status;
    size_t stored = 0;
    int next = 0;
    each_stored_field<T>([&](auto const& field) -> bool {
        std::string const& name = names[stored++];
        status = [&]() -> Result<void> {
            int const index = TRY(row.index_of(name, next));
            next = index + 1;
            return RecordAccess::read(row, index, name, record.*(field.member));
        }();
        return status.has_value();
    });
    if (!status) return std::unexpected(status.error());
    return record;
}

}  // namespace orvanta::db
