#pragma once
// One generic adapter from a plain function to a row of the command table.
// The adapter reads the function's parameter types, takes `AppState&`,
// `AppHandle const&`, `CredentialVault const&` and the locked
// `db::Connection&` from the shell's context, decodes every other parameter
// from the payload under its camelCase key (a `std::string_view` parameter
// sees the decoded text), calls the function and turns its result into the
// page's answer. A row names a service function directly wherever its
// parameters fit; a command body exists only where one does not.

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/core.h>

#include "error.hpp"
#include "error_payload.hpp"
#include "ipc/decode.hpp"
#include "ipc/encode.hpp"
#include "ipc/json.hpp"
#include "ipc/pieces.hpp"
#include "state.hpp"

namespace orvanta::commands {

using ipc::Json;

// A value already written as JSON text (see ipc::encode_to), sent on as it is.
struct JsonText {
    std::string text;
};

// A list answer that already went out as this many pieces (see ipc::PieceWriter).
struct Pieces {
    size_t count;
};

// The answer to one request: resolve (ok) or reject with a JSON value.
// Command results arrive as text written straight from their records; small
// answers (argument errors, error payloads, plugin answers) as trees; a large
// list, when the caller takes pieces, as the count of the pieces it was sent in.
struct Answer {
    bool ok;
    std::variant<Json, JsonText, Pieces> value;

    // The value as a tree, for callers that inspect answers (never one sent in pieces).
    Json json() const
    {
        if (auto const* text = std::get_if<JsonText>(&value)) return Json::parse(text->text);
        if (std::holds_alternative<Pieces>(value)) must_not_happen("an answer sent in pieces has no value here");
        return std::get<Json>(value);
    }
};
using Responder = std::function<void(Answer)>;

// A payload that is raw bytes rather than a JSON object.
struct Bytes {
    std::vector<uint8_t> data;
};
using Payload = std::variant<Json, Bytes>;

// The shell's handle of the running application, for commands that need its
// folders. The shell fills it from the managed state, which owns the data folder.
struct AppHandle {
    std::optional<std::filesystem::path> data_dir;  // absent while no state is managed
};

// What the shell supplies beside the payload.
struct Context {
    AppState* state = nullptr;  // absent until the setup hook registers it
    AppHandle app;
    // Where the pieces of a large list answer go; without it every answer stays whole.
    ipc::PieceSink pieces;
};

// The rejection of an answer cut short because its page no longer wants it
// (the page went away, or dropped the request for a newer one): the text the
// page's bridge rejects a dropped request with. Only an answer that was cut
// gets it; a command that changed the database is never cut (see
// detail::run_with), so a dropped write still answers its own outcome.
inline constexpr std::string_view ABANDONED_ANSWER = "请求已取消";
inline Answer abandoned_answer() { return {false, Json(std::string(ABANDONED_ANSWER))}; }

enum class Mode { Sync, Async };

struct Command {
    std::string_view name;
    Mode mode;
    std::function<Answer(Context const&, Payload const&)> run;
};

// Names the list of a record answer that is written record by record (see
// detail::answer_record_with_list), by specialising it with
// `static constexpr auto member = &T::list;`.
template <typename T>
struct RecordsMember {
};

namespace detail {

// The parameters and result of a function, or of a callable's call operator.
template <typename F>
struct Signature : Signature<decltype(&F::operator())> {
};
template <typename R, typename... A>
struct Signature<R (*)(A...)> {
    using Return = R;
    using Args = std::tuple<A...>;
};
template <typename C, typename R, typename... A>
struct Signature<R (C::*)(A...) const> : Signature<R (*)(A...)> {
};
template <typename C, typename R, typename... A>
struct Signature<R (C::*)(A...)> : Signature<R (*)(A...)> {
};

template <typename A>
inline constexpr bool is_state_v = std::is_same_v<std::decay_t<A>, AppState>;
template <typename A>
inline constexpr bool is_app_v = std::is_same_v<std::decay_t<A>, AppHandle>;
template <typename A>
inline constexpr bool is_connection_v = std::is_same_v<std::decay_t<A>, db::Connection>;
template <typename A>
inline constexpr bool is_vault_v = std::is_same_v<std::decay_t<A>, CredentialVault>;
template <typename A>
inline constexpr bool is_named_v = !is_state_v<A> && !is_app_v<A> && !is_connection_v<A> && !is_vault_v<A>;

// The type a named parameter is decoded as: a text view views decoded text.
template <typename A>
struct Decoded {
    using type = std::decay_t<A>;
};
template <>
struct Decoded<std::string_view> {
    using type = std::string;
};
template <typename A>
using decoded_t = typename Decoded<std::decay_t<A>>::type;

template <typename A>
struct Holder {
    decoded_t<A> value;
    decltype(auto) get()
    {
        if constexpr (std::is_same_v<std::decay_t<A>, std::string_view>) return std::string_view(value);
        else return std::move(value);
    }
};
template <>
struct Holder<AppState&> {
    AppState* state;
    AppState& get() const { return *state; }
};
template <>
struct Holder<AppHandle const&> {
    AppHandle const* app;
    AppHandle const& get() const { return *app; }
};
template <>
struct Holder<CredentialVault const&> {
    AppState* state;
    CredentialVault const& get() const { return state->vault; }
};
// The connection, locked once every argument is decoded and held until the
// answer is written (a list's rows are read while it is encoded).
template <>
struct Holder<db::Connection&> {
    AppState* state;
    std::optional<DbGuard> guard;
    Result<void> lock()
    {
        guard.emplace(TRY(lock_db(state->db)));
        return {};
    }
    db::Connection& get() const { return **guard; }
};

template <typename A>
std::expected<Holder<A>, std::string> take(Context const& context, Payload const& payload, std::string_view command,
                                           std::string_view key)
{
    if constexpr (is_state_v<A> || is_connection_v<A> || is_vault_v<A>) {
        if (!context.state)
            return std::unexpected(fmt::format(
                "state not managed for field `state` on command `{}`. You must call `.manage()` before using this command",
                command));
        if constexpr (is_connection_v<A>) return Holder<A>{context.state, std::nullopt};
        else return Holder<A>{context.state};
    } else if constexpr (is_app_v<A>) {
        return Holder<A>{&context.app};
    } else {
        using T = decoded_t<A>;
        auto wrap = [&](std::string const& reason) {
            return std::unexpected(fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason));
        };
        auto const* json = std::get_if<Json>(&payload);
        if (!json)
            return wrap(fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                                    command, key));
        auto it = json->is_object() ? json->find(std::string(key)) : json->end();
        if (!json->is_object() || it == json->end()) {
            if constexpr (ipc::is_optional_v<T>) return Holder<A>{T{}};
            return wrap(fmt::format("command {} missing required key {}", command, key));
        }
        auto decoded = ipc::decode<T>(*it);
        if (!decoded) return wrap(decoded.error());
        return Holder<A>{std::move(*decoded)};
    }
}

