/*
 * Turns one CSV record into a product-cost row by matching header names to known columns and
 * parsing the three cost columns as finite decimals. The first problem is reported with the
 * record's position. The decimal parser checks the literal's shape itself, lets from_chars compute
 * the value, and uses the digit positions it tracked to tell overflow from underflow.
 */
#include "util/cost_csv.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include <fmt/core.h>

namespace orvanta {

namespace {

// Each enumerator indexes COLUMN_NAMES and the per-column flags, and COUNT is their size.
enum Column : size_t { SKU, PURCHASE_COST, HEAD_FREIGHT, HANDLING_FEE, SUPPLIER, CURRENCY, EFFECTIVE_FROM, COUNT };

constexpr std::array<std::string_view, COUNT> COLUMN_NAMES = {
    "sku", "purchase_cost", "head_freight", "handling_fee", "supplier", "currency", "effective_from",
};

// The match is exact and case-sensitive; an unknown header gives nullopt, and its column is
// ignored.
std::optional<size_t> column_of(std::string_view name)
{
    for (size_t i = 0; i < COLUMN_NAMES.size(); ++i)
        if (COLUMN_NAMES[i] == name) return i;
    return std::nullopt;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> parse_finite_decimal(std::string_view text)
{
    // The grammar first: [+-] digits [. digits] [(e|E) [+-] digits], with at least one mantissa digit.
    size_t i = 0;
    bool negative = false;
    // Only the first character may be a sign; " 1", "inf", "nan" and "0x1" all fail the grammar
    // below.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t const mantissa_begin = i;
    size_t digits = 0;
    // Position of the first non-zero digit relative to the decimal point, to
    // tell an overflow from an underflow when the value is out of range.
    bool nonzero = false;
    int64_t integer_digits = 0;  // counted from the first non-zero digit
    int64_t leading_zeros = 0;   // zeros after the point before the first non-zero digit
    while (i < text.size() && is_digit(text[i])) {
        nonzero = nonzero || text[i] != '0';
        if (nonzero) ++integer_digits;
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) {
            if (!nonzero && text[i] == '0') ++leading_zeros;
            else nonzero = true;
            ++i;
            ++digits;
        }
    }
    // Both "1." and ".5" pass, since integer and fraction digits count together.
    if (digits == 0) return std::nullopt;
    int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative_exponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative_exponent = text[i++] == '-';
        size_t exponent_digits = 0;
        while (i < text.size() && is_digit(text[i])) {
            // The exponent stops growing past a billion, so a long exponent cannot overflow int64
            // and still reads as huge.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
            ++i;
            ++exponent_digits;
        }
        if (exponent_digits == 0) return std::nullopt;
        if (negative_exponent) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;

    // from_chars takes no leading '+'; a '-' stays so that -0 keeps its sign.
    size_t const begin = negative ? mantissa_begin - 1 : mantissa_begin;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data() + begin, text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // For example, "123e400" gives 2 + 400 = 402 and is rejected, while "0.001e-400" gives
        // -400 - 2 - 1 = -403 and becomes zero.
        int64_t magnitude = integer_digits > 0 ? integer_digits - 1 + exponent : exponent - leading_zeros - 1;
        if (magnitude > 0) return std::nullopt;  // overflows to infinity
        return negative ? -0.0 : 0.0;            // underflows to zero
    }
    // The value must use up the whole text and must be finite.
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::expected<CostCsvRow, std::string> decode_cost_row(std::vector<std::string> const& header,
                                                       csv::Record const& record)
{
    // Every error names the record index, line and byte at which the reader began that record.
    auto failure = [&](std::string detail) {
        return std::unexpected(fmt::format("CSV deserialize error: record {} (line: {}, byte: {}): {}",
                                           record.position.record, record.position.line, record.position.byte, detail));
    };

    CostCsvRow row;
    std::array<bool, COUNT> seen{};
    std::array<bool, COUNT> present{};
    // Fields beyond the header are ignored, and header columns beyond a short record count as
    // absent.
    size_t count = std::min(header.size(), record.fields.size());
    for (size_t i = 0; i < count; ++i) {
        auto column = column_of(header[i]);
        if (!column) continue;
        // A known column named twice is an error, while unknown names may repeat.
        if (seen[*column]) return failure(fmt::format("duplicate field `{}`", COLUMN_NAMES[*column]));
        seen[*column] = true;
        std::string const& value = record.fields[i];
        switch (*column) {
        case PURCHASE_COST:
        case HEAD_FREIGHT:
        case HANDLING_FEE: {
            // An empty cost stays absent rather than zero; the error below gives the field's
            // 0-based position in the record.
            if (value.empty()) break;
            auto number = parse_finite_decimal(value);
            if (!number) return failure(fmt::format("field {}: invalid float literal", i));
            auto& target = *column == PURCHASE_COST  ? row.purchase_cost
                           : *column == HEAD_FREIGHT ? row.head_freight
                                                     : row.handling_fee;
            target = *number;
            break;
        }
        case SUPPLIER:
            // An empty supplier also stays absent, while the text columns below keep an empty
            // value and still count as present.
            if (!value.empty()) row.supplier = value;
            break;
        case SKU: row.sku = value; break;
        case CURRENCY: row.currency = value; break;
        case EFFECTIVE_FROM: row.effective_from = value; break;
        default: break;
        }
        present[*column] = true;
    }
    // Only these three columns must appear; the cost and supplier columns may be missing entirely.
    for (auto required : {SKU, CURRENCY, EFFECTIVE_FROM})
        if (!present[required]) return failure(fmt::format("missing field `{}`", COLUMN_NAMES[required]));
    return row;
}

}  // namespace orvanta
