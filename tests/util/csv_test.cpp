/*
 * Tests the CSV reader's dialect and the positions it records, then the cost-file helpers built on
 * it: a strict decimal parser and the decoding of one record into a cost row by header name.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "util/cost_csv.hpp"
#include "util/csv.hpp"

namespace orvanta::test {
namespace {

using Fields = std::vector<std::vector<std::string>>;

// Drops each record's position so cases compare fields alone; Trim defaults to None so fields are
// seen exactly as read.
Fields fields_of(std::string_view text, csv::Trim trim = csv::Trim::None)
{
    Fields out;
    for (auto& record : csv::read_records(text, trim)) out.push_back(record.fields);
    return out;
}

TEST(CsvReader, Dialect)
{
    struct Case {
        std::string text;
        Fields expected;
    };
    // Blank lines, lone CRs included, yield no record, while a line of spaces does, and a bare CR
    // ends a record like LF. Text after a closing quote joins the field, a quote inside an
    // unquoted field is literal, and an unclosed quote runs to the end. The byte-order mark is
    // dropped only at the very start.
    std::vector<Case> cases = {
        {"", {}},
        {"\n\r\n\r", {}},
        {"a,b", {{"a", "b"}}},
        {"a,\n,b\n", {{"a", ""}, {"", "b"}}},
        {"\"x,\"\"y\"\"\",z", {{"x,\"y\"", "z"}}},
        {"\"ab\"cd,e\"f", {{"abcd", "e\"f"}}},
        {"\"line\r\nbreak\"\rnext", {{"line\r\nbreak"}, {"next"}}},
        {"\"open", {{"open"}}},
        {"\xEF\xBB\xBFh1,h2\n1", {{"h1", "h2"}, {"1"}}},
        {"x,\xEF\xBB\xBF", {{"x", "\xEF\xBB\xBF"}}},
        {"   \n", {{"   "}}},
    };
    for (auto const& c : cases) EXPECT_EQ(fields_of(c.text), c.expected) << c.text;
    // Trim::All strips ASCII and Unicode spaces such as U+3000 and U+00A0 from both ends, but "
    // \"c\" " did not begin with a quote, so its quotes stay as text.
    EXPECT_EQ(fields_of(" a ,\u3000b\u00a0, \"c\" ", csv::Trim::All), (Fields{{"a", "b", "\"c\""}}));
}

TEST(CsvReader, PositionsOfRecords)
{
    auto records = csv::read_records("h\n\n\"a\nb\"\r\nc");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ((std::array{records[1].position.byte, records[1].position.line, records[1].position.record}),
              (std::array<uint64_t, 3>{2, 2, 1}));
    EXPECT_EQ((std::array{records[2].position.byte, records[2].position.line, records[2].position.record}),
              (std::array<uint64_t, 3>{9, 4, 2}));
}

TEST(CostCsv, DecimalLiterals)
{
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // Only finite plain decimals parse: an optional sign, digits with at most one dot, and an
    // optional exponent with digits. Underflow becomes 0, while overflow, infinities, NaN,
    // separators, hex and trailing spaces give nothing.
    std::vector<Case> cases = {
        {"0", 0.0},      {"-1.5", -1.5},    {"+2", 2.0},      {"1.", 1.0},     {".5", 0.5},
        {"1e3", 1000.0}, {"1E-2", 0.01},    {"-.5e+1", -5.0}, {"1e-400", 0.0}, {"0.0001e-400", 0.0},
        {"inf", {}},     {"-Infinity", {}}, {"NaN", {}},      {"1e400", {}},   {"100000e304", {}},
        {"", {}},        {".", {}},         {"e5", {}},       {"1e", {}},      {"1e+", {}},
        {"1,5", {}},     {"1_000", {}},     {"$1", {}},       {"0x10", {}},    {"1 ", {}},
        {"--1", {}},     {"+-1", {}},       {"nan(1)", {}},   {"1.2.3", {}},
    };
    for (auto const& c : cases) EXPECT_EQ(parse_finite_decimal(c.text), c.value) << c.text;
    EXPECT_TRUE(std::signbit(*parse_finite_decimal("-0")));
}

TEST(CostCsv, RowDecoding)
{
    std::vector<std::string> header = {"supplier", "sku", "handling_fee", "other", "currency", "effective_from"};
    csv::Record record{{"", "K", "", "ignored", "USD", "2024"}, {10, 2, 1}};
    // Columns are matched by header name: "other" is ignored, empty cells become absent values,
    // and purchase_cost, which has no column, stays absent.
    auto row = decode_cost_row(header, record);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->sku, "K");
    EXPECT_EQ(row->supplier, std::nullopt);
    EXPECT_EQ(row->handling_fee, std::nullopt);
    EXPECT_EQ(row->purchase_cost, std::nullopt);

    record.fields[2] = "1.0.0";
    // Field indexes in the text count from zero, so field 2 is handling_fee.
    EXPECT_EQ(decode_cost_row(header, record).error(),
              "CSV deserialize error: record 1 (line: 2, byte: 10): field 2: invalid float literal");
    // The first problem in column order wins over a missing column.
    record.fields.resize(3);
    EXPECT_EQ(decode_cost_row(header, record).error(),
              "CSV deserialize error: record 1 (line: 2, byte: 10): field 2: invalid float literal");
    record.fields[2] = "1";
    // With the fee valid again, the three remaining fields leave currency, the fifth column,
    // missing.
    EXPECT_EQ(decode_cost_row(header, record).error(),
              "CSV deserialize error: record 1 (line: 2, byte: 10): missing field `currency`");
}

}  // namespace
}  // namespace orvanta::test