template <typename T>
struct is_rows : std::false_type {
};
template <typename T>
struct is_rows<db::Rows<T>> : std::true_type {
};

// A fixed table the function answers as a view of it.
template <typename T>
struct is_span : std::false_type {
};
template <typename T, size_t E>
struct is_span<std::span<T, E>> : std::true_type {
};

// The answer of a writer that may have sent it in pieces, or cut short.
inline Answer finished(ipc::PieceWriter& writer)
{
    if (auto whole = writer.finish()) return {true, JsonText{std::move(*whole)}};
    if (!writer.wanted()) return abandoned_answer();
    return {true, Pieces{writer.pieces()}};
}

// A list written record by record, cut into pieces when the caller takes them.
template <typename Each>
Answer answer_list(Context const& context, Each&& each)
{
    ipc::PieceWriter writer(context.pieces);
    writer.text() += '[';
    bool first = true;
    auto written = each([&](auto const& record) -> Result<void> {
        auto& out = writer.text();
        if (!first) out += ',';
        first = false;
        ipc::encode_to(out, record);
        writer.record_end();
        // Nobody waits for the rest: stop reading rows.
        if (!writer.wanted()) return fail(AppError::custom(std::string(ABANDONED_ANSWER)));
        return {};
    });
    if (!writer.wanted()) return abandoned_answer();
    if (!written) return {false, serialize_error_payload(written.error())};
    writer.text() += ']';
    return finished(writer);
}

// A record written with its list `RecordsMember<T>::member` record by record,
// so that a large one leaves cut after whole elements of that list, the
// record around them kept (see ipc::PieceWriter::open_list).
template <typename T>
Answer answer_record_with_list(Context const& context, T const& value)
{
    constexpr auto listed = RecordsMember<T>::member;
    ipc::PieceWriter writer(context.pieces);
    ipc::encode_record_to(writer.text(), value, [&](std::string& out, auto const& field, auto const& member) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field.member)>, std::decay_t<decltype(listed)>>) {
            if (field.member == listed) {
                writer.open_list();
                out += '[';
                bool first = true;
                for (auto const& element : member) {
                    // Nobody waits for the rest: write no more of it.
                    if (!writer.wanted()) break;
                    if (!first) out += ',';
                    first = false;
                    ipc::encode_to(out, element);
                    writer.record_end();
                }
                out += ']';
                writer.close_list();
                return;
            }
        }
        ipc::encode_to(out, member);
    });
    return finished(writer);
}

// The answer of a value the body produced.
template <typename T>
Answer answer_value(Context const& context, T const& value)
{
    if constexpr (is_rows<T>::value) {
        return answer_list(context, [&](auto&& visit) { return value.each(visit); });
    } else if constexpr (ipc::is_vector<T>::value || is_span<T>::value) {
        return answer_list(context, [&](auto&& visit) -> Result<void> {
            for (auto const& element : value) TRY_VOID(visit(element));
            return {};
        });
    } else if constexpr (requires { RecordsMember<T>::member; }) {
        return answer_record_with_list(context, value);
    } else {
        auto text = ipc::encode_text(value);
        if (!context.pieces || text.size() < ipc::PieceSizes{}.rest) return {true, JsonText{std::move(text)}};
        auto const sent = ipc::send_in_pieces(std::move(text), context.pieces);
        if (!sent) return abandoned_answer();
        return {true, Pieces{*sent}};
    }
}

