#pragma once
// Customer service records of each store: review alerts and buyer messages
// with their reply drafts and sent replies. Reviewer and buyer names are
// masked before they are stored.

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

struct ReviewAlert {
    std::string id;
    std::string store_id;
    std::optional<std::string> asin;
    std::optional<std::string> sku;
    int64_t rating = 0;
    std::optional<std::string> title;
    std::optional<std::string> body;
    std::optional<std::string> reviewer;
    std::optional<std::string> review_date;
    std::string status;
    std::string created_at;
};

struct ReviewAlertInput {
    std::string store_id;
    std::optional<std::string> asin;
    std::optional<std::string> sku;
    int64_t rating = 0;
    std::optional<std::string> title;
    std::optional<std::string> body;
    std::optional<std::string> reviewer;
    std::optional<std::string> review_date;
};

struct BuyerMessage {
    std::string id;
    std::string store_id;
    std::optional<std::string> order_id;
    std::optional<std::string> buyer;
    std::optional<std::string> subject;
    std::optional<std::string> body;
    std::optional<std::string> ai_draft;
    std::optional<std::string> reply;
    std::string status;
    std::optional<std::string> received_at;
    std::optional<std::string> sent_at;
    std::string created_at;
    std::string updated_at;
};

struct BuyerMessageInput {
    std::optional<std::string> id;  // a new identifier when absent
    std::string store_id;
    std::optional<std::string> order_id;
    std::optional<std::string> buyer;
    std::optional<std::string> subject;
    std::optional<std::string> body;
    std::optional<std::string> received_at;
};

struct CustomerStats {
    int64_t negative_reviews = 0;
    int64_t pending_messages = 0;
    int64_t replied_messages = 0;
};

namespace review_status {
inline constexpr std::string_view NEW = "new";
inline constexpr std::string_view HANDLED = "handled";
inline constexpr std::string_view IGNORED = "ignored";
}  // namespace review_status

namespace message_status {
inline constexpr std::string_view PENDING = "pending";
inline constexpr std::string_view DRAFTED = "drafted";
inline constexpr std::string_view SENT = "sent";
}  // namespace message_status

// A name as stored: trimmed, then every character but the first replaced by
// "*" (one character becomes "*"); of an e-mail address only the part before
// the first "@" is masked. Absent stays absent.
std::optional<std::string> mask_identity(std::optional<std::string> const& identity);
// Counts characters, not bytes.
std::string mask_text(std::string_view text);

// The writers' checks, for callers that test before taking the connection.
Result<void> check_review_alert_input(ReviewAlertInput const& input);
Result<void> check_buyer_message_input(BuyerMessageInput const& input);

// Validates (store id not blank, rating 1 to 5) and inserts a new review
// alert with the reviewer masked. Answers the new id.
Result<std::string> insert_review_alert(db::Connection& connection, ReviewAlertInput const& input);

// Validates (store id not blank) and writes the message with the input's id
// (a new one when absent), the buyer masked. An existing message keeps its
// store, status, draft, reply and times. Answers the id.
Result<std::string> upsert_buyer_message(db::Connection& connection, BuyerMessageInput const& input);

// The read of the function below, before its filters.
extern store_filter::ListQuery const REVIEW_LIST;
// Lowest rating first, newest first within a rating.
db::Rows<ReviewAlert> query_review_alerts(db::Connection& connection, std::optional<std::string> store_id);
// The read of the function below, before its filters.
extern store_filter::ListQuery const MESSAGE_LIST;
// Last changed first.
db::Rows<BuyerMessage> query_buyer_messages(db::Connection& connection, std::optional<std::string> store_id);
Result<std::optional<BuyerMessage>> get_buyer_message(db::Connection& connection, std::string_view id);

bool is_review_status(std::string_view status);
// InvalidInput for a status that is not a review status or a blank draft or
// reply, checked before anything is written; NotFound when no such review
// alert or message.
Result<void> set_review_alert_status(db::Connection& connection, std::string_view id, std::string_view status);
Result<void> set_buyer_message_draft(db::Connection& connection, std::string_view id, std::string_view draft);
Result<void> set_buyer_message_reply(db::Connection& connection, std::string_view id, std::string_view reply);

// The counts behind count_customer_stats, over every store and (STORE_) over store ?1.
extern std::string_view const NEGATIVE_REVIEWS_SQL;
extern std::string_view const STORE_NEGATIVE_REVIEWS_SQL;
extern std::string_view const PENDING_MESSAGES_SQL;
extern std::string_view const STORE_PENDING_MESSAGES_SQL;
extern std::string_view const REPLIED_MESSAGES_SQL;
extern std::string_view const STORE_REPLIED_MESSAGES_SQL;

