#pragma once
// Tax, return and reimbursement claim commands.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/claims.hpp"
#include "services/returns.hpp"
#include "services/tax.hpp"

namespace orvanta::commands {

db::Rows<TaxRecord> list_tax(db::Connection& connection, std::optional<std::string> store_id);
Result<TaxSummary> tax_summary(AppState& state, std::optional<std::string> store_id, std::optional<std::string> basis);
Result<std::string> upsert_tax(AppState& state, TaxRecordInput input);
db::Rows<ReturnRecord> list_returns(db::Connection& connection, std::optional<std::string> store_id);
Result<std::vector<ReturnStats>> return_stats(AppState& state, std::optional<std::string> store_id,
                                              std::optional<double> threshold);
Result<std::string> upsert_return(AppState& state, ReturnRecordInput input);

Result<std::string> create_claim(AppState& state, ReimbursementClaimInput input);
db::Rows<ReimbursementClaim> list_claims(db::Connection& connection, std::optional<std::string> store_id,
                                         std::optional<std::string> status);
Result<void> file_claim(AppState& state, std::string id, std::optional<std::string> case_number);
Result<void> approve_claim(AppState& state, std::string id);
Result<void> reimburse_claim(AppState& state, std::string id);
Result<void> reject_claim(AppState& state, std::string id);

std::vector<Command> finance_commands();

}  // namespace orvanta::commands
