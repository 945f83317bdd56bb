/*
 * Stores, reads and counts review alerts and buyer messages for the customer pages. Reviewer and
 * buyer identities are masked before they are written, keeping only the first character and any
 * mail domain. Lists go through store_filter with a fixed order and an optional store, and each
 * status change is a single UPDATE whose zero row count becomes NotFound through
 * workflow::require_changed. Inputs are checked for a non-blank store id, and reviews for a rating
 * of 1 to 5, before anything is written.
 */
#include "services/customer.hpp"

#include <algorithm>
#include <array>

#include <fmt/core.h>

#include "database/record_columns.hpp"
#include "database/store_filter.hpp"
#include "database/workflow.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace {

// Defined before REVIEW_LIST and MESSAGE_LIST, which read these strings during static
// initialization; within one file that order is kept.
std::string const SELECT_REVIEWS = fmt::format("SELECT {} FROM review_alert", db::select_list<ReviewAlert>());

std::string const SELECT_MESSAGES = fmt::format("SELECT {} FROM buyer_message", db::select_list<BuyerMessage>());

constexpr std::string_view MESSAGE_NOT_FOUND = "消息不存在: {}";

constexpr auto REVIEW_STATUSES =
    std::to_array<std::string_view>({review_status::NEW, review_status::HANDLED, review_status::IGNORED});

// UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code points.
bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

Result<void> require_store_id(std::string_view store_id)
{
    if (text::is_blank(store_id)) return fail(AppError::invalid_input("store_id 不能为空"));
    return {};
}

}  // namespace

// The counts of customer_stats, over every store and over store ?1.
std::string_view const NEGATIVE_REVIEWS_SQL = "SELECT COUNT(*) FROM review_alert WHERE status = 'new' AND rating <= 3";
std::string_view const STORE_NEGATIVE_REVIEWS_SQL =
    "SELECT COUNT(*) FROM review_alert WHERE store_id = ?1 AND status = 'new' AND rating <= 3";
std::string_view const PENDING_MESSAGES_SQL =
    "SELECT COUNT(*) FROM buyer_message WHERE status IN ('pending', 'drafted')";
std::string_view const STORE_PENDING_MESSAGES_SQL =
    "SELECT COUNT(*) FROM buyer_message WHERE store_id = ?1 AND status IN ('pending', 'drafted')";
std::string_view const REPLIED_MESSAGES_SQL = "SELECT COUNT(*) FROM buyer_message WHERE status = 'sent'";
std::string_view const STORE_REPLIED_MESSAGES_SQL =
    "SELECT COUNT(*) FROM buyer_message WHERE store_id = ?1 AND status = 'sent'";

store_filter::ListQuery const REVIEW_LIST{SELECT_REVIEWS, "rating ASC, created_at DESC"};
store_filter::ListQuery const MESSAGE_LIST{SELECT_MESSAGES, "updated_at DESC"};

Result<void> check_review_alert_input(ReviewAlertInput const& input)
{
    TRY_VOID(require_store_id(input.store_id));
    if (input.rating < 1 || input.rating > 5) return fail(AppError::invalid_input("rating 应在 1-5"));
    return {};
}

Result<void> check_buyer_message_input(BuyerMessageInput const& input) { return require_store_id(input.store_id); }

// Keeps the first code point whole and adds one '*' for each remaining code point: "Anna" becomes
// "A***". Text of fewer than two code points, empty included, becomes a single "*".
std::string mask_text(std::string_view text)
{
    auto characters = std::count_if(text.begin(), text.end(), [](char byte) { return !is_continuation_byte(byte); });
    if (characters < 2) return "*";
    size_t first_end = 1;
    while (first_end < text.size() && is_continuation_byte(text[first_end])) ++first_end;
    std::string masked(text.substr(0, first_end));
    masked.append(static_cast<size_t>(characters - 1), '*');
    return masked;
}

std::optional<std::string> mask_identity(std::optional<std::string> const& identity)
{
    if (!identity) return std::nullopt;
    auto trimmed = text::trim(*identity);
    if (trimmed.empty()) return trimmed;
    auto at = trimmed.find('@');
    if (at == std::string::npos) return mask_text(trimmed);
    return mask_text(std::string_view(trimmed).substr(0, at)) + trimmed.substr(at);
}

Result<std::string> insert_review_alert(db::Connection& connection, ReviewAlertInput const& input)
{
    TRY_VOID(check_review_alert_input(input));
    static std::string const sql =
        fmt::format("INSERT INTO review_alert (id, {}) VALUES (?1, {})", db::insert_columns<ReviewAlertInput>(),
                    db::placeholders(db::column_names<ReviewAlertInput>().size(), 2));
    // The new id is bound as ?1, ahead of the input's own columns.
    auto id = new_uuid();
    // The caller's input is left as given; only this copy carries the masked reviewer.
    ReviewAlertInput stored = input;
    stored.reviewer = mask_identity(input.reviewer);
    auto params = db::record_params(stored, {id});
    TRY_VOID(db::execute(connection, sql, params));
    return id;
}

