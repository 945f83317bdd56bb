#pragma once
// The one error type of the core and the early-return helpers every fallible
// function uses. Its JSON form for the page is in error_payload.hpp.

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace orvanta {

enum class ErrorKind { Io, Database, Json, NotFound, InvalidInput, Custom };

class AppError {
public:
    static AppError io(std::string text) { return {ErrorKind::Io, std::move(text)}; }
    static AppError database(std::string text) { return {ErrorKind::Database, std::move(text)}; }
    // A database error after which no write can succeed: the disk is full,
    // or the file cannot be written. Shown as any database error.
    static AppError database_unwritable(std::string text)
    {
        AppError error{ErrorKind::Database, std::move(text)};
        error.m_unwritable = true;
        return error;
    }
    // A database error because another connection held a lock on the
    // database for longer than a connection waits. Shown as any database error.
    static AppError database_in_use(std::string text)
    {
        AppError error{ErrorKind::Database, std::move(text)};
        error.m_in_use = true;
        return error;
    }
    static AppError json(std::string text) { return {ErrorKind::Json, std::move(text)}; }
    static AppError not_found(std::string text) { return {ErrorKind::NotFound, std::move(text)}; }
    static AppError invalid_input(std::string text) { return {ErrorKind::InvalidInput, std::move(text)}; }
    static AppError custom(std::string text) { return {ErrorKind::Custom, std::move(text)}; }
    // An error of `kind` whose message the page shows as it is, without the kind's prefix.
    static AppError with_message(ErrorKind kind, std::string message)
    {
        return {kind, std::move(message), Display::AsIs};
    }
    // An I/O error from errno: the system's description followed by the error number.
    static AppError from_errno(int err);

    ErrorKind kind() const { return m_kind; }
    // The carried text: the wrapped error's rendering or the message itself.
    std::string const& text() const { return m_text; }
    std::string_view code() const;
    // Whether the database takes no write any more (database_unwritable).
    bool unwritable() const { return m_unwritable; }
    // Whether another connection kept the database locked (database_in_use).
    bool in_use() const { return m_in_use; }
    std::string display() const;
    // "NotFound(...)"-style form for logs and test failures.
    std::string debug() const;

    bool operator==(AppError const&) const = default;

private:
    enum class Display { Prefixed, AsIs };
    AppError(ErrorKind kind, std::string text, Display display = Display::Prefixed)
        : m_kind(kind), m_text(std::move(text)), m_display(display)
    {
    }
    ErrorKind m_kind;
    std::string m_text;
    Display m_display;
    bool m_unwritable = false;
    bool m_in_use = false;
};

template <typename T>
using Result = std::expected<T, AppError>;

inline std::unexpected<AppError> fail(AppError error) { return std::unexpected<AppError>(std::move(error)); }

// For values whose absence is a programming error: aborts loudly.
[[noreturn]] void must_not_happen(std::string_view what);

}  // namespace orvanta

// Early return of the error of an expected-like expression; yields its value.
#define TRY(expr)                                                                                                      \
    ({                                                                                                                 \
        auto&& _try_result = (expr);                                                                                   \
        if (!_try_result) return std::unexpected(std::move(_try_result).error());                                      \
        std::move(_try_result).value();                                                                                \
    })

// Same for expected<void, ...>.
#define TRY_VOID(expr)                                                                                                 \
    do {                                                                                                               \
        auto&& _try_result = (expr);                                                                                   \
        if (!_try_result) return std::unexpected(std::move(_try_result).error());                                      \
    } while (0)
