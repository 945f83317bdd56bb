/*
 * Saves tax rows, reads them back and turns a list of them into a VAT summary. A save goes through
 * save_tax_record, which checks the store and country and picks a new uuid, into
 * upsert_tax_record. That function inserts the row or, when a row with the same store, country,
 * tax type and period exists, overwrites its figures and returns that row's id. A read uses the
 * shared list query TAX_LIST, filtered by store and decoded by read_tax_record_row. summarize_tax
 * works on rows already read, and tax_basis maps the caller's text to the basis it expects.
 */
#include "services/tax.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "database/record_columns.hpp"
#include "database/store_filter.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace {

std::string const SELECT_TAX = fmt::format("SELECT {} FROM tax_record", db::select_list<TaxRecord>());

}  // namespace

store_filter::ListQuery const TAX_LIST{SELECT_TAX, "country_code"};

Result<std::string> upsert_tax_record(db::Connection& connection, std::string_view id, TaxRecordInput const& input)
{
    // Built once, on the first call. ?1 takes the id and the input columns are numbered after it.
    // On a conflict, every input column except the four key columns is set from the excluded row,
    // so the id stays as it was.
    static std::string const sql = fmt::format(
        "INSERT INTO tax_record (id, {}) VALUES (?1, {}) "
        "ON CONFLICT(store_id, country_code, tax_type, period) DO UPDATE SET {} RETURNING id",
        db::insert_columns<TaxRecordInput>(), db::placeholders(db::column_names<TaxRecordInput>().size(), 2),
        db::excluded_assignments<TaxRecordInput>({"store_id", "country_code", "tax_type", "period"}));
    // The input is copied so that the currency default does not change the caller's value.
    TaxRecordInput stored = input;
    if (!stored.currency) stored.currency = "EUR";
    auto params = db::record_params(stored, {id});
    return db::query_one<std::string>(connection, sql, params, db::read_text0);
}

Result<std::string> save_tax_record(db::Connection& connection, TaxRecordInput const& input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.country_code))
        return fail(AppError::invalid_input("store_id / country_code 不能为空"));
    return upsert_tax_record(connection, new_uuid(), input);
}

db::Rows<TaxRecord> query_tax_records(db::Connection& connection, std::optional<std::string> store_id)
{
    return store_filter::rows<TaxRecord>(connection, TAX_LIST, {std::move(store_id), std::nullopt},
                                         read_tax_record_row);
}

Result<TaxRecord> read_tax_record_row(db::Row const& row) { return db::read_record<TaxRecord>(row); }

TaxBasis tax_basis(std::optional<std::string> const& basis)
{
    return basis && (*basis == "net" || *basis == "不含税") ? TaxBasis::Net : TaxBasis::Gross;
}

TaxSummary summarize_tax(std::vector<TaxRecord> records, TaxBasis basis)
{
    TaxSummary summary;
    summary.regions.reserve(records.size());
    for (auto& record : records) {
        double gross = record.gross_sales;
        // VAT is treated as included in gross sales, so net is gross / (1 + rate). For example,
        // gross 119 at rate 0.19 gives net 100 and VAT 19. A rate of zero or below gives net equal
        // to gross and VAT 0.
        double net = record.tax_rate > 0 ? gross / (record.tax_rate + 1.0) : gross;
        double vat = gross - net;
        summary.total_vat += vat;
        // Facilitated VAT also stays in total_vat. self_declare_vat below is what remains after it
        // is taken out.
        if (record.facilitated) summary.facilitated_vat += vat;
        summary.regions.push_back(TaxRegionView{
            .id = std::move(record.id),
            .country_code = std::move(record.country_code),
            .tax_type = std::move(record.tax_type),
            .tax_rate = record.tax_rate,
            .currency = std::move(record.currency),
            .sales = basis == TaxBasis::Net ? net : gross,
            .vat_amount = vat,
            .facilitated = record.facilitated,
            .period = std::move(record.period),
            .due_date = std::move(record.due_date),
        });
    }
    summary.self_declare_vat = summary.total_vat - summary.facilitated_vat;
    return summary;
}

}  // namespace orvanta
