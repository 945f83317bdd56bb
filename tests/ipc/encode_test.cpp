// The text encoder against the JSON library's own dump of the same value
// built as a tree (the way answers were written before): every command's
// result type, filled with awkward values, must come out byte for byte the same.

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "ipc/encode.hpp"
#include "support/each_command.hpp"

namespace orvanta::ipc {
namespace {

// The tree the answers used to be built as.
template <typename T>
Json tree_of(T const& value)
{
    // One branch per kind of type; an empty optional becomes null, a filled one the tree of its
    // value.
    if constexpr (is_optional_v<T>) {
        return value ? tree_of(*value) : Json(nullptr);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_arithmetic_v<T>) {
        return Json(value);
    } else if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (is_vector<T>::value) {
        Json array = Json::array();
        for (auto const& element : value) array.push_back(tree_of(element));
        return array;
    } else if constexpr (is_named_enum<T>::value) {
        return Json(std::string(enum_name(value)));
    } else if constexpr (is_record<T>::value) {
        Json object = Json::object();
        auto one = [&](auto const& field) {
            Json encoded = tree_of(value.*(field.member));
            // Fields marked omit_when_null are left out when their value comes out null, so the
            // text encoder must leave them out too to match.
            if (field.omit_when_null && encoded.is_null()) return;
            object[std::string(field.key)] = std::move(encoded);
        };
        // Folds over the declared fields tuple, adding each to the object.
        std::apply([&](auto const&... field) { (one(field), ...); }, Record<T>::fields);
        return object;
    } else {
        // sizeof(T) is never 0, so this fires only when the branch is instantiated, naming a type
        // the reference cannot build.
        static_assert(sizeof(T) == 0, "no tree for this type");
    }
}

std::string dumped(Json const& tree)
{
    return without_markers(tree).dump(-1, ' ', true, Json::error_handler_t::replace);
}

// Empty, embedded NUL (length given so the bytes after it stay), control bytes, quotes and
// backslash, U+2028/U+2029, astral code points and several kinds of malformed UTF-8.
std::string const AWKWARD_TEXTS[] = {
    "",
    "plain",
    "店铺 é ü",
    std::string("nul\0in", 6),
    "\x01\x08\x09\x0a\x0c\x0d\x1f\x7f",
    "\"quoted\" \\ / slash",
    "\u2028\u2029",
    "\U0001F600 \U0010FFFF",
    "bad \xff byte",
    "\xc3",                   // cut off at the end
    "\xe4\xb8",               // cut off at the end
    "\xe0\x80\xaf",           // overlong
    "\xed\xa0\x80",           // surrogate
    "\xf4\x90\x80\x80",       // above U+10FFFF
    "\xc3\x28 \xe2\x82\x28",  // broken by the next byte
    "\xc0\xaf\xf5\xfe",
};

// Includes negative zero, the smallest subnormal, both extremes, values on either side of the
// exponent thresholds, and NaN and infinities.
double const AWKWARD_DOUBLES[] = {
    0.1,
    1e21,
    -0.0,
    1e-7,
    0.0,
    1.0,
    -1.5,
    1e16,
    1e15,
    123456789.125,
    1e308,
    5e-324,
    -2.2250738585072014e-308,
    0.3,
    100.0,
    1e-5,
    12.34,
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
};

// Fills values of any encodable type, cycling through the awkward cases.
class Sampler {
public:
    // The seed is only where the counter starts; every make call, nested ones included, takes the
    // next value, so each seed shifts which awkward case each field meets.
    explicit Sampler(size_t seed) : m_next(seed) {}