Result<std::string> upsert_buyer_message(db::Connection& connection, BuyerMessageInput const& input)
{
    TRY_VOID(check_buyer_message_input(input));
    // On an id conflict every column except id and store_id is replaced, so an update never moves
    // a message to another store; RETURNING id answers the row's id in both cases.
    static std::string const sql = fmt::format(
        "INSERT INTO buyer_message ({}, updated_at) VALUES ({}, datetime('now','localtime')) "
        "ON CONFLICT(id) DO UPDATE SET {}, updated_at = excluded.updated_at RETURNING id",
        db::insert_columns<BuyerMessageInput>(), db::placeholders(db::column_names<BuyerMessageInput>().size()),
        db::excluded_assignments<BuyerMessageInput>({"id", "store_id"}));
    BuyerMessageInput stored = input;
    // Without an id a new row is made; with one, that row is updated or inserted under that id.
    if (!stored.id) stored.id = new_uuid();
    stored.buyer = mask_identity(input.buyer);
    return db::query_one<std::string>(connection, sql, db::record_params(stored), db::read_text0);
}

db::Rows<ReviewAlert> query_review_alerts(db::Connection& connection, std::optional<std::string> store_id)
{
    // No status filter applies here; only the store narrows the list, when one is given.
    return store_filter::rows<ReviewAlert>(connection, REVIEW_LIST, {std::move(store_id), std::nullopt},
                                           read_review_alert_row);
}

db::Rows<BuyerMessage> query_buyer_messages(db::Connection& connection, std::optional<std::string> store_id)
{
    return store_filter::rows<BuyerMessage>(connection, MESSAGE_LIST, {std::move(store_id), std::nullopt},
                                            read_buyer_message_row);
}

Result<std::optional<BuyerMessage>> get_buyer_message(db::Connection& connection, std::string_view id)
{
    // No matching row answers absent, not NotFound.
    return db::query_optional<BuyerMessage>(connection, SELECT_MESSAGES + " WHERE id=?1", {id}, read_buyer_message_row);
}

bool is_review_status(std::string_view status)
{
    return std::find(REVIEW_STATUSES.begin(), REVIEW_STATUSES.end(), status) != REVIEW_STATUSES.end();
}

Result<void> set_review_alert_status(db::Connection& connection, std::string_view id, std::string_view status)
{
    // Only new, handled or ignored pass, and any of them may be set whatever the current status.
    if (!is_review_status(status)) return fail(AppError::invalid_input(fmt::format("非法评价状态: {}", status)));
    auto changed = TRY(db::execute(connection, "UPDATE review_alert SET status=?1 WHERE id=?2", {status, id}));
    return workflow::require_changed(changed, "差评不存在: {}", id);
}

Result<void> set_buyer_message_draft(db::Connection& connection, std::string_view id, std::string_view draft)
{
    // A non-blank draft moves the message to drafted whatever its current status.
    if (text::is_blank(draft)) return fail(AppError::invalid_input("草稿不能为空"));
    auto changed = TRY(db::execute(connection,
                                   "UPDATE buyer_message SET ai_draft=?1, status='drafted', "
                                   "updated_at=datetime('now','localtime') WHERE id=?2",
                                   {draft, id}));
    return workflow::require_changed(changed, MESSAGE_NOT_FOUND, id);
}

Result<void> set_buyer_message_reply(db::Connection& connection, std::string_view id, std::string_view reply)
{
    if (text::is_blank(reply)) return fail(AppError::invalid_input("回复内容不能为空"));
    // From here the message counts as replied in count_customer_stats rather than pending.
    auto changed = TRY(db::execute(connection,
                                   "UPDATE buyer_message SET reply=?1, status='sent', "
                                   "sent_at=datetime('now','localtime'), updated_at=datetime('now','localtime') "
                                   "WHERE id=?2",
                                   {reply, id}));
    return workflow::require_changed(changed, MESSAGE_NOT_FOUND, id);
}

// Each count uses the store query when a store is named, otherwise the all-stores query. Negative
// reviews are new ones rated 3 or lower, and pending messages are pending or drafted. The first
// failing count ends the call with its error.
Result<CustomerStats> count_customer_stats(db::Connection& connection, std::optional<std::string> const& store_id)
{
    auto count = [&](std::string_view sql, std::string_view store_sql) -> Result<int64_t> {
        if (store_id) return db::query_one<int64_t>(connection, store_sql, {*store_id}, db::read_integer0);
        return db::query_one<int64_t>(connection, sql, {}, db::read_integer0);
    };
    return CustomerStats{
        .negative_reviews = TRY(count(NEGATIVE_REVIEWS_SQL, STORE_NEGATIVE_REVIEWS_SQL)),
        .pending_messages = TRY(count(PENDING_MESSAGES_SQL, STORE_PENDING_MESSAGES_SQL)),
        .replied_messages = TRY(count(REPLIED_MESSAGES_SQL, STORE_REPLIED_MESSAGES_SQL)),
    };
}

Result<ReviewAlert> read_review_alert_row(db::Row const& row) { return db::read_record<ReviewAlert>(row); }

Result<BuyerMessage> read_buyer_message_row(db::Row const& row) { return db::read_record<BuyerMessage>(row); }

}  // namespace orvanta
