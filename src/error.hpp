#pragma once
// The one error type of the core, its page-facing payload and the
// early-return helpers every fallible function uses.

#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace orvanta {

enum class ErrorKind { Io, Database, Json, NotFound, InvalidInput, Custom };

class AppError {
public:
    static AppError io(std::string text) { return {ErrorKind::Io, std::move(text)}; }
    static AppError database(std::string text) { return {ErrorKind::Database, std::move(text)}; }
    static AppError json(std::string text) { return {ErrorKind::Json, std::move(text)}; }
    static AppError not_found(std::string text) { return {ErrorKind::NotFound, std::move(text)}; }
    static AppError invalid_input(std::string text) { return {ErrorKind::InvalidInput, std::move(text)}; }
    static AppError custom(std::string text) { return {ErrorKind::Custom, std::move(text)}; }
    // An I/O error from errno: the system's description followed by the error number.
    static AppError from_errno(int err);

    ErrorKind kind() const { return m_kind; }
    // The carried text: the wrapped error's rendering or the message itself.
    std::string const& text() const { return m_text; }
    std::string_view code() const;
    std::string display() const;
    // "NotFound(...)"-style form for logs and test failures.
    std::string debug() const;

    bool operator==(AppError const&) const = default;

private:
    AppError(ErrorKind kind, std::string text) : m_kind(kind), m_text(std::move(text)) {}
    ErrorKind m_kind;
    std::string m_text;
};

template <typename T>
using Result = std::expected<T, AppError>;

inline std::unexpected<AppError> fail(AppError error) { return std::unexpected<AppError>(std::move(error)); }

// The rejection value of a failed command: {"code", "message"}, code first.
struct ErrorPayload {
    std::string code;
    std::string message;
    bool operator==(ErrorPayload const&) const = default;
};

ErrorPayload make_error_payload(AppError const& error);
inline ErrorPayload into_error_payload(AppError const& error) { return make_error_payload(error); }
nlohmann::ordered_json serialize_error_payload(ErrorPayload const& payload);

// A body's result with its error turned into the payload, for commands that
// also answer payloads of their own (text_result_into_payload, unit_result_into_payload).
template <typename T>
std::expected<T, ErrorPayload> into_payload(std::expected<T, AppError> result)
{
    if (!result) return std::unexpected(into_error_payload(result.error()));
    if constexpr (std::is_void_v<T>) return {};
    else return std::move(*result);
}

// For values whose absence is a programming error: aborts loudly.
[[noreturn]] void must_not_happen(std::string_view what);

}  // namespace orvanta

// Early return of the error of an expected-like expression; yields its value.
#define TRY(expr)                                                   \
    ({                                                              \
        auto&& _try_result = (expr);                                \
        if (!_try_result) return std::unexpected(std::move(_try_result).error()); \
        std::move(_try_result).value();                             \
    })

// Same for expected<void, ...>.
#define TRY_VOID(expr)                                              \
    do {                                                            \
        auto&& _try_result = (expr);                                \
        if (!_try_result) return std::unexpected(std::move(_try_result).error()); \
    } while (0)