    template <typename T>
    T make()
    {
        size_t const n = m_next++;
        if constexpr (is_optional_v<T>) {
            // Every third counter value yields an empty optional.
            if (n % 3 == 0) return std::nullopt;
            return make<typename T::value_type>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            return AWKWARD_TEXTS[n % std::size(AWKWARD_TEXTS)];
        } else if constexpr (std::is_same_v<T, bool>) {
            return n % 2 == 0;
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(AWKWARD_DOUBLES[n % std::size(AWKWARD_DOUBLES)]);
        } else if constexpr (std::is_integral_v<T>) {
            // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly; for narrower types
            // the cast truncates it.
            T const values[] = {0,
                                1,
                                static_cast<T>(-1),
                                std::numeric_limits<T>::min(),
                                std::numeric_limits<T>::max(),
                                static_cast<T>(9007199254740993LL),
                                42};
            return values[n % std::size(values)];
        } else if constexpr (std::is_same_v<T, Json>) {
            Json const values[] = {nullptr, Json::parse(R"({"a":[1,2.5,"é"],"b":{"c":null}})"), Json("\u2028"), 1.0};
            // Null, a nested object with a float and non-ASCII text, a U+2028 string and the whole
            // double 1.0.
            return values[n % std::size(values)];
        } else if constexpr (is_vector<T>::value) {
            T out;
            // Between 0 and 3 elements, each drawing further counter values.
            for (size_t i = 0; i < n % 4; ++i) out.push_back(make<typename T::value_type>());
            return out;
        } else if constexpr (is_named_enum<T>::value) {
            // Picks the enum value whose number is n modulo the count of names.
            return static_cast<T>(n % EnumNames<T>::names.size());
        } else if constexpr (is_record<T>::value) {
            T record{};
            // Assigns every declared field a fresh sample of its member type, in declaration
            // order.
            std::apply(
                [&](auto const&... field) {
                    ((record.*(field.member) = make<typename std::decay_t<decltype(field)>::Member>()), ...);
                },
                Record<T>::fields);
            return record;
        } else {
            static_assert(sizeof(T) == 0, "no sample for this type");
        }
    }

private:
    size_t m_next;
};

template <auto Body>
void check_result(std::string_view name, std::set<std::string_view>& covered)
{
    using Value = typename test::AnswerValue<typename commands::detail::Signature<decltype(Body)>::Return>::type;
    // Commands with a void answer have nothing to encode and are only marked covered.
    if constexpr (!std::is_void_v<Value>) {
        // 60 seeds per command, so its fields cycle through many combinations of awkward values.
        for (size_t seed = 0; seed < 60; ++seed) {
            auto value = Sampler(seed).make<Value>();
            // ASSERT returns from this function on the first mismatch, skipping the insert below,
            // so a failing command also shows up as uncovered.
            ASSERT_EQ(encode_text(value), dumped(tree_of(value))) << name << ", sample " << seed;
        }
    }
    covered.insert(name);
}

}  // namespace
}  // namespace orvanta::ipc

namespace orvanta::ipc {
namespace {

TEST(Encode, EveryCommandResultMatchesTheTreeDump)
{
    std::set<std::string_view> covered;
    // each_command calls the lambda once per command, handing its body as the template argument.
    test::each_command([&]<auto Body>(std::string_view name) { check_result<Body>(name, covered); });
    std::set<std::string_view> const all(commands::command_names().begin(), commands::command_names().end());
    // Comparing against command_names catches any command each_command does not visit.
    EXPECT_EQ(covered, all);
}

TEST(Encode, AwkwardScalarsMatchTheTreeDump)
{
    for (auto const& text : AWKWARD_TEXTS)
        EXPECT_EQ(encode_text(text), dumped(Json(text)))
            << Json(text).dump(-1, ' ', true, Json::error_handler_t::replace);
    for (double value : AWKWARD_DOUBLES) EXPECT_EQ(encode_text(value), dumped(Json(value))) << value;
    for (int64_t value :
         {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()})
        EXPECT_EQ(encode_text(value), dumped(Json(value)));
    // Beyond matching the tree, a few exact texts: u64 maximum in full digits, 0.1 shortest, 1e21
    // as "1e+21".
    EXPECT_EQ(encode_text(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(encode_text(0.1), "0.1");
    EXPECT_EQ(encode_text(1e21), "1e+21");
    // Negative zero keeps its sign and gains ".0".
    EXPECT_EQ(encode_text(-0.0), "-0.0");
    EXPECT_EQ(encode_text(std::string("a\xff\xe2\x80\xa8\x01")), R"("a\ufffd\u2028\u0001")");
}

// Random byte strings weighted towards the bytes that matter to UTF-8, and
// random double bit patterns: both writers must agree on all of them.
TEST(Encode, RandomTextsAndDoublesMatchTheTreeDump)
{
    // A fixed seed makes any failure reproducible.
    std::mt19937_64 random(20261214);
    // ASCII specials plus bytes at the edges of UTF-8 lead and continuation ranges, so short
    // random strings often form boundary and malformed sequences.
    unsigned char const alphabet[] = {'a',  '"',  '\\', 0x00, 0x1f, 0x7f, 0x80, 0x8f, 0x90, 0x9f,
                                      0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xe1, 0xec, 0xed,
                                      0xee, 0xef, 0xf0, 0xf1, 0xf3, 0xf4, 0xf5, 0xff};
    for (int round = 0; round < 50000; ++round) {
        // Lengths run from 0 to 9.
        std::string text(random() % 10, '\0');
        for (auto& c : text) c = static_cast<char>(alphabet[random() % std::size(alphabet)]);
        // The failing text is shown as a binary value, since it may not be valid UTF-8.
        ASSERT_EQ(encode_text(text), dumped(Json(text))) << Json::binary({text.begin(), text.end()}).dump();
    }
    for (int round = 0; round < 50000; ++round) {
        auto bits = random();
        double value;
        // Copying the random bits reinterprets them as a double, reaching NaN payloads, subnormals
        // and infinities without undefined behaviour.
        std::memcpy(&value, &bits, sizeof value);
        // The bits are printed so a failing value can be rebuilt.
        ASSERT_EQ(encode_text(value), dumped(Json(value))) << bits;
    }
}

}  // namespace
}  // namespace orvanta::ipc
