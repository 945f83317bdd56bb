#include "commands/finance.hpp"

#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

Result<TaxSummary> tax_summary(db::Connection& connection, std::optional<std::string> store_id,
                               std::optional<std::string> basis)
{
    auto records = TRY(query_tax_records(connection, std::move(store_id)).collect());
    return summarize_tax(std::move(records), tax_basis(basis));
}

Result<std::string> upsert_tax(db::Connection& connection, TaxRecordInput input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.country_code))
        return fail(AppError::invalid_input("store_id / country_code 不能为空"));
    return upsert_tax_record(connection, new_uuid(), input);
}

Result<std::vector<ReturnStats>> return_stats(db::Connection& connection, std::optional<std::string> store_id,
                                              std::optional<double> threshold)
{
    return query_return_stats(connection, store_id, threshold.value_or(DEFAULT_RETURN_THRESHOLD));
}

Result<std::string> upsert_return(db::Connection& connection, ReturnRecordInput input)
{
    if (text::is_blank(input.store_id)) return fail(AppError::invalid_input("store_id 不能为空"));
    return upsert_return_record(connection, new_uuid(), input);
}

db::Rows<ReimbursementClaim> list_claims(db::Connection& connection, std::optional<std::string> store_id,
                                         std::optional<std::string> status)
{
    return list_reimbursement_claims(connection, {std::move(store_id), std::move(status)}, today_date());
}

Result<void> file_claim(db::Connection& connection, std::string id, std::optional<std::string> case_number)
{
    return file_reimbursement_claim(connection, id, case_number, today_date());
}

}  // namespace orvanta::commands