template <typename R>
Answer answer(Context const& context, R&& result)
{
    using T = std::decay_t<R>;
    if constexpr (requires { typename T::error_type; }) {
        static_assert(std::is_same_v<typename T::error_type, AppError>, "a command body answers Result<T>");
        if (!result) return {false, serialize_error_payload(result.error())};
        if constexpr (std::is_void_v<typename T::value_type>) return {true, Json(nullptr)};
        else return answer_value(context, *result);
    } else {
        return answer_value(context, result);
    }
}

template <auto Body, size_t... I>
Answer run_with(Context const& context, Payload const& payload, std::string_view name,
                std::span<std::string_view const> keys, std::index_sequence<I...> /*parameters*/)
{
    using Args = typename Signature<decltype(Body)>::Args;
    // Position of each named parameter among the keys.
    constexpr std::array<bool, sizeof...(I)> named{is_named_v<std::tuple_element_t<I, Args>>...};
    std::array<size_t, sizeof...(I)> key_index{};
    size_t next = 0;
    for (size_t i = 0; i < named.size(); ++i) key_index[i] = named[i] ? next++ : 0;

    std::tuple<std::optional<Holder<std::tuple_element_t<I, Args>>>...> holders;
    std::optional<std::string> error;
    [[maybe_unused]] auto fill = [&]<size_t J>() {
        if (error) return;
        std::string_view key = named[J] ? keys[key_index[J]] : std::string_view{};
        auto taken = take<std::tuple_element_t<J, Args>>(context, payload, name, key);
        if (!taken) error = taken.error();
        else std::get<J>(holders).emplace(std::move(*taken));
    };
    (fill.template operator()<I>(), ...);
    if (error) return {false, Json(*error)};
    std::optional<AppError> unlocked;
    db::Connection* connection = nullptr;
    [[maybe_unused]] auto lock = [&]<size_t J>() {
        if constexpr (is_connection_v<std::tuple_element_t<J, Args>>) {
            if (auto locked = std::get<J>(holders)->lock(); !locked && !unlocked) unlocked = locked.error();
            else connection = &std::get<J>(holders)->get();
        }
    };
    (lock.template operator()<I>(), ...);
    if (unlocked) return {false, serialize_error_payload(*unlocked)};
    // A cut answer tells its caller the request was cancelled, which must not
    // be said of a write that was stored. SQLite counts every row its
    // statements change: only a body that held the connection and changed no
    // row may have its answer cut. Any other answers whole, never in pieces,
    // so that a page which dropped it still learns its outcome.
    std::optional<int> const changes = connection ? std::optional(connection->getTotalChanges()) : std::nullopt;
    auto result = Body(std::get<I>(holders)->get()...);
    if (!context.pieces || (changes && connection->getTotalChanges() == *changes)) return answer(context, result);
    return answer(Context{context.state, context.app, {}}, result);
}

template <auto Body>
Answer run(Context const& context, Payload const& payload, std::string_view name,
           std::span<std::string_view const> keys)
{
    using Args = typename Signature<decltype(Body)>::Args;
    return run_with<Body>(context, payload, name, keys, std::make_index_sequence<std::tuple_size_v<Args>>{});
}

template <typename Args>
struct NamedCount;
template <typename... A>
struct NamedCount<std::tuple<A...>> {
    static constexpr size_t value = (size_t{0} + ... + (is_named_v<A> ? 1 : 0));
};

template <auto Body>
constexpr size_t named_count()
{
    return NamedCount<typename Signature<decltype(Body)>::Args>::value;
}

}  // namespace detail

// One row of the command table: a name, the function it runs, the payload
// keys of that function's named parameters in order, and where it runs.
template <auto Body, size_t N>
struct Row {
    static constexpr auto body = Body;
    std::string_view name;
    std::array<std::string_view, N> keys;
    Mode mode;

    Command command() const
    {
        return Command{name, mode, [name = name, keys = keys](Context const& context, Payload const& payload) {
                           return detail::run<Body>(context, payload, name, keys);
                       }};
    }
};

// A row for `Body`, whose named parameters are read from `keys` in order.
template <auto Body, size_t N>
constexpr Row<Body, N> row(std::string_view name, std::string_view const (&keys)[N], Mode mode = Mode::Sync)
{
    static_assert(N == detail::named_count<Body>(), "command keys do not match its parameters");
    Row<Body, N> made{name, {}, mode};
    for (size_t i = 0; i < N; ++i) made.keys[i] = keys[i];
    return made;
}
// A row for `Body`, which takes no named parameter.
template <auto Body>
constexpr Row<Body, 0> row(std::string_view name, Mode mode = Mode::Sync)
{
    static_assert(detail::named_count<Body>() == 0, "command keys do not match its parameters");
    return Row<Body, 0>{name, {}, mode};
}

}  // namespace orvanta::commands
