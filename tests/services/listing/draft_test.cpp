// Saving, listing, confirming and applying listing drafts through the dispatcher.

#include <gtest/gtest.h>

#include "support/app_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

class DraftCommands : public AppFixture {
protected:
    // Answers the new or reused draft id.
    std::string save(Json input) { return ok("save_listing_draft", {{"input", std::move(input)}}); }

    // Scans the unfiltered list and yields null when the id is absent.
    Json draft(std::string const& id)
    {
        for (auto const& d : ok("list_listing_drafts"))
            if (d["id"] == id) return d;
        return nullptr;
    }

    // complianceJson is held as a JSON string, so it is parsed here before use.
    Json compliance(std::string const& id) { return Json::parse(draft(id)["complianceJson"].get<std::string>()); }

    Json brief(std::string const& store = "s1")
    {
        return {{"storeId", store}, {"productName", "Mug"}, {"targetLocale", "en-US"}};
    }
};

// Without genTitle the draft stays in status draft and no compliance check is stored, while
// multi-line and comma-separated fields are stored verbatim.
TEST_F(DraftCommands, SaveWithoutTitleIsADraft)
{
    auto input = brief();
    input["genBullets"] = "a\nb";
    input["competitorAsins"] = "B01,B02";
    auto id = save(input);
    auto saved = draft(id);
    std::vector<std::string> keys;
    for (auto const& [key, value] : saved.items()) keys.push_back(key);
    // Draft objects keep this fixed key order.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "storeId", "productName", "targetLocale", "competitorAsins",
                                              "sellingPoints", "targetKeywords", "genTitle", "genBullets",
                                              "genSearchTerms", "genDescription", "complianceJson", "status",
                                              "modelUsed", "createdAt", "updatedAt"}));
    EXPECT_EQ(saved["status"], "draft");
    EXPECT_TRUE(saved["complianceJson"].is_null());
    EXPECT_EQ(saved["genBullets"], "a\nb");
    EXPECT_EQ(saved["competitorAsins"], "B01,B02");
    EXPECT_TRUE(saved["modelUsed"].is_null());
}

TEST_F(DraftCommands, SaveWithTitleStoresTheCheck)
{
    auto input = brief();
    // Any genTitle, even an empty one, moves the draft to generated and stores a check.
    input["genTitle"] = "";
    auto empty_title = save(input);
    EXPECT_EQ(draft(empty_title)["status"], "generated");
    EXPECT_EQ(compliance(empty_title)["checks"][1]["detail"], "标题为空，待生成");
    auto stored = draft(empty_title)["complianceJson"].get<std::string>();
    // Re-dumping the parsed value reproduces the stored text, so the check was written without
    // whitespace.
    EXPECT_EQ(stored, Json::parse(stored).dump());  // compact

    // Bullets: lines trimmed, empty lines dropped, so the three words join with single breaks.
    // Keywords: cut at commas, blank pieces dropped.
    input["genTitle"] = "Steel Mug";
    input["genBullets"] = "first\n\n  second  \nthird\r";
    // The first comma piece still holds "first\nsecond\nthird". It counts as covered only because
    // the cleaned bullets join to exactly that text, so "alpha" is the one keyword reported.
    input["targetKeywords"] = "first\nsecond\nthird, ,alpha,";
    auto id = save(input);
    auto checks = compliance(id)["checks"];
    ASSERT_EQ(checks.size(), 4u);
    EXPECT_EQ(checks[2]["detail"], "未覆盖关键词：alpha");
}

TEST_F(DraftCommands, SaveRefusesABlankBrief)
{
    // Store and product are checked for blankness after Unicode spaces are trimmed, and neither
    // refused save writes a draft.
    for (auto const& [store, product] :
         std::vector<std::pair<std::string, std::string>>{{" ", "Mug"}, {"s1", "\u3000"}}) {
        Json input = {{"storeId", store}, {"productName", product}, {"targetLocale", "en-US"}};
        EXPECT_EQ(err("save_listing_draft", {{"input", input}}),
                  payload("INVALID_INPUT", "参数无效: store_id / product_name 不能为空"));
    }
    EXPECT_TRUE(ok("list_listing_drafts").empty());
}

