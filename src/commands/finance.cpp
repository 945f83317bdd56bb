/*
 * These bodies supply what the tax, return and claim services do not take themselves: the parsed
 * tax basis, a default return threshold and today's date for listing and filing claims.
 */
#include "commands/finance.hpp"

namespace orvanta::commands {

Result<TaxSummary> tax_summary(db::Connection& connection, std::optional<std::string> store_id,
                               std::optional<std::string> basis)
{
    // All matching tax records are collected into memory before summarizing.
    auto records = TRY(query_tax_records(connection, std::move(store_id)).collect());
    return summarize_tax(std::move(records), tax_basis(basis));
}

Result<std::vector<ReturnStats>> return_stats(db::Connection& connection, std::optional<std::string> store_id,
                                              std::optional<double> threshold)
{
    // An absent threshold falls back to DEFAULT_RETURN_THRESHOLD.
    return query_return_stats(connection, store_id, threshold.value_or(DEFAULT_RETURN_THRESHOLD));
}

db::Rows<ReimbursementClaim> list_claims(db::Connection& connection, std::optional<std::string> store_id,
                                         std::optional<std::string> status)
{
    // The current date is read here on each call and passed in, rather than read by the service.
    return list_reimbursement_claims(connection, {std::move(store_id), std::move(status)}, today_date());
}

Result<void> file_claim(db::Connection& connection, std::string id, std::optional<std::string> case_number)
{
    return file_reimbursement_claim(connection, id, case_number, today_date());
}

}  // namespace orvanta::commands
