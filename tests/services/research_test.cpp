/*
 * Exercises the keyword-research and product-candidate commands through the dispatcher: upserts
 * that merge on a key, input checks, and the scores and orderings the rank commands compute. The
 * Research fixture adds two helpers on top of StoreRecordsFixture: keyword() for one
 * upsert_keyword call and candidate() for one save_product_candidate call. Tests seed rows with
 * these helpers, then read them back through rank_keywords or rank_product_candidates. Scores are
 * compared as exact JSON numbers, so they must come back already rounded.
 */
#include <gtest/gtest.h>

#include "services/store_records_fixture.hpp"

namespace orvanta::test {
namespace {

class Research : public StoreRecordsFixture {
protected:
    // Answers the id string of the written row. cpc and source are left out, so the server fills
    // them.
    std::string keyword(std::string_view store, std::string_view word, int64_t volume, double competition,
                        double relevance, std::string_view marketplace = "US")
    {
        return ok("upsert_keyword", {{"input",
                                      {{"storeId", store},
                                       {"keyword", word},
                                       {"marketplace", marketplace},
                                       {"searchVolume", volume},
                                       {"competition", competition},
                                       {"relevance", relevance}}}})
            .get<std::string>();
    }

    // marketplace is a required input field, so it is added when a case leaves it out.
    std::string candidate(Json input)
    {
        if (!input.contains("marketplace")) input["marketplace"] = "US";
        return save("save_product_candidate", std::move(input));
    }
};

TEST_F(Research, KeywordScoresAndRanking)
{
    keyword("s1", "a", 9500, 0.55, 0.72);
    keyword("s1", "b", 42000, 0.35, 0.95);
    keyword("s1", "c", 18000, 0.28, 0.88);
    keyword("s2", "d", 25000, 0.3, 0.8);
    keyword("s2", "e", 60000, 0.0, 1.0);
    keyword("s2", "f", 0, 0.0, 1.0);
    keyword("s2", "g", 30000, 1.0, 1.0);

    auto s1 = ok("rank_keywords", {{"storeId", "s1"}});
    EXPECT_EQ(column(s1, "keyword"), (std::vector<Json>{"b", "c", "a"}));
    // Each expected score equals 100 × min(volume / 50000, 1) × (1 − competition) × relevance,
    // rounded to two places. For b that is 100 × 0.84 × 0.65 × 0.95 = 51.87; e's 60000 caps at 1,
    // giving 100.0.
    EXPECT_EQ(column(s1, "score"), (std::vector<Json>{51.87, 22.81, 6.16}));
    EXPECT_EQ(keys(s1[0]),
              (std::vector<std::string>{"id", "storeId", "keyword", "marketplace", "searchVolume", "competition",
                                        "relevance", "cpc", "source", "createdAt", "score"}));
    // A keyword saved without a source gets "manual", and an absent cpc stays null.
    EXPECT_EQ(s1[0]["source"], "manual");
    EXPECT_TRUE(s1[0]["cpc"].is_null());

    // Equal scores (0 for g and f) keep the search-volume order.
    auto s2 = ok("rank_keywords", {{"storeId", "s2"}});
    EXPECT_EQ(column(s2, "keyword"), (std::vector<Json>{"e", "d", "g", "f"}));
    EXPECT_EQ(column(s2, "score"), (std::vector<Json>{100.0, 28.0, 0.0, 0.0}));

    // Without storeId all seven rows come back; an unknown store gives an empty array, not an
    // error.
    EXPECT_EQ(ok("rank_keywords").size(), 7u);
    EXPECT_EQ(ok("rank_keywords", {{"storeId", "none"}}), Json::array());
}

TEST_F(Research, KeywordUpsertMergesOnStoreKeywordAndMarketplace)
{
    auto first = keyword("s1", "lamp", 100, 0.1, 0.2);
    // The merged write answers the id of the row it wrote.
    EXPECT_EQ(ok("upsert_keyword", {{"input",
                                     {{"storeId", "s1"},
                                      {"keyword", "lamp"},
                                      {"marketplace", "US"},
                                      {"searchVolume", 500},
                                      {"cpc", 0.8},
                                      {"source", "demo"}}}}),
              first);
    // The second write replaced the first row in place rather than adding one.
    EXPECT_EQ(count("keyword_research"), 1);
    auto row = ok("rank_keywords")[0];
    EXPECT_EQ(row["id"], first);
    EXPECT_EQ(row["searchVolume"], 500);
    EXPECT_EQ(row["competition"], 0.0);  // left out: written as 0
    EXPECT_EQ(row["cpc"], 0.8);
    EXPECT_EQ(row["source"], "demo");

    // The key includes marketplace and compares keywords case-sensitively, so each of these writes
    // a new row.
    EXPECT_NE(keyword("s1", "lamp", 100, 0.1, 0.2, "DE"), first);
    EXPECT_NE(keyword("s1", "Lamp", 100, 0.1, 0.2), first);
    EXPECT_EQ(count("keyword_research"), 3);
}

TEST_F(Research, KeywordInputChecks)
{
    auto input = [](std::string_view store, std::string_view word) {
        return Json{{"input", {{"storeId", store}, {"keyword", word}, {"marketplace", ""}}}};
    };
    EXPECT_EQ(err("upsert_keyword", input(" ", "k")), invalid("store_id / keyword 不能为空"));
    EXPECT_EQ(err("upsert_keyword", input("s", "\t")), invalid("store_id / keyword 不能为空"));
    EXPECT_EQ(count("keyword_research"), 0);
    // searchVolume may be left out entirely.
    ok("upsert_keyword", input("s", "k"));  // the marketplace is not tested

    // A null searchVolume fails at argument decoding, before any service check, unlike leaving the
    // field out.
    EXPECT_EQ(err("upsert_keyword",
                  {{"input", {{"storeId", "s"}, {"keyword", "k"}, {"marketplace", "US"}, {"searchVolume", nullptr}}}}),
              "invalid args `input` for command `upsert_keyword`: invalid type: null, expected i64");
    // Leaving out marketplace fails the same decoding step.
    EXPECT_EQ(err("upsert_keyword", {{"input", {{"storeId", "s"}, {"keyword", "k"}}}}),
              "invalid args `input` for command `upsert_keyword`: missing field `marketplace`");
}

TEST_F(Research, CandidateScores)
{
    struct Case {
        const char* title;
        Json figures;
        double score;
    };
    // Absent figures give 30. Figures past their ranges, including negative counts and a margin of
    // 2, give the top score of 100. price and reviewAvg change nothing.
    std::vector<Case> cases = {
        {"all absent", Json::object(), 30.0},
        {"middle",
         {{"estMonthlySales", 1500}, {"competitionCount", 50}, {"reviewCount", 1000}, {"estMargin", 0.3}},
         44.0},
        {"small",
         {{"estMonthlySales", 600}, {"competitionCount", 20}, {"reviewCount", 500}, {"estMargin", 0.25}},
         36.45},
        {"limits",
         {{"estMonthlySales", 10000}, {"estMargin", 2}, {"competitionCount", -5}, {"reviewCount", -3}},
         100.0},
        {"price and rating do not count", {{"price", 99.0}, {"reviewAvg", 1.0}}, 30.0},
    };
    for (auto const& c : cases) {
        // Cleared each round, so the rank command returns only this case's candidate.
        sql("DELETE FROM product_candidate");
        Json input = c.figures;
        input["title"] = c.title;
        candidate(input);
        auto ranked = ok("rank_product_candidates");
        ASSERT_EQ(ranked.size(), 1u);
        EXPECT_EQ(ranked[0]["score"], c.score) << c.title;
    }
}

TEST_F(Research, CandidatesRankStablyAfterTheirLastChange)
{
    auto older = candidate({{"title", "older"}});
    auto newer = candidate({{"title", "newer"}});
    // Its sales figure gives best a higher score than the two candidates without figures.
    auto best = candidate({{"title", "best"}, {"estMonthlySales", 3000}});
    // Pinned timestamps fix the order of the two candidates with equal scores: the later update
    // ranks first.
    sql("UPDATE product_candidate SET updated_at = '2024-01-01 00:00:00' WHERE id = ?1", {older});
    sql("UPDATE product_candidate SET updated_at = '2024-01-02 00:00:00' WHERE id = ?1", {newer});

    auto ranked = ok("rank_product_candidates", {{"storeId", "s1"}});
    EXPECT_EQ(column(ranked, "id"), (std::vector<Json>{best, newer, older}));
    EXPECT_EQ(keys(ranked[0]),
              (std::vector<std::string>{"id", "storeId", "title", "asin", "category", "marketplace", "price",
                                        "estMonthlySales", "competitionCount", "reviewAvg", "reviewCount", "estMargin",
                                        "source", "status", "note", "createdAt", "updatedAt", "score"}));
    EXPECT_EQ(ranked[0]["status"], "candidate");

    // A status change touches updated_at and so moves the candidate ahead of its equals.
    ok("set_candidate_status", {{"id", older}, {"status", "shortlist"}});
    EXPECT_EQ(column(ok("rank_product_candidates"), "id"), (std::vector<Json>{best, older, newer}));
}

TEST_F(Research, CandidateSaveKeepsStoreAndStatusOfAnExistingId)
{
    auto id = candidate({{"title", "first"}, {"asin", "B1"}, {"note", "n"}});
    ok("set_candidate_status", {{"id", id}, {"status", "selected"}});
    // Saving an existing id answers that id. storeId and status keep their stored values while the
    // other fields are replaced.
    EXPECT_EQ(candidate({{"id", id}, {"storeId", "s2"}, {"title", "second"}, {"marketplace", "DE"}}), id);

    auto row = ok("rank_product_candidates")[0];
    EXPECT_EQ(row["storeId"], "s1");
    EXPECT_EQ(row["status"], "selected");
    EXPECT_EQ(row["title"], "second");
    EXPECT_EQ(row["marketplace"], "DE");
    // Fields left out of the save are cleared rather than kept, and source falls back to manual.
    EXPECT_TRUE(row["asin"].is_null());
    EXPECT_TRUE(row["note"].is_null());
    EXPECT_EQ(row["source"], "manual");
    EXPECT_EQ(count("product_candidate"), 1);

    EXPECT_EQ(candidate({{"id", ""}, {"title", "empty id"}}), "");

    // A blank or whitespace-only title or store id is refused with the same message.
    EXPECT_EQ(err("save_product_candidate", {{"input", {{"storeId", "s1"}, {"title", " "}, {"marketplace", "US"}}}}),
              invalid("store_id / title 不能为空"));
    EXPECT_EQ(err("save_product_candidate", {{"input", {{"storeId", ""}, {"title", "t"}, {"marketplace", "US"}}}}),
              invalid("store_id / title 不能为空"));
}

TEST_F(Research, CandidateStatusChecks)
{
    auto id = candidate({{"title", "t"}});
    // Every allowed status is accepted, including a move back to candidate.
    for (auto status : {"candidate", "shortlist", "selected", "rejected", "candidate"})
        EXPECT_TRUE(ok("set_candidate_status", {{"id", id}, {"status", status}}).is_null());
    // Status names are compared case-sensitively.
    EXPECT_EQ(err("set_candidate_status", {{"id", id}, {"status", "Selected"}}), invalid("非法选品状态: Selected"));
    EXPECT_EQ(err("set_candidate_status", {{"id", "nope"}, {"status", "selected"}}), not_found("选品候选不存在: nope"));
    // The refused calls left the last accepted status in place.
    EXPECT_EQ(ok("rank_product_candidates")[0]["status"], "candidate");
}

}  // namespace
}  // namespace orvanta::test