// Negative (3 stars or fewer, still new) reviews, open (pending or drafted)
// and answered messages, of one store (any text, also empty) or of all.
Result<CustomerStats> count_customer_stats(db::Connection& connection, std::optional<std::string> const& store_id);

Result<ReviewAlert> read_review_alert_row(db::Row const& row);
Result<BuyerMessage> read_buyer_message_row(db::Row const& row);

}  // namespace orvanta

ORVANTA_RECORD(orvanta::ReviewAlert, orvanta::ipc::field("id", &orvanta::ReviewAlert::id),
               orvanta::ipc::field("storeId", &orvanta::ReviewAlert::store_id),
               orvanta::ipc::field("asin", &orvanta::ReviewAlert::asin),
               orvanta::ipc::field("sku", &orvanta::ReviewAlert::sku),
               orvanta::ipc::field("rating", &orvanta::ReviewAlert::rating),
               orvanta::ipc::field("title", &orvanta::ReviewAlert::title),
               orvanta::ipc::field("body", &orvanta::ReviewAlert::body),
               orvanta::ipc::field("reviewer", &orvanta::ReviewAlert::reviewer),
               orvanta::ipc::field("reviewDate", &orvanta::ReviewAlert::review_date),
               orvanta::ipc::field("status", &orvanta::ReviewAlert::status),
               orvanta::ipc::field("createdAt", &orvanta::ReviewAlert::created_at));

ORVANTA_RECORD(orvanta::ReviewAlertInput, orvanta::ipc::field("storeId", &orvanta::ReviewAlertInput::store_id),
               orvanta::ipc::field("asin", &orvanta::ReviewAlertInput::asin),
               orvanta::ipc::field("sku", &orvanta::ReviewAlertInput::sku),
               orvanta::ipc::defaulted("rating", &orvanta::ReviewAlertInput::rating),
               orvanta::ipc::field("title", &orvanta::ReviewAlertInput::title),
               orvanta::ipc::field("body", &orvanta::ReviewAlertInput::body),
               orvanta::ipc::field("reviewer", &orvanta::ReviewAlertInput::reviewer),
               orvanta::ipc::field("reviewDate", &orvanta::ReviewAlertInput::review_date));

ORVANTA_RECORD(orvanta::BuyerMessage, orvanta::ipc::field("id", &orvanta::BuyerMessage::id),
               orvanta::ipc::field("storeId", &orvanta::BuyerMessage::store_id),
               orvanta::ipc::field("orderId", &orvanta::BuyerMessage::order_id),
               orvanta::ipc::field("buyer", &orvanta::BuyerMessage::buyer),
               orvanta::ipc::field("subject", &orvanta::BuyerMessage::subject),
               orvanta::ipc::field("body", &orvanta::BuyerMessage::body),
               orvanta::ipc::field("aiDraft", &orvanta::BuyerMessage::ai_draft),
               orvanta::ipc::field("reply", &orvanta::BuyerMessage::reply),
               orvanta::ipc::field("status", &orvanta::BuyerMessage::status),
               orvanta::ipc::field("receivedAt", &orvanta::BuyerMessage::received_at),
               orvanta::ipc::field("sentAt", &orvanta::BuyerMessage::sent_at),
               orvanta::ipc::field("createdAt", &orvanta::BuyerMessage::created_at),
               orvanta::ipc::field("updatedAt", &orvanta::BuyerMessage::updated_at));

ORVANTA_RECORD(orvanta::BuyerMessageInput, orvanta::ipc::field("id", &orvanta::BuyerMessageInput::id),
               orvanta::ipc::field("storeId", &orvanta::BuyerMessageInput::store_id),
               orvanta::ipc::field("orderId", &orvanta::BuyerMessageInput::order_id),
               orvanta::ipc::field("buyer", &orvanta::BuyerMessageInput::buyer),
               orvanta::ipc::field("subject", &orvanta::BuyerMessageInput::subject),
               orvanta::ipc::field("body", &orvanta::BuyerMessageInput::body),
               orvanta::ipc::field("receivedAt", &orvanta::BuyerMessageInput::received_at));

ORVANTA_RECORD(orvanta::CustomerStats,
               orvanta::ipc::field("negativeReviews", &orvanta::CustomerStats::negative_reviews),
               orvanta::ipc::field("pendingMessages", &orvanta::CustomerStats::pending_messages),
               orvanta::ipc::field("repliedMessages", &orvanta::CustomerStats::replied_messages));
