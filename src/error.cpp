/*
 * Renders AppError values. Each kind maps to a fixed code and to a display text with a Chinese
 * prefix, unless the error was built AsIs. from_errno wraps the system's errno text as an Io
 * error. must_not_happen prints to stderr and aborts for impossible states.
 */
#include "error.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fmt/core.h>

namespace orvanta {

AppError AppError::from_errno(int err) { return io(fmt::format("{} (os error {})", std::strerror(err), err)); }

std::string_view AppError::code() const
{
    switch (m_kind) {
    case ErrorKind::Io: return "IO_ERROR";
    case ErrorKind::Database: return "DATABASE_ERROR";
    case ErrorKind::Json: return "JSON_ERROR";
    case ErrorKind::NotFound: return "NOT_FOUND";
    case ErrorKind::InvalidInput: return "INVALID_INPUT";
    case ErrorKind::Custom: return "INTERNAL";
    }
    // The switch covers all six kinds, so control reaches this line only when m_kind holds a value
    // outside the enumerators.
    must_not_happen("unknown error kind");
}

std::string AppError::display() const
{
    if (m_display == Display::AsIs) return m_text;
    switch (m_kind) {
    case ErrorKind::Io: return "IO 错误: " + m_text;
    case ErrorKind::Database: return "数据库错误: " + m_text;
    case ErrorKind::Json: return "JSON 解析错误: " + m_text;
    case ErrorKind::NotFound: return "未找到: " + m_text;
    case ErrorKind::InvalidInput: return "参数无效: " + m_text;
    case ErrorKind::Custom: return m_text;
    }
    must_not_happen("unknown error kind");
}

std::string AppError::debug() const
{
    // names is indexed by the enum's integer value, so its order must match the declaration order
    // of ErrorKind.
    static constexpr std::string_view names[] = {"Io", "Database", "Json", "NotFound", "InvalidInput", "Custom"};
    // The {:?} spec prints the text quoted and escaped. For example, NotFound with text x gives
    // NotFound("x").
    return fmt::format("{}({:?})", names[static_cast<int>(m_kind)], m_text);
}

void must_not_happen(std::string_view what)
{
    std::fprintf(stderr, "orvanta: internal invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace orvanta
