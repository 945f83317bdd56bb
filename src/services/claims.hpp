#pragma once
// FBA reimbursement claims, their 60-day window and their workflow:
// discovered -> filed -> approved -> reimbursed, or filed/approved -> rejected.

#include <chrono>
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

struct ReimbursementClaim {
    std::string id;
    std::string store_id;
    std::string claim_type;
    std::optional<std::string> sku;
    std::optional<std::string> asin;
    int64_t quantity = 0;
    double unit_cost = 0;
    double claim_amount = 0;
    std::optional<std::string> event_date;
    std::optional<std::string> evidence;
    std::string status;
    std::optional<std::string> case_number;
    std::string created_at;
    std::string updated_at;
    std::optional<int64_t> window_days_left;  // filled only by the claim list
};

struct ReimbursementClaimInput {
    std::string store_id;
    std::string claim_type;
    std::optional<std::string> sku;
    std::optional<std::string> asin;
    int64_t quantity = 0;
    double unit_cost = 0;
    std::optional<std::string> event_date;
    std::optional<std::string> evidence;
};

namespace claim_status {
inline constexpr std::string_view DISCOVERED = "discovered";
inline constexpr std::string_view FILED = "filed";
inline constexpr std::string_view APPROVED = "approved";
inline constexpr std::string_view REIMBURSED = "reimbursed";
inline constexpr std::string_view REJECTED = "rejected";
inline constexpr std::string_view EXPIRED = "expired";  // shown only, never stored
}  // namespace claim_status

inline constexpr int64_t CLAIM_WINDOW_DAYS = 60;

// Validates (store id and claim type not blank), fixes the claim amount at
// quantity times unit cost and inserts the claim as "discovered". Answers its new id.
Result<std::string> insert_reimbursement_claim(db::Connection& connection, ReimbursementClaimInput const& input);

Result<std::optional<ReimbursementClaim>> get_reimbursement_claim(db::Connection& connection, std::string_view id);

// The read of the function below, before its filters.
extern store_filter::ListQuery const CLAIM_LIST;
// Claims newest first, filtered by store and stored status; each with a
// parsable event date carries its days left, and a discovered one whose
// window has run out is shown as "expired".
db::Rows<ReimbursementClaim> list_reimbursement_claims(db::Connection& connection, store_filter::Filters const& filters,
                                                       std::string_view today);

// The workflow steps. Each checks the claim's status and writes nothing when
// it refuses; NotFound when there is no such claim.
Result<void> file_reimbursement_claim(db::Connection& connection, std::string_view id,
                                      std::optional<std::string> const& case_number, std::string_view today);
Result<void> approve_reimbursement_claim(db::Connection& connection, std::string_view id);
Result<void> reimburse_reimbursement_claim(db::Connection& connection, std::string_view id);
Result<void> reject_reimbursement_claim(db::Connection& connection, std::string_view id);

Result<ReimbursementClaim> read_reimbursement_claim_row(db::Row const& row);

// Today's local date as "YYYY-MM-DD" (through the clock seam).
std::string today_date();

// The whole text, white space trimmed, as a real "YYYY-MM-DD" date; anything else is absent.
std::optional<std::chrono::year_month_day> parse_ymd_date(std::string_view text);

// 60 minus the whole days from the event to today; absent when either date does not parse.
std::optional<int64_t> claim_window_days_left(std::string_view event_date, std::string_view today);

}  // namespace orvanta

ORVANTA_RECORD(orvanta::ReimbursementClaim, orvanta::ipc::field("id", &orvanta::ReimbursementClaim::id),
               orvanta::ipc::field("storeId", &orvanta::ReimbursementClaim::store_id),
               orvanta::ipc::field("claimType", &orvanta::ReimbursementClaim::claim_type),
               orvanta::ipc::field("sku", &orvanta::ReimbursementClaim::sku),
               orvanta::ipc::field("asin", &orvanta::ReimbursementClaim::asin),
               orvanta::ipc::field("quantity", &orvanta::ReimbursementClaim::quantity),
               orvanta::ipc::field("unitCost", &orvanta::ReimbursementClaim::unit_cost),
               orvanta::ipc::field("claimAmount", &orvanta::ReimbursementClaim::claim_amount),
               orvanta::ipc::field("eventDate", &orvanta::ReimbursementClaim::event_date),
               orvanta::ipc::field("evidence", &orvanta::ReimbursementClaim::evidence),
               orvanta::ipc::field("status", &orvanta::ReimbursementClaim::status),
               orvanta::ipc::field("caseNumber", &orvanta::ReimbursementClaim::case_number),
               orvanta::ipc::field("createdAt", &orvanta::ReimbursementClaim::created_at),
               orvanta::ipc::field("updatedAt", &orvanta::ReimbursementClaim::updated_at),
               orvanta::ipc::field("windowDaysLeft", &orvanta::ReimbursementClaim::window_days_left).no_column());

ORVANTA_RECORD(orvanta::ReimbursementClaimInput,
               orvanta::ipc::field("storeId", &orvanta::ReimbursementClaimInput::store_id),
               orvanta::ipc::field("claimType", &orvanta::ReimbursementClaimInput::claim_type),
               orvanta::ipc::field("sku", &orvanta::ReimbursementClaimInput::sku),
               orvanta::ipc::field("asin", &orvanta::ReimbursementClaimInput::asin),
               orvanta::ipc::defaulted("quantity", &orvanta::ReimbursementClaimInput::quantity),
               orvanta::ipc::defaulted("unitCost", &orvanta::ReimbursementClaimInput::unit_cost),
               orvanta::ipc::field("eventDate", &orvanta::ReimbursementClaimInput::event_date),
               orvanta::ipc::field("evidence", &orvanta::ReimbursementClaimInput::evidence));
