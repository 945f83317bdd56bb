#pragma once
// Tax, return and reimbursement claim command bodies: the summaries,
// defaults, filters and dates the service functions do not take themselves.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/claims.hpp"
#include "services/returns.hpp"
#include "services/tax.hpp"

namespace orvanta::commands {

// Thousands of regions: they reach the page as records while the rest are read.
template <>
struct RecordsMember<TaxSummary> {
    static constexpr auto member = &TaxSummary::regions;
};

Result<TaxSummary> tax_summary(db::Connection& connection, std::optional<std::string> store_id,
                               std::optional<std::string> basis);
Result<std::vector<ReturnStats>> return_stats(db::Connection& connection, std::optional<std::string> store_id,
                                              std::optional<double> threshold);
db::Rows<ReimbursementClaim> list_claims(db::Connection& connection, std::optional<std::string> store_id,
                                         std::optional<std::string> status);
Result<void> file_claim(db::Connection& connection, std::string id, std::optional<std::string> case_number);

}  // namespace orvanta::commands
