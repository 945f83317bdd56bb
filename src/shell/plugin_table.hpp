#pragma once
// The table of one plugin's commands: each row is a command name and a typed
// body. One generic adapter reads the body's parameters: the context the
// plugin runs in (`Ctx&`), the page's reply when the body answers later
// (`Reply`), and at most one argument record, decoded from the whole
// argument object with the plugin's argument error text. Whatever the body
// returns becomes the answer. Bodies never touch raw JSON arguments.

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "commands/command.hpp"
#include "ipc/decode.hpp"
#include "ipc/json.hpp"

namespace orvanta::shell {

using Reply = commands::Responder;

inline commands::Answer resolved(ipc::Json value = nullptr) { return {true, std::move(value)}; }
inline commands::Answer rejected(std::string text) { return {false, ipc::Json(std::move(text))}; }

// The text for an allowed command that this shell does not carry out.
inline std::string not_supported(std::string_view plugin, std::string_view command)
{
    return fmt::format("plugin:{}|{} is not supported by this shell", plugin, command);
}

// The text for arguments that do not decode into the command's record.
inline std::string invalid_plugin_args(std::string_view plugin, std::string_view command, std::string_view reason)
{
    return fmt::format("invalid args for command `plugin:{}|{}`: {}", plugin, command, reason);
}

template <typename Ctx>
struct PluginRow {
    std::string_view name;
    // Answers exactly once through the reply. The context is only reached
    // once the arguments have decoded.
    std::function<void(Ctx* context, std::string_view plugin, ipc::Json const& args, Reply reply)> run;
};

namespace plugin_detail {

template <typename Ctx, typename A>
inline constexpr bool is_context_v = std::is_same_v<std::remove_cvref_t<A>, std::remove_cv_t<Ctx>>;
template <typename A>
inline constexpr bool is_reply_v = std::is_same_v<std::decay_t<A>, Reply>;
template <typename Ctx, typename A>
inline constexpr bool is_record_v = !is_context_v<Ctx, A> && !is_reply_v<A>;

// The body's argument record, or `None` when it takes none.
struct None {};
template <typename Ctx, typename Args>
struct RecordOf;
template <typename Ctx>
struct RecordOf<Ctx, std::tuple<>> {
    using type = None;
};
template <typename Ctx, typename A, typename... Rest>
struct RecordOf<Ctx, std::tuple<A, Rest...>> {
    using type =
        std::conditional_t<is_record_v<Ctx, A>, std::decay_t<A>, typename RecordOf<Ctx, std::tuple<Rest...>>::type>;
};

// What the parameters ask for: how many records, and whether the reply.
template <typename Ctx, typename Args>
struct Shape;
template <typename Ctx, typename... A>
struct Shape<Ctx, std::tuple<A...>> {
    static constexpr size_t records = (size_t{0} + ... + (is_record_v<Ctx, A> ? 1 : 0));
    static constexpr bool answers_later = (false || ... || is_reply_v<A>);
};

// Calls `body` with `parameter.operator()<A>()` for each of its parameter types.
template <typename Args>
struct Call;
template <typename... A>
struct Call<std::tuple<A...>> {
    template <typename F, typename P>
    static decltype(auto) with(F& body, P& parameter)
    {
        return body(parameter.template operator()<A>()...);
    }
};

template <typename T>
struct is_expected : std::false_type {
};
template <typename T, typename E>
struct is_expected<std::expected<T, E>> : std::true_type {
};

template <typename R>
commands::Answer answer_of(R&& result)
{
    using T = std::decay_t<R>;
    if constexpr (std::is_same_v<T, commands::Answer>) {
        return std::forward<R>(result);
    } else if constexpr (is_expected<T>::value) {
        if (!result) return rejected(std::move(result.error()));
        if constexpr (std::is_void_v<typename T::value_type>) return resolved();
        else return resolved(ipc::Json(std::move(*result)));
    } else {
        return resolved(ipc::Json(std::forward<R>(result)));
    }
}

}  // namespace plugin_detail

// A row for `body`, whose parameters are read as described above.
template <typename Ctx, typename F>
PluginRow<Ctx> plugin_row(std::string_view name, F body)
{
    using Sig = commands::detail::Signature<F>;
    using Args = typename Sig::Args;
    using Record = typename plugin_detail::RecordOf<Ctx, Args>::type;
    using Shape = plugin_detail::Shape<Ctx, Args>;
    static_assert(Shape::records <= 1, "a plugin command takes its arguments as one record");
    constexpr bool answers_later = Shape::answers_later;
    static_assert(!answers_later || std::is_void_v<typename Sig::Return>,
                  "a body that takes the reply answers through it and returns nothing");

    return {name, [name, body](Ctx* context, std::string_view plugin, ipc::Json const& args, Reply reply) {
                Record record{};
                if constexpr (std::is_same_v<Record, plugin_detail::None>) {
                    (void)name;  // named only in the argument error
                } else {
                    auto decoded = ipc::decode<Record>(args);
                    if (!decoded) return reply(rejected(invalid_plugin_args(plugin, name, decoded.error())));
                    record = std::move(*decoded);
                }
                auto parameter = [&]<typename A>() -> decltype(auto) {
                    if constexpr (plugin_detail::is_context_v<Ctx, A>) return static_cast<Ctx&>(*context);
                    else if constexpr (plugin_detail::is_reply_v<A>) return std::move(reply);
                    else return std::move(record);
                };
                using Call = plugin_detail::Call<Args>;
                if constexpr (answers_later) {
                    Call::with(body, parameter);
                } else if constexpr (std::is_void_v<typename Sig::Return>) {
                    Call::with(body, parameter);
                    reply(resolved());
                } else {
                    reply(plugin_detail::answer_of(Call::with(body, parameter)));
                }
            }};
}

// One plugin's commands under its name.
template <typename Ctx>
class PluginTable {
public:
    PluginTable(std::string_view plugin, std::vector<PluginRow<Ctx>> rows) : m_plugin(plugin), m_rows(std::move(rows))
    {
    }

    std::string_view plugin() const { return m_plugin; }
    std::vector<PluginRow<Ctx>> const& rows() const { return m_rows; }

    PluginRow<Ctx> const* find(std::string_view command) const
    {
        for (auto const& row : m_rows)
            if (row.name == command) return &row;
        return nullptr;
    }

    // Runs `command`; false (and no answer) when the table has no row for it.
    bool run(Ctx& context, std::string_view command, ipc::Json const& args, Reply reply) const
    {
        auto const* row = find(command);
        if (!row) return false;
        row->run(&context, m_plugin, args, std::move(reply));
        return true;
    }

private:
    std::string_view m_plugin;
    std::vector<PluginRow<Ctx>> m_rows;
};

}  // namespace orvanta::shell
