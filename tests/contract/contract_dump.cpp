// Prints what the page may rely on, as one JSON object on standard output:
// the command table's names, each command's parameter and result types as
// read from its body's signature, and every record reachable from them with
// its keys in declared order. check_wrappers.mjs compares the UI's command
// wrappers and record types against it.
//
// A type is "string", "number", "boolean", "json", "null" (no value),
// {"optional": t}, {"array": t}, {"map": t}, {"enum": [names], "name": n} or
// {"record": name}. A record field is {"key", "type", "presence"} with the
// presence "required", "optional" or "defaulted", and "omitWhenNull": true
// when results leave the key out while the value is absent.

#include <iostream>
#include <map>
#include <string>
#include <type_traits>

#include "commands/command.hpp"
#include "ipc/decode.hpp"
#include "ipc/json.hpp"
#include "ipc/record.hpp"
#include "support/each_command.hpp"

namespace orvanta::contract {
namespace {

using ipc::Json;

class Describer {
public:
    template <typename T>
    Json type()
    {
        if constexpr (std::is_void_v<T>) {
            return "null";
        } else if constexpr (ipc::is_optional_v<T>) {
            return Json{{"optional", type<typename T::value_type>()}};
        } else if constexpr (std::is_same_v<T, std::string>) {
            return "string";
        } else if constexpr (std::is_same_v<T, bool>) {
            return "boolean";
        } else if constexpr (std::is_arithmetic_v<T>) {
            return "number";
        } else if constexpr (std::is_same_v<T, Json>) {
            return "json";
        } else if constexpr (ipc::is_vector<T>::value) {
            return Json{{"array", type<typename T::value_type>()}};
        } else if constexpr (ipc::is_text_map<T>::value) {
            return Json{{"map", type<typename T::mapped_type>()}};
        } else if constexpr (ipc::is_named_enum<T>::value) {
            Json names = Json::array();
            for (auto name : ipc::EnumNames<T>::names) names.push_back(std::string(name));
            return Json{{"enum", names}, {"name", std::string(ipc::unqualified(ipc::EnumNames<T>::type_name))}};
        } else if constexpr (ipc::is_record<T>::value) {
            std::string const name(ipc::Record<T>::name);
            if (!m_records.contains(name)) {
                m_records[name] = Json::array();  // taken before its fields, so a record may contain itself
                Json fields = Json::array();
                std::apply([&](auto const&... field) { (fields.push_back(describe_field(field)), ...); },
                           ipc::Record<T>::fields);
                m_records[name] = std::move(fields);
            }
            return Json{{"record", name}};
        } else {
            static_assert(sizeof(T) == 0, "no description for this type");
        }
    }

    template <typename F>
    Json describe_field(F const& field)
    {
        Json out = {{"key", std::string(field.key)},
                    {"type", type<typename F::Member>()},
                    {"presence", presence_name(field.presence)}};
        if (field.omit_when_null) out["omitWhenNull"] = true;
        return out;
    }

    static std::string presence_name(ipc::Presence presence)
    {
        switch (presence) {
        case ipc::Presence::Required: return "required";
        case ipc::Presence::Optional: return "optional";
        case ipc::Presence::Defaulted: return "defaulted";
        }
        return "required";
    }

    template <auto Body>
    Json command()
    {
        using Signature = commands::detail::Signature<decltype(Body)>;
        Json params = Json::array();
        [&]<size_t... I>(std::index_sequence<I...>)
        {
            [[maybe_unused]] auto one = [&]<typename A>() {
                if constexpr (commands::detail::is_named_v<A>) params.push_back(type<commands::detail::decoded_t<A>>());
            };
            (one.template operator()<std::tuple_element_t<I, typename Signature::Args>>(), ...);
        }
        (std::make_index_sequence<std::tuple_size_v<typename Signature::Args>>{});
        return Json{{"params", params},
                    {"result", type<typename test::AnswerValue<typename Signature::Return>::type>()}};
    }

    Json records() const
    {
        Json out = Json::object();
        for (auto const& [name, fields] : m_records) out[name] = fields;
        return out;
    }

private:
    std::map<std::string, Json> m_records;
};

}  // namespace
}  // namespace orvanta::contract

namespace {

int dump_contract()
{
    using orvanta::ipc::Json;
    orvanta::contract::Describer describer;
    // Every command the table serves, in its order.
    Json commands = Json::object();
    orvanta::test::each_command([&]<auto Body>(std::string_view name) {
        commands[std::string(name)] = describer.command<Body>();
    });
    Json const out = {{"commands", commands}, {"records", describer.records()}};
    std::cout << out.dump(1) << '\n';
    return 0;
}

}  // namespace

int main()
{
    try {
        return dump_contract();
    } catch (std::exception const& e) {
        std::cerr << "contract dump: " << e.what() << '\n';
        return 1;
    }
}
