// Large list answers leave the worker in pieces while their rows are read;
// joined, the pieces are the very text the whole answer has.
#include <cstdlib>
#include <future>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "commands/dispatch.hpp"
#include "support/app_fixture.hpp"
#include "support/succeeded.hpp"

namespace {

// What a thread allocates while it counts: an answer written on after its
// page dropped it shows as its text growing.
thread_local bool t_counting = false;
thread_local size_t t_counted = 0;

}  // namespace

// Counts and takes its block from malloc; the library's operator delete
// gives every block back with free(), so it stays as it is.
void* operator new(size_t size)
{
    if (t_counting) t_counted += size;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

namespace orvanta::test {
namespace {

using commands::Json;

class AnswerPieces : public AppFixture {
protected:
    // Products enough for an answer of several pieces, best sellers first.
    [[nodiscard]] testing::AssertionResult seed_products(int count)
    {
        auto& db = connection();
        auto written = db::in_transaction(db, [&]() -> Result<void> {
            for (int i = 0; i < count; ++i)
                TRY_VOID(
                    db::execute(db,
                                "INSERT INTO product (id, store_id, asin, sku, title, price, currency, units_sold) "
                                "VALUES (?1, 's1', ?2, ?3, ?4, 19.99, 'USD', ?5)",
                                {fmt::format("p{}", i), fmt::format("B{:09}", i), fmt::format("SKU-{}", i),
                                 fmt::format("产品 \"{}\" 保温杯 — 500ml", i), int64_t{count - i}}));
            return {};
        });
        return succeeded(written);
    }

    struct Pieced {
        commands::Answer answer;
        std::vector<std::string> pieces;
        std::vector<ipc::PieceKind> kinds;
    };

    // The sink wants `wanted` pieces, then no more.
    Pieced call_in_pieces(std::string_view name, Json args = Json::object(), size_t wanted = SIZE_MAX)
    {
        Pieced result{{false, Json()}, {}, {}};
        std::promise<commands::Answer> answered;
        auto future = answered.get_future();
        EXPECT_TRUE(commands::dispatch(
            m_context, name, std::move(args), [&](commands::Answer answer) { answered.set_value(std::move(answer)); },
            [&](std::string piece, ipc::PieceKind kind) {
                result.pieces.push_back(std::move(piece));
                result.kinds.push_back(kind);
                return result.pieces.size() < wanted;
            }));
        result.answer = future.get();
        return result;
    }

    // Tax records of `count` regions in one store, enough for several pieces.
    void seed_tax_records(int count)
    {
        db::execute(connection(),
                    fmt::format("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {}) "
                                "INSERT INTO tax_record (id, store_id, country_code, tax_type, tax_rate, gross_sales, "
                                "currency, period) "
                                "SELECT printf('t%d', i), 's1', 'DE', 'VAT', 0.19, 1000 + i, 'EUR', printf('P%05d', i) "
                                "FROM n",
                                count - 1))
            .value();
    }

    static std::string text_of(commands::Answer const& answer)
    {
        auto const* text = std::get_if<commands::JsonText>(&answer.value);
        return text ? text->text : std::string();
    }
};

TEST_F(AnswerPieces, PiecesJoinToTheWholeAnswer)
{
    ASSERT_TRUE(seed_products(4000));
    ok("upsert_inventory", {{"input", {{"storeId", "s1"}, {"sku", "K"}, {"available", 3}}}});
    auto whole = call("list_products");
    ASSERT_TRUE(whole.ok);
    ASSERT_GT(text_of(whole).size(), size_t{1024} * 1024);

    auto pieced = call_in_pieces("list_products");
    ASSERT_TRUE(pieced.answer.ok);
    auto const* count = std::get_if<commands::Pieces>(&pieced.answer.value);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->count, pieced.pieces.size());
    EXPECT_GT(pieced.pieces.size(), size_t{3});
    std::string joined;
    for (auto const& piece : pieced.pieces) joined += piece;
    EXPECT_EQ(joined, text_of(whole));
    // The first piece is small, so the first rows arrive early.
    EXPECT_LT(pieced.pieces.front().size(), size_t{40} * 1024);

    // A small answer still comes whole, with no piece.
    auto small = call_in_pieces("list_inventory");
    EXPECT_TRUE(small.pieces.empty());
    EXPECT_EQ(text_of(small.answer), text_of(call("list_inventory")));
}

TEST_F(AnswerPieces, AFailedReadAfterPiecesLeftRejectsTheAnswer)
{
    ASSERT_TRUE(seed_products(4000));
    // A REAL where an integer belongs, in a row read long after the first pieces.
    db::execute(connection(), "UPDATE product SET bsr = 1.5 WHERE id = 'p3500'").value();
    auto pieced = call_in_pieces("list_products");
    EXPECT_FALSE(pieced.pieces.empty());
    EXPECT_FALSE(pieced.answer.ok);
    EXPECT_EQ(pieced.answer.json()["code"], "DATABASE_ERROR");
    EXPECT_EQ(pieced.answer.json(), call("list_products").json());
}

// Once the page no longer wants an answer, no further piece leaves and its
// rows are no longer read: the bad row far down the list is never reached.
TEST_F(AnswerPieces, AnAnswerNobodyWantsStopsReadingRows)
{
    ASSERT_TRUE(seed_products(4000));
    db::execute(connection(), "UPDATE product SET bsr = 1.5 WHERE id = 'p3500'").value();
    auto pieced = call_in_pieces("list_products", Json::object(), 1);
    EXPECT_EQ(pieced.pieces.size(), 1U);
    EXPECT_FALSE(pieced.answer.ok);
    EXPECT_EQ(pieced.answer.json(), std::string(commands::ABANDONED_ANSWER));
}

// The same for a record around a long list: once the page dropped the tax
// summary, not one more of its regions is written (the worker's memory
// would grow by the rest of the answer), and it answers as cancelled.
TEST_F(AnswerPieces, ATaxSummaryNobodyWantsStopsWritingRegions)
{
    seed_tax_records(6000);
    std::promise<std::pair<commands::Answer, size_t>> answered;
    size_t pieces = 0;
    // The head is taken, the first piece of regions refused; from then on
    // the worker thread counts what it allocates, until it answers.
    ASSERT_TRUE(commands::dispatch(
        m_context, "tax_summary", Json::object(),
        [&](commands::Answer answer) {
            t_counting = false;
            answered.set_value({std::move(answer), std::exchange(t_counted, 0)});
        },
        [&](std::string /*piece*/, ipc::PieceKind /*kind*/) {
            t_counting = ++pieces > 1;
            return !t_counting;
        }));
    auto [answer, allocated] = answered.get_future().get();
    EXPECT_EQ(pieces, 2U);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json(), std::string(commands::ABANDONED_ANSWER));
    EXPECT_LT(allocated, ipc::PieceSizes{}.first) << "bytes allocated after the page dropped the answer";
}

// A read the page dropped is cut; a command that stored something never is:
// its answer comes whole, so that the page learns its real outcome.
std::vector<std::string> const LONG_LIST(8000, std::string(40, 'n'));

Result<std::vector<std::string>> read_long_list(db::Connection& /*connection*/) { return LONG_LIST; }

Result<std::vector<std::string>> store_then_read_long_list(db::Connection& connection)
{
    TRY_VOID(db::execute(connection, "INSERT INTO app_config (key, value) VALUES ('stored', 'yes')"));
    return LONG_LIST;
}

TEST_F(AnswerPieces, AStoredWriteIsAnsweredWholeThoughItsPageDroppedIt)
{
    commands::Context refusing = m_context;
    refusing.pieces = [](std::string /*piece*/, ipc::PieceKind /*kind*/) { return false; };
    // Bodies that hold the connection, run by the command table's adapter.
    auto const read = commands::row<&read_long_list>("read_long_list").command().run(refusing, Json::object());
    EXPECT_EQ(read.json(), std::string(commands::ABANDONED_ANSWER));
    auto const stored =
        commands::row<&store_then_read_long_list>("store_then_read_long_list").command().run(refusing, Json::object());
    ASSERT_TRUE(stored.ok) << stored.json();
    EXPECT_TRUE(stored.json() == Json(LONG_LIST));
    EXPECT_EQ(ok("get_config", {{"key", "stored"}}), "yes");

    // The cost import locks the connection itself, a batch at a time: its
    // long list of failed rows comes whole too, the rows it wrote counted.
    std::string csv = "sku,purchase_cost,currency,effective_from\nKEPT,1,USD,2024-01-01\n";
    for (int i = 0; i < 10000; ++i) csv += fmt::format("BAD-{},1,,2024-01-01\n", i);
    auto imported = call_in_pieces("import_product_costs", {{"storeId", "s1"}, {"csvText", csv}}, 0);
    EXPECT_TRUE(imported.pieces.empty());
    ASSERT_TRUE(imported.answer.ok);
    auto const result = imported.answer.json();
    EXPECT_EQ(result["imported"], 1);
    EXPECT_EQ(result["failed"], 10000);
    EXPECT_GT(text_of(imported.answer).size(), ipc::PieceSizes{}.rest);
    EXPECT_EQ(ok("list_product_costs", {{"storeId", "s1"}}).size(), 1U);
}

// The tax summary holds a long list of regions: it leaves as its head, its
// regions cut after whole records, and its tail, the same text joined.
TEST_F(AnswerPieces, TheTaxSummaryLeavesItsRegionsAsRecords)
{
    seed_tax_records(6000);
    auto whole = call("tax_summary");
    ASSERT_TRUE(whole.ok);
    ASSERT_GT(text_of(whole).size(), size_t{512} * 1024);

    auto pieced = call_in_pieces("tax_summary");
    ASSERT_TRUE(pieced.answer.ok);
    ASSERT_GT(pieced.pieces.size(), size_t{3});
    EXPECT_EQ(std::get<commands::Pieces>(pieced.answer.value).count, pieced.pieces.size());
    std::string joined;
    for (auto const& piece : pieced.pieces) joined += piece;
    EXPECT_EQ(joined, text_of(whole));

    EXPECT_EQ(pieced.kinds.front(), ipc::PieceKind::Head);
    EXPECT_TRUE(pieced.pieces.front().ends_with(R"("regions":)")) << pieced.pieces.front();
    EXPECT_EQ(pieced.kinds.back(), ipc::PieceKind::Tail);
    EXPECT_EQ(pieced.pieces.back(), "}");
    size_t regions = 0;
    for (size_t i = 1; i + 1 < pieced.pieces.size(); ++i) {
        ASSERT_EQ(pieced.kinds[i], ipc::PieceKind::List) << i;
        auto const& piece = pieced.pieces[i];
        std::string list = piece;
        list.front() = '[';
        if (list.back() != ']') list += ']';
        regions += Json::parse(list).size();
    }
    EXPECT_EQ(regions, size_t{6000});
}

}  // namespace
}  // namespace orvanta::test
