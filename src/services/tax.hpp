#pragma once
// Tax positions of each store per country, tax type and filing period, and
// the VAT summary on the gross or net basis.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "database/store_filter.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta {

struct TaxRecord {
    std::string id;
    std::string store_id;
    std::string country_code;
    std::string tax_type;
    double tax_rate = 0;
    double gross_sales = 0;
    std::string currency;
    bool facilitated = false;
    std::optional<std::string> period;
    std::optional<std::string> due_date;
};

struct TaxRecordInput {
    std::string store_id;
    std::string country_code;
    std::string tax_type;
    double tax_rate = 0;
    double gross_sales = 0;
    std::optional<std::string> currency;  // written as "EUR" when absent
    bool facilitated = false;
    std::optional<std::string> period;
    std::optional<std::string> due_date;
};

struct TaxRegionView {
    std::string id;
    std::string country_code;
    std::string tax_type;
    double tax_rate = 0;
    std::string currency;
    double sales = 0;  // gross or net, by the basis
    double vat_amount = 0;
    bool facilitated = false;
    std::optional<std::string> period;
    std::optional<std::string> due_date;
};

struct TaxSummary {
    double total_vat = 0;
    double facilitated_vat = 0;
    double self_declare_vat = 0;
    std::vector<TaxRegionView> regions;
};

enum class TaxBasis { Gross, Net };

// Writes one row; a row with the same store, country, tax type and period
// takes the new figures and keeps its id. Answers the id of the written row.
Result<std::string> upsert_tax_record(db::Connection& connection, std::string_view id, TaxRecordInput const& input);
// The same under a new id, once the store id and country code are not blank.
Result<std::string> save_tax_record(db::Connection& connection, TaxRecordInput const& input);

// The read of the function below, before its filters.
extern store_filter::ListQuery const TAX_LIST;
// Every tax row, or those of one store, by country code.
db::Rows<TaxRecord> query_tax_records(db::Connection& connection, std::optional<std::string> store_id);

Result<TaxRecord> read_tax_record_row(db::Row const& row);

// Net only for exactly "net" or "不含税"; gross for everything else.
TaxBasis tax_basis(std::optional<std::string> const& basis);

// One region per record, in the records' order; nothing rounded or converted.
TaxSummary summarize_tax(std::vector<TaxRecord> records, TaxBasis basis);

}  // namespace orvanta

ORVANTA_RECORD(orvanta::TaxRecord, orvanta::ipc::field("id", &orvanta::TaxRecord::id),
               orvanta::ipc::field("storeId", &orvanta::TaxRecord::store_id),
               orvanta::ipc::field("countryCode", &orvanta::TaxRecord::country_code),
               orvanta::ipc::field("taxType", &orvanta::TaxRecord::tax_type),
               orvanta::ipc::field("taxRate", &orvanta::TaxRecord::tax_rate),
               orvanta::ipc::field("grossSales", &orvanta::TaxRecord::gross_sales),
               orvanta::ipc::field("currency", &orvanta::TaxRecord::currency),
               orvanta::ipc::field("facilitated", &orvanta::TaxRecord::facilitated),
               orvanta::ipc::field("period", &orvanta::TaxRecord::period),
               orvanta::ipc::field("dueDate", &orvanta::TaxRecord::due_date));

ORVANTA_RECORD(orvanta::TaxRecordInput, orvanta::ipc::field("storeId", &orvanta::TaxRecordInput::store_id),
               orvanta::ipc::field("countryCode", &orvanta::TaxRecordInput::country_code),
               orvanta::ipc::field("taxType", &orvanta::TaxRecordInput::tax_type),
               orvanta::ipc::defaulted("taxRate", &orvanta::TaxRecordInput::tax_rate),
               orvanta::ipc::defaulted("grossSales", &orvanta::TaxRecordInput::gross_sales),
               orvanta::ipc::field("currency", &orvanta::TaxRecordInput::currency),
               orvanta::ipc::defaulted("facilitated", &orvanta::TaxRecordInput::facilitated),
               orvanta::ipc::field("period", &orvanta::TaxRecordInput::period),
               orvanta::ipc::field("dueDate", &orvanta::TaxRecordInput::due_date));

ORVANTA_RECORD(orvanta::TaxRegionView, orvanta::ipc::field("id", &orvanta::TaxRegionView::id),
               orvanta::ipc::field("countryCode", &orvanta::TaxRegionView::country_code),
               orvanta::ipc::field("taxType", &orvanta::TaxRegionView::tax_type),
               orvanta::ipc::field("taxRate", &orvanta::TaxRegionView::tax_rate),
               orvanta::ipc::field("currency", &orvanta::TaxRegionView::currency),
               orvanta::ipc::field("sales", &orvanta::TaxRegionView::sales),
               orvanta::ipc::field("vatAmount", &orvanta::TaxRegionView::vat_amount),
               orvanta::ipc::field("facilitated", &orvanta::TaxRegionView::facilitated),
               orvanta::ipc::field("period", &orvanta::TaxRegionView::period),
               orvanta::ipc::field("dueDate", &orvanta::TaxRegionView::due_date));

ORVANTA_RECORD(orvanta::TaxSummary, orvanta::ipc::field("totalVat", &orvanta::TaxSummary::total_vat),
               orvanta::ipc::field("facilitatedVat", &orvanta::TaxSummary::facilitated_vat),
               orvanta::ipc::field("selfDeclareVat", &orvanta::TaxSummary::self_declare_vat),
               orvanta::ipc::field("regions", &orvanta::TaxSummary::regions));
