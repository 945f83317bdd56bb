#pragma once
// Product-cost rows read from CSV by header name.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/csv.hpp"

namespace orvanta {

// One data row of the cost CSV; a missing or empty number column is absent.
struct CostCsvRow {
    std::string sku;
    std::optional<double> purchase_cost;
    std::optional<double> head_freight;
    std::optional<double> handling_fee;
    std::optional<std::string> supplier;
    std::string currency;
    std::string effective_from;
};

// Decodes `record` against the header names. The error is the reader's
// description: "CSV deserialize error: record {} (line: {}, byte: {}): {}".
std::expected<CostCsvRow, std::string> decode_cost_row(std::vector<std::string> const& header,
                                                       csv::Record const& record);

// A complete decimal literal (sign, digits, fraction, exponent) as a finite
// number; anything else, infinities and NaN included, is absent.
std::optional<double> parse_finite_decimal(std::string_view text);

}  // namespace orvanta
