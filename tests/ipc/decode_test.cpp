
/*
 * Checks the record decoder and encoder through a four-field record: each JSON text is parsed,
 * decoded into Sample, and either "ok" or the decoder's error text is compared with the expected
 * message. Further tests cover shortest float rendering, integer range and string errors, and that
 * encoding keeps declared key order and writes an empty optional as null.
 */
#include <gtest/gtest.h>

#include "ipc/decode.hpp"
#include "ipc/encode.hpp"
#include "support/succeeded.hpp"

namespace {

// One field of each kind the decoder handles: string, 64-bit integer, optional double and string
// list; price is the only one a case may leave out.
struct Sample {
    std::string name;
    int64_t count = 0;
    std::optional<double> price;
    std::vector<std::string> tags;
};

}  // namespace

// The registration order gives each field's position in the array form and the key order when
// encoded.
ORVANTA_RECORD(Sample, orvanta::ipc::field("name", &Sample::name), orvanta::ipc::field("count", &Sample::count),
               orvanta::ipc::field("price", &Sample::price), orvanta::ipc::field("tags", &Sample::tags));

namespace orvanta::ipc {
namespace {

// Parsing is expected to succeed; only the decode result is compared, collapsed to "ok" or its
// error text so a table of cases can check it.
std::string reason(std::string_view text)
{
    auto decoded = decode<Sample>(test::value_of(parse_payload(text)));
    return decoded ? "ok" : decoded.error();
}

TEST(Decode, RecordErrorsReadAsTheArgumentErrors)
{
    struct Case {
        std::string_view json;
        std::string_view expected;
    };
    // Unknown keys are ignored even when repeated, but a repeated known key fails; the array form
    // needs exactly four elements; a whole-valued float such as 1.0 is still refused as i64; and
    // 18446744073709551615, above the i64 maximum, is a value error rather than a type error.
    Case const cases[] = {
        {R"({"name":"a","count":1,"tags":[]})", "ok"},
        {R"({"name":"a","count":1,"price":null,"tags":[],"extra":true})", "ok"},
        {R"(["a",1,null,[]])", "ok"},
        {R"({"count":1,"tags":[]})", "missing field `name`"},
        {R"({"name":"a","name":"b","count":1,"tags":[]})", "duplicate field `name`"},
        {R"({"name":"a","count":1,"tags":[],"x":1,"x":2})", "ok"},
        {R"(["a",1,null])", "invalid length 3, expected struct Sample with 4 elements"},
        {R"(["a",1,null,[],5])", "invalid length 5, expected fewer elements in array"},
        {R"({"name":5,"count":1,"tags":[]})", "invalid type: integer `5`, expected a string"},
        {R"({"name":"a","count":1.5,"tags":[]})", "invalid type: floating point `1.5`, expected i64"},
        {R"({"name":"a","count":1.0,"tags":[]})", "invalid type: floating point `1.0`, expected i64"},
        {R"({"name":"a","count":"7","tags":[]})", "invalid type: string \"7\", expected i64"},
        {R"({"name":"a","count":18446744073709551615,"tags":[]})",
         "invalid value: integer `18446744073709551615`, expected i64"},
        {R"({"name":"a","count":1,"price":"x","tags":[]})", "invalid type: string \"x\", expected f64"},
        {R"({"name":"a","count":1,"tags":"x"})", "invalid type: string \"x\", expected a sequence"},
        {R"({"name":"a","count":1,"tags":[1]})", "invalid type: integer `1`, expected a string"},
        {R"({"name":null,"count":1,"tags":[]})", "invalid type: null, expected a string"},
        {R"({"name":true,"count":1,"tags":[]})", "invalid type: boolean `true`, expected a string"},
        {R"({"name":{},"count":1,"tags":[]})", "invalid type: map, expected a string"},
        {R"("text")", "invalid type: string \"text\", expected struct Sample"},
        {R"(7)", "invalid type: integer `7`, expected struct Sample"},
    };
    // The JSON is streamed after the check so a failure names its case.
    for (auto const& c : cases) EXPECT_EQ(reason(c.json), c.expected) << c.json;
}

TEST(Decode, FloatsRenderInShortestForm)
{
    struct Case {
        double value;
        std::string_view text;
    };
    // Whole values keep ".0" (1.0, -2.0, 1234567890123456.0), yet 1e16 and 1e21 switch to exponent
    // form, and 1e-5 stays in full while 1.5e-7 does not.
    Case const cases[] = {{1.5, "1.5"},      {1.0, "1.0"},
                          {-2.0, "-2.0"},    {0.1, "0.1"},
                          {1e21, "1e21"},    {1.5e-7, "1.5e-7"},
                          {1e-5, "0.00001"}, {123456.789, "123456.789"},
                          {1e16, "1e16"},    {1234567890123456.0, "1234567890123456.0"}};
    for (auto const& c : cases) EXPECT_EQ(format_float(c.value), c.text);
}

TEST(Decode, IntegerRangesAndStrings)
{
    // 5000000000 exceeds the i32 maximum of 2147483647, so it is reported as an invalid value, not
    // an invalid type.
    EXPECT_EQ(decode<int32_t>(Json(5000000000LL)).error(), "invalid value: integer `5000000000`, expected i32");
    EXPECT_EQ(decode<uint32_t>(Json(-1)).error(), "invalid value: integer `-1`, expected u32");
    EXPECT_EQ(decode<double>(Json(3)).value(), 3.0);
    EXPECT_EQ(decode<std::string>(Json("a\"b\n")).value(), "a\"b\n");
    // The string is quoted in the message with its quote and newline escaped.
    EXPECT_EQ(decode<int64_t>(Json("a\"b\n")).error(), R"(invalid type: string "a\"b\n", expected i64)");
}

TEST(Encode, KeysInDeclaredOrderAndNullsKept)
{
    Sample sample{"n", 2, std::nullopt, {"x"}};
    // The empty price is written as null rather than dropped.
    EXPECT_EQ(encode(sample).dump(), R"({"name":"n","count":2,"price":null,"tags":["x"]})");
}

}  // namespace
}  // namespace orvanta::ipc
