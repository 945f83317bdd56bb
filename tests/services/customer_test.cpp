/*
 * Checks the customer-service commands: review alerts, buyer messages with drafts and replies, the
 * AI reply command that so far only reports key state, and per-store counters. Reviewer and buyer
 * names are masked before storage by mask_identity and mask_text, which the last test calls
 * directly. The Customer fixture saves records through commands, restages rows with SQL, and reads
 * them back through the list commands.
 */
#include <gtest/gtest.h>

#include "services/config.hpp"
#include "services/customer.hpp"
#include "services/store_records_fixture.hpp"

namespace orvanta::test {
namespace {

class Customer : public StoreRecordsFixture {
protected:
    // Both helpers pass the input to the fixture's save with the given command name and return the
    // saved id.
    std::string review(Json input) { return save("add_review", std::move(input)); }
    std::string message(Json input) { return save("save_buyer_message", std::move(input)); }

    // Fails the test rather than returning silently when the id is missing from the listing.
    Json message_row(std::string_view id)
    {
        for (auto const& row : ok("list_buyer_messages"))
            if (row["id"] == id) return row;
        ADD_FAILURE() << "no message " << id;
        return nullptr;
    }
};

TEST_F(Customer, IdentitiesAreMaskedByCharacter)
{
    struct Case {
        Json given;
        Json stored;
    };
    // The first character is kept and each later character becomes one asterisk. Spaces, including
    // ideographic ones, are trimmed first, and whitespace-only input stores "". For an email, only
    // the part before the first "@" is masked, so an empty or one-character local part becomes a
    // single "*".
    std::vector<Case> cases = {
        {"Alice", "A****"},
        {"  Bob  ", "B**"},
        {"A", "*"},
        {"   ", ""},
        {"", ""},
        {nullptr, nullptr},
        {"王小明", "王**"},
        {"李雷", "李*"},
        {"\u3000张三\u3000", "张*"},
        {"😀ab", "😀**"},
        {"john.smith@example.com", "j*********@example.com"},
        {"jo@ex@ample.com", "j*@ex@ample.com"},
        {"@example.com", "*@example.com"},
        {"a@b", "*@b"},
    };
    for (auto const& c : cases) {
        // Clearing the table before each save makes index 0 the row just saved.
        sql("DELETE FROM review_alert");
        review({{"rating", 2}, {"reviewer", c.given}});
        EXPECT_EQ(ok("list_reviews")[0]["reviewer"], c.stored) << c.given.dump();

        sql("DELETE FROM buyer_message");
        message({{"buyer", c.given}});
        EXPECT_EQ(ok("list_buyer_messages")[0]["buyer"], c.stored) << c.given.dump();
    }
}

TEST_F(Customer, ReviewsAreCheckedAndListedLowestRatingNewestFirst)
{
    // Ratings outside 1–5 are refused, and so is an input without a rating.
    for (auto rating : {0, 6, -1})
        EXPECT_EQ(err("add_review", {{"input", {{"storeId", "s1"}, {"rating", rating}}}}), invalid("rating 应在 1-5"));
    EXPECT_EQ(err("add_review", {{"input", {{"storeId", "s1"}}}}), invalid("rating 应在 1-5"));
    // The store is checked before the rating: a blank store id with rating 9 reports the store.
    EXPECT_EQ(err("add_review", {{"input", {{"storeId", " "}, {"rating", 9}}}}), invalid("store_id 不能为空"));
    // An explicit null rating is a type error rather than "missing".
    EXPECT_EQ(err("add_review", {{"input", {{"storeId", "s1"}, {"rating", nullptr}}}}),
              "invalid args `input` for command `add_review`: invalid type: null, expected i64");
    // None of the refused inputs inserted a row.
    EXPECT_EQ(count("review_alert"), 0);

    auto five = review({{"rating", 5}, {"title", " Great "}, {"reviewDate", "2024-05-01"}});
    auto old_one = review({{"rating", 1}});
    auto new_one = review({{"rating", 1}});
    auto other = review({{"storeId", "s2"}, {"rating", 3}});
    // Backdating old_one puts it behind new_one within the same rating.
    sql("UPDATE review_alert SET created_at = '2024-01-01 00:00:00' WHERE id = ?1", {old_one});

    auto all = ok("list_reviews");
    // Reviews sort by rating ascending, then newest first: the two 1-star reviews, then 3, then 5.
    EXPECT_EQ(column(all, "id"), (std::vector<Json>{new_one, old_one, other, five}));
    EXPECT_EQ(keys(all[0]), (std::vector<std::string>{"id", "storeId", "asin", "sku", "rating", "title", "body",
                                                      "reviewer", "reviewDate", "status", "createdAt"}));
    // Titles are stored untrimmed.
    EXPECT_EQ(all[3]["title"], " Great ");
    EXPECT_EQ(all[3]["status"], "new");
    EXPECT_EQ(column(ok("list_reviews", {{"storeId", "s2"}}), "id"), (std::vector<Json>{other}));
    EXPECT_EQ(ok("list_reviews", {{"storeId", "none"}}), Json::array());

    // Adding the same review again gives a second row.
    review({{"rating", 5}, {"title", " Great "}, {"reviewDate", "2024-05-01"}});
    EXPECT_EQ(count("review_alert"), 5);
}

TEST_F(Customer, ReviewStatus)
{
    auto id = review({{"rating", 2}});
    // Setting the same status twice is allowed, and "new" can be set again after handling.
    for (auto status : {"handled", "handled", "ignored", "new"})
        EXPECT_TRUE(ok("set_review_status", {{"id", id}, {"status", status}}).is_null());
    // Status names are case-sensitive.
    EXPECT_EQ(err("set_review_status", {{"id", id}, {"status", "Handled"}}), invalid("非法评价状态: Handled"));
    EXPECT_EQ(err("set_review_status", {{"id", "nope"}, {"status", "handled"}}), not_found("差评不存在: nope"));
    // The last accepted status was "new", and the refused calls left it unchanged.
    EXPECT_EQ(ok("list_reviews")[0]["status"], "new");
}

TEST_F(Customer, MessageSaveInsertsOrUpdatesTextsOnly)
{
    auto id = message({{"orderId", "O-1"},
                       {"buyer", "Carol"},
                       {"subject", "Where"},
                       {"body", "?"},
                       {"receivedAt", "2024-05-01 10:00"}});
    auto fresh = message_row(id);
    EXPECT_EQ(keys(fresh),
              (std::vector<std::string>{"id", "storeId", "orderId", "buyer", "subject", "body", "aiDraft", "reply",
                                        "status", "receivedAt", "sentAt", "createdAt", "updatedAt"}));
    EXPECT_EQ(fresh["status"], "pending");
    // "Carol" is masked to C plus four asterisks.
    EXPECT_EQ(fresh["buyer"], "C****");

    ok("set_message_draft", {{"id", id}, {"draft", "On its way"}});
    // Saving with an existing id updates that row and returns the same id.
    EXPECT_EQ(message({{"id", id}, {"storeId", "s2"}, {"subject", "Again"}}), id);
    auto updated = message_row(id);
    // The store id is not changed by an update even though s2 was sent.
    EXPECT_EQ(updated["storeId"], "s1");
    // The draft and the status set by set_message_draft survive the update.
    EXPECT_EQ(updated["status"], "drafted");
    EXPECT_EQ(updated["aiDraft"], "On its way");
    EXPECT_EQ(updated["subject"], "Again");
    // Text fields missing from the update are cleared to null rather than kept.
    for (auto key : {"orderId", "buyer", "body", "receivedAt"}) EXPECT_TRUE(updated[key].is_null()) << key;
    EXPECT_EQ(updated["createdAt"], fresh["createdAt"]);
    EXPECT_EQ(count("buyer_message"), 1);

    EXPECT_EQ(err("save_buyer_message", {{"input", {{"storeId", "\t"}}}}), invalid("store_id 不能为空"));
}

TEST_F(Customer, DraftsAndReplies)
{
    auto id = message({{"subject", "Hi"}});
    // Drafts and replies are checked for blankness after trimming, but stored untrimmed, as shown
    // below.
    EXPECT_EQ(err("set_message_draft", {{"id", id}, {"draft", "  "}}), invalid("草稿不能为空"));
    EXPECT_EQ(err("send_message_reply", {{"id", id}, {"reply", "\n"}}), invalid("回复内容不能为空"));
    EXPECT_EQ(err("set_message_draft", {{"id", "nope"}, {"draft", "x"}}), not_found("消息不存在: nope"));
    EXPECT_EQ(err("send_message_reply", {{"id", "nope"}, {"reply", "x"}}), not_found("消息不存在: nope"));
    // The refused calls did not change the pending status.
    EXPECT_EQ(message_row(id)["status"], "pending");

    EXPECT_TRUE(ok("set_message_draft", {{"id", id}, {"draft", "  draft text  "}}).is_null());
    EXPECT_EQ(message_row(id)["aiDraft"], "  draft text  ");
    EXPECT_EQ(message_row(id)["status"], "drafted");

    EXPECT_TRUE(ok("send_message_reply", {{"id", id}, {"reply", " sent text "}}).is_null());
    auto sent = message_row(id);
    EXPECT_EQ(sent["status"], "sent");
    EXPECT_EQ(sent["reply"], " sent text ");
    // Sending a reply keeps the earlier draft.
    EXPECT_EQ(sent["aiDraft"], "  draft text  ");
    EXPECT_TRUE(sent["sentAt"].is_string());

    // A draft after sending reads "drafted" again; the reply and its time stay.
    ok("set_message_draft", {{"id", id}, {"draft", "follow-up"}});
    auto redrafted = message_row(id);
    EXPECT_EQ(redrafted["status"], "drafted");
    EXPECT_EQ(redrafted["reply"], " sent text ");
    EXPECT_EQ(redrafted["sentAt"], sent["sentAt"]);
}

TEST_F(Customer, MessagesAreListedByLastChange)
{
    auto a = message({{"subject", "a"}});
    auto b = message({{"subject", "b"}, {"storeId", "s2"}});
    sql("UPDATE buyer_message SET updated_at = '2024-01-01 00:00:00' WHERE id = ?1", {a});
    sql("UPDATE buyer_message SET updated_at = '2024-01-02 00:00:00' WHERE id = ?1", {b});
    // Messages are listed by updated_at descending.
    EXPECT_EQ(column(ok("list_buyer_messages"), "id"), (std::vector<Json>{b, a}));
    ok("send_message_reply", {{"id", a}, {"reply", "ok"}});
    // Sending a reply updates updated_at, which moves a to the front.
    EXPECT_EQ(column(ok("list_buyer_messages"), "id"), (std::vector<Json>{a, b}));
    EXPECT_EQ(column(ok("list_buyer_messages", {{"storeId", "s2"}}), "id"), (std::vector<Json>{b}));
}

// Every call ends in an error. An unknown id gives NOT_FOUND whether or not a key is set, so the
// id is checked before the key.
TEST_F(Customer, GenerateReplyAlwaysFailsWithTheKeyState)
{
    auto const no_key = payload("INTERNAL", "未配置 LLM Key：请在「设置 → 模型配置」填入后再用 AI 起草");
    auto const key_ready =
        payload("INTERNAL", "AI 客服回复代理接入中：Key 已就绪，生成端点将在后续接入（送 LLM 前正文先脱敏）");
    auto id = message({{"subject", "Hi"}});

    EXPECT_EQ(err("generate_message_reply", {{"id", "nope"}}), not_found("消息不存在: nope"));
    EXPECT_EQ(err("generate_message_reply", {{"id", id}}), no_key);
    config_set(connection(), config_keys::LLM_API_KEY_REF, " \t ").value();
    // A key reference made only of whitespace counts as not configured.
    EXPECT_EQ(err("generate_message_reply", {{"id", id}}), no_key);
    config_set(connection(), config_keys::LLM_API_KEY_REF, "ref").value();
    EXPECT_EQ(err("generate_message_reply", {{"id", id}}), key_ready);
    EXPECT_EQ(err("generate_message_reply", {{"id", "nope"}}), not_found("消息不存在: nope"));
    // Generating never changes the message status.
    EXPECT_EQ(message_row(id)["status"], "pending");
}

TEST_F(Customer, Stats)
{
    review({{"rating", 3}});  // negative: 3 stars, still new
    auto handled = review({{"rating", 3}});
    ok("set_review_status", {{"id", handled}, {"status", "handled"}});
    review({{"rating", 4}});
    review({{"rating", 1}, {"storeId", "s2"}});

    message({{"subject", "pending"}});
    auto drafted = message({{"subject", "drafted"}});
    ok("set_message_draft", {{"id", drafted}, {"draft", "d"}});
    auto sent = message({{"subject", "sent"}});
    ok("send_message_reply", {{"id", sent}, {"reply", "r"}});
    auto closed = message({{"subject", "closed"}});
    sql("UPDATE buyer_message SET status = 'closed' WHERE id = ?1", {closed});
    message({{"subject", "other store"}, {"storeId", "s2"}});

    // For s1, the negative review is the unhandled 3-star one. Pending covers both the pending and
    // the drafted messages, and replied counts the sent one. Closed messages count in neither.
    auto s1 = ok("customer_stats", {{"storeId", "s1"}});
    EXPECT_EQ(s1, (Json{{"negativeReviews", 1}, {"pendingMessages", 2}, {"repliedMessages", 1}}));
    EXPECT_EQ(keys(s1), (std::vector<std::string>{"negativeReviews", "pendingMessages", "repliedMessages"}));
    // Without a store filter all stores are counted, adding s2's 1-star review and its pending
    // message.
    EXPECT_EQ(ok("customer_stats"), (Json{{"negativeReviews", 2}, {"pendingMessages", 3}, {"repliedMessages", 1}}));
    EXPECT_EQ(ok("customer_stats", {{"storeId", "none"}}),
              (Json{{"negativeReviews", 0}, {"pendingMessages", 0}, {"repliedMessages", 0}}));
}

TEST(MaskText, CountsCharactersNotBytes)
{
    // An empty string still masks to one asterisk.
    EXPECT_EQ(mask_text(""), "*");
    // "é" is a single character although it is two bytes in UTF-8, so it is fully masked.
    EXPECT_EQ(mask_text("é"), "*");
    EXPECT_EQ(mask_text("éa"), "é*");
    EXPECT_EQ(mask_identity(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace orvanta::test