TEST_F(DraftCommands, ResaveKeepsStoreAndResetsStatus)
{
    auto input = brief("s1");
    input["genTitle"] = "Title";
    auto id = save(input);
    ok("confirm_listing_draft", {{"id", id}});
    EXPECT_EQ(draft(id)["status"], "confirmed");

    // Re-saving by id ignores the new store and keeps s1. The title and check are cleared because
    // the new input has none, and the status drops from confirmed back to draft.
    auto again = brief("s2");
    again["id"] = id;
    again["productName"] = "Cup";
    EXPECT_EQ(save(again), id);
    auto saved = draft(id);
    EXPECT_EQ(saved["storeId"], "s1");
    EXPECT_EQ(saved["productName"], "Cup");
    EXPECT_EQ(saved["status"], "draft");
    EXPECT_TRUE(saved["genTitle"].is_null());
    EXPECT_TRUE(saved["complianceJson"].is_null());
}

TEST_F(DraftCommands, ListingOrderAndStoreFilter)
{
    auto older = save(brief("s1"));
    auto newer = save(brief("s2"));
    auto middle = save(brief("s1"));
    // Distinct timestamps make the order below depend only on updated_at, not on insertion order.
    db::execute(connection(), "UPDATE listing_draft SET updated_at = '2024-01-01 00:00:00' WHERE id = ?1", {older})
        .value();
    db::execute(connection(), "UPDATE listing_draft SET updated_at = '2024-03-01 00:00:00' WHERE id = ?1", {newer})
        .value();
    db::execute(connection(), "UPDATE listing_draft SET updated_at = '2024-02-01 00:00:00' WHERE id = ?1", {middle})
        .value();

    // Drafts list newest updated_at first. A null store filter means all stores, while an empty
    // string matches none.
    std::vector<std::string> all;
    for (auto const& d : ok("list_listing_drafts", {{"storeId", nullptr}})) all.push_back(d["id"]);
    EXPECT_EQ(all, (std::vector<std::string>{newer, middle, older}));
    std::vector<std::string> s1;
    for (auto const& d : ok("list_listing_drafts", {{"storeId", "s1"}})) s1.push_back(d["id"]);
    EXPECT_EQ(s1, (std::vector<std::string>{middle, older}));
    EXPECT_TRUE(ok("list_listing_drafts", {{"storeId", ""}}).empty());
}

TEST_F(DraftCommands, ConfirmAndApplyFollowTheWorkflow)
{
    auto plain = save(brief());
    auto input = brief();
    input["genTitle"] = "Title";
    auto generated = save(input);

    // An unknown id is NOT_FOUND for both steps.
    EXPECT_EQ(err("confirm_listing_draft", {{"id", "ghost"}}), payload("NOT_FOUND", "未找到: 草稿不存在: ghost"));
    EXPECT_EQ(err("apply_listing_draft", {{"id", "ghost"}}), payload("NOT_FOUND", "未找到: 草稿不存在: ghost"));
    // The workflow runs generated → confirmed → applied: confirm takes only generated drafts and
    // names the current status, and apply takes only confirmed ones.
    EXPECT_EQ(err("confirm_listing_draft", {{"id", plain}}),
              payload("INVALID_INPUT", "参数无效: 仅「已生成」草稿可确认，当前状态：draft"));
    auto refused_apply = payload("INVALID_INPUT", "参数无效: 仅「已确认」草稿可应用，请先人工确认生成内容");
    EXPECT_EQ(err("apply_listing_draft", {{"id", generated}}), refused_apply);
    // A refused apply leaves the status untouched.
    EXPECT_EQ(draft(generated)["status"], "generated");

    EXPECT_TRUE(ok("confirm_listing_draft", {{"id", generated}}).is_null());
    EXPECT_EQ(err("confirm_listing_draft", {{"id", generated}}),
              payload("INVALID_INPUT", "参数无效: 仅「已生成」草稿可确认，当前状态：confirmed"));
    EXPECT_TRUE(ok("apply_listing_draft", {{"id", generated}}).is_null());
    EXPECT_EQ(draft(generated)["status"], "applied");
    // Once applied, a draft is no longer confirmed, so applying it again is refused.
    EXPECT_EQ(err("apply_listing_draft", {{"id", generated}}), refused_apply);
}

}  // namespace
}  // namespace orvanta::test
