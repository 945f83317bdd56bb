#include "commands/finance.hpp"

#include "random.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

db::Rows<TaxRecord> list_tax(db::Connection& connection, std::optional<std::string> store_id)
{
    return query_tax_records(connection, std::move(store_id));
}

Result<TaxSummary> tax_summary(AppState& state, std::optional<std::string> store_id, std::optional<std::string> basis)
{
    auto connection = TRY(lock_db(state.db));
    auto records = TRY(query_tax_records(*connection, std::move(store_id)).collect());
    return summarize_tax(std::move(records), tax_basis(basis));
}

Result<std::string> upsert_tax(AppState& state, TaxRecordInput input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.country_code))
        return fail(AppError::invalid_input("store_id / country_code 不能为空"));
    auto connection = TRY(lock_db(state.db));
    return upsert_tax_record(*connection, new_uuid(), input);
}

db::Rows<ReturnRecord> list_returns(db::Connection& connection, std::optional<std::string> store_id)
{
    return query_return_records(connection, std::move(store_id));
}

Result<std::vector<ReturnStats>> return_stats(AppState& state, std::optional<std::string> store_id,
                                              std::optional<double> threshold)
{
    auto connection = TRY(lock_db(state.db));
    return query_return_stats(*connection, store_id, threshold.value_or(DEFAULT_RETURN_THRESHOLD));
}

Result<std::string> upsert_return(AppState& state, ReturnRecordInput input)
{
    if (text::is_blank(input.store_id)) return fail(AppError::invalid_input("store_id 不能为空"));
    auto connection = TRY(lock_db(state.db));
    return upsert_return_record(*connection, new_uuid(), input);
}

Result<std::string> create_claim(AppState& state, ReimbursementClaimInput input)
{
    auto connection = TRY(lock_db(state.db));
    return insert_reimbursement_claim(*connection, input);
}

db::Rows<ReimbursementClaim> list_claims(db::Connection& connection, std::optional<std::string> store_id,
                                         std::optional<std::string> status)
{
    return list_reimbursement_claims(connection, {std::move(store_id), std::move(status)}, today_date());
}

Result<void> file_claim(AppState& state, std::string id, std::optional<std::string> case_number)
{
    auto today = today_date();
    auto connection = TRY(lock_db(state.db));
    return file_reimbursement_claim(*connection, id, case_number, today);
}

Result<void> approve_claim(AppState& state, std::string id)
{
    auto connection = TRY(lock_db(state.db));
    return approve_reimbursement_claim(*connection, id);
}

Result<void> reimburse_claim(AppState& state, std::string id)
{
    auto connection = TRY(lock_db(state.db));
    return reimburse_reimbursement_claim(*connection, id);
}

Result<void> reject_claim(AppState& state, std::string id)
{
    auto connection = TRY(lock_db(state.db));
    return reject_reimbursement_claim(*connection, id);
}

std::vector<Command> finance_commands()
{
    return {
        command<&list_tax>("list_tax", {"storeId"}),
        command<&tax_summary>("tax_summary", {"storeId", "basis"}),
        command<&upsert_tax>("upsert_tax", {"input"}),
        command<&list_returns>("list_returns", {"storeId"}),
        command<&return_stats>("return_stats", {"storeId", "threshold"}),
        command<&upsert_return>("upsert_return", {"input"}),
        command<&create_claim>("create_claim", {"input"}),
        command<&list_claims>("list_claims", {"storeId", "status"}),
        command<&file_claim>("file_claim", {"id", "caseNumber"}),
        command<&approve_claim>("approve_claim", {"id"}),
        command<&reimburse_claim>("reimburse_claim", {"id"}),
        command<&reject_claim>("reject_claim", {"id"}),
    };
}

}  // namespace orvanta::commands
