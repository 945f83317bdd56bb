#pragma once
// Returns per SKU, reason and report date, and the per-SKU return statistics.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "database/store_filter.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta {

struct ReturnRecord {
    std::string id;
    std::string store_id;
    std::optional<std::string> sku;
    std::optional<std::string> asin;
    std::optional<std::string> reason;
    int64_t quantity = 0;
    double refund_amount = 0;
    int64_t sellable = 0;
    int64_t unsellable = 0;
    int64_t units_sold = 0;
    std::optional<std::string> report_date;
};

struct ReturnRecordInput {
    std::string store_id;
    std::optional<std::string> sku;
    std::optional<std::string> asin;
    std::optional<std::string> reason;
    int64_t quantity = 0;
    double refund_amount = 0;
    int64_t sellable = 0;
    int64_t unsellable = 0;
    int64_t units_sold = 0;
    std::optional<std::string> report_date;
};

struct ReturnStats {
    std::string sku;
    std::optional<std::string> asin;
    int64_t total_quantity = 0;
    double refund_loss = 0;
    int64_t sellable = 0;
    int64_t unsellable = 0;
    int64_t units_sold = 0;
    std::optional<double> return_rate;
    bool is_abnormal = false;
};

inline constexpr double DEFAULT_RETURN_THRESHOLD = 0.08;

// Writes one row; a row with the same store, SKU, reason and report date
// takes the new figures and keeps its id. Answers the id of the written row.
Result<std::string> upsert_return_record(db::Connection& connection, std::string_view id,
                                         ReturnRecordInput const& input);
// The same under a new id, once the store id is not blank.
Result<std::string> save_return_record(db::Connection& connection, ReturnRecordInput const& input);

// The read of the function below, before its filters.
extern store_filter::ListQuery const RETURN_LIST;
// Every return row, or those of one store, by SKU (rows without one first).
db::Rows<ReturnRecord> query_return_records(db::Connection& connection, std::optional<std::string> store_id);

Result<ReturnRecord> read_return_record_row(db::Row const& row);

// The figures read of query_return_stats, over every store and over store ?1.
extern std::string_view const RETURN_FIGURES_SQL;
extern std::string_view const STORE_RETURN_FIGURES_SQL;

// compute_return_stats over the rows of one store (any text, also empty) or
// of all, as query_return_records lists them, reading only the figures.
Result<std::vector<ReturnStats>> query_return_stats(db::Connection& connection,
                                                    std::optional<std::string> const& store_id, double threshold);

// One entry per SKU ("UNKNOWN" for rows without one), highest return rate
// first; equal rates (an unknown rate counting as 0) keep the SKU order.
std::vector<ReturnStats> compute_return_stats(std::vector<ReturnRecord> const& records, double threshold);

}  // namespace orvanta

ORVANTA_RECORD(orvanta::ReturnRecord, orvanta::ipc::field("id", &orvanta::ReturnRecord::id),
               orvanta::ipc::field("storeId", &orvanta::ReturnRecord::store_id),
               orvanta::ipc::field("sku", &orvanta::ReturnRecord::sku),
               orvanta::ipc::field("asin", &orvanta::ReturnRecord::asin),
               orvanta::ipc::field("reason", &orvanta::ReturnRecord::reason),
               orvanta::ipc::field("quantity", &orvanta::ReturnRecord::quantity),
               orvanta::ipc::field("refundAmount", &orvanta::ReturnRecord::refund_amount),
               orvanta::ipc::field("sellable", &orvanta::ReturnRecord::sellable),
               orvanta::ipc::field("unsellable", &orvanta::ReturnRecord::unsellable),
               orvanta::ipc::field("unitsSold", &orvanta::ReturnRecord::units_sold),
               orvanta::ipc::field("reportDate", &orvanta::ReturnRecord::report_date));

ORVANTA_RECORD(orvanta::ReturnRecordInput, orvanta::ipc::field("storeId", &orvanta::ReturnRecordInput::store_id),
               orvanta::ipc::field("sku", &orvanta::ReturnRecordInput::sku),
               orvanta::ipc::field("asin", &orvanta::ReturnRecordInput::asin),
               orvanta::ipc::field("reason", &orvanta::ReturnRecordInput::reason),
               orvanta::ipc::defaulted("quantity", &orvanta::ReturnRecordInput::quantity),
               orvanta::ipc::defaulted("refundAmount", &orvanta::ReturnRecordInput::refund_amount),
               orvanta::ipc::defaulted("sellable", &orvanta::ReturnRecordInput::sellable),
               orvanta::ipc::defaulted("unsellable", &orvanta::ReturnRecordInput::unsellable),
               orvanta::ipc::defaulted("unitsSold", &orvanta::ReturnRecordInput::units_sold),
               orvanta::ipc::field("reportDate", &orvanta::ReturnRecordInput::report_date));

ORVANTA_RECORD(orvanta::ReturnStats, orvanta::ipc::field("sku", &orvanta::ReturnStats::sku),
               orvanta::ipc::field("asin", &orvanta::ReturnStats::asin),
               orvanta::ipc::field("totalQuantity", &orvanta::ReturnStats::total_quantity),
               orvanta::ipc::field("refundLoss", &orvanta::ReturnStats::refund_loss),
               orvanta::ipc::field("sellable", &orvanta::ReturnStats::sellable),
               orvanta::ipc::field("unsellable", &orvanta::ReturnStats::unsellable),
               orvanta::ipc::field("unitsSold", &orvanta::ReturnStats::units_sold),
               orvanta::ipc::field("returnRate", &orvanta::ReturnStats::return_rate),
               orvanta::ipc::field("isAbnormal", &orvanta::ReturnStats::is_abnormal));
