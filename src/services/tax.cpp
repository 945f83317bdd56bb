#include "services/tax.hpp"

#include "services/store_filter.hpp"

namespace orvanta {

namespace {

constexpr std::string_view SELECT_TAX =
    "SELECT id, store_id, country_code, tax_type, tax_rate, gross_sales, currency, facilitated, period, due_date "
    "FROM tax_record";

}  // namespace

store_filter::ListQuery const TAX_LIST{SELECT_TAX, "country_code"};

Result<std::string> upsert_tax_record(db::Connection& connection, std::string_view id, TaxRecordInput const& input)
{
    return db::query_one<std::string>(
        connection,
        "INSERT INTO tax_record (id, store_id, country_code, tax_type, tax_rate, gross_sales, currency, facilitated, "
        "period, due_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) "
        "ON CONFLICT(store_id, country_code, tax_type, period) DO UPDATE SET tax_rate = excluded.tax_rate, "
        "gross_sales = excluded.gross_sales, currency = excluded.currency, facilitated = excluded.facilitated, "
        "due_date = excluded.due_date RETURNING id",
        {id, input.store_id, input.country_code, input.tax_type, input.tax_rate, input.gross_sales,
         input.currency.value_or("EUR"), db::flag(input.facilitated), db::opt(input.period), db::opt(input.due_date)},
        db::read_text0);
}

db::Rows<TaxRecord> query_tax_records(db::Connection& connection, std::optional<std::string> store_id)
{
    return store_filter::rows<TaxRecord>(connection, TAX_LIST, {std::move(store_id), std::nullopt},
                                         read_tax_record_row);
}

Result<TaxRecord> read_tax_record_row(db::Row const& row)
{
    return TaxRecord{
        .id = TRY(row.text(0)),
        .store_id = TRY(row.text(1)),
        .country_code = TRY(row.text(2)),
        .tax_type = TRY(row.text(3)),
        .tax_rate = TRY(row.real(4)),
        .gross_sales = TRY(row.real(5)),
        .currency = TRY(row.text(6)),
        .facilitated = TRY(row.boolean(7)),
        .period = TRY(row.opt_text(8)),
        .due_date = TRY(row.opt_text(9)),
    };
}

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
        double net = record.tax_rate > 0 ? gross / (record.tax_rate + 1.0) : gross;
        double vat = gross - net;
        summary.total_vat += vat;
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
