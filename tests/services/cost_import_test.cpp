/*
 * Checks CSV import and listing of per-store product costs. The tests cover header and field
 * normalisation, upsert by store, sku and effective date, per-row error messages with the CSV
 * reader's record, line and byte position, and batched writing. Database failures are forced with
 * triggers, page limits, query_only and deferred foreign keys to show how each failure is counted:
 * per row, per batch retried row by row, or as a stop that fails all remaining rows under one
 * error. Each import answers with imported and failed counts and a list of error strings, which
 * the Costs helpers build and compare.
 */
#include <gtest/gtest.h>

#include "commands/profit.hpp"
#include "services/store_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

class Costs : public StoreFixture {
protected:
    // Imports into store "st1" unless another store is given.
    Json import(std::string_view csv, std::string_view store = "st1")
    {
        return ok("import_product_costs", {{"storeId", store}, {"csvText", csv}});
    }
    // The expected import answer; with no errors the list is empty.
    static Json result(int imported, int failed, std::vector<std::string> errors = {})
    {
        return {{"imported", imported}, {"failed", failed}, {"errors", errors}};
    }
};

TEST_F(Costs, ImportWritesRowsAndListsThemBySkuThenNewestFirst)
{
    // Exercises a UTF-8 BOM, spaces around header names and values, CRLF line ends, a blank line,
    // empty optional numbers, a quoted number, exponent notation and rows with more fields than
    // the header.
    auto text = "\xEF\xBB\xBF sku , purchase_cost,head_freight,handling_fee,supplier,currency,effective_from,note\r\n"
                "B-1, 10.5 ,1,0.25, Acme ,USD,2024-01-01,ignored\r\n"
                "\r\n"
                "A-1,,,, ,EUR,2024-02-01\r\n"
                "A-1,\"3\",2e0,-1, , EUR ,2024-03-01,x,y,z";
    // The blank line is skipped and is not counted as imported or failed.
    EXPECT_EQ(import(text), result(3, 0));
    auto costs = ok("list_product_costs", {{"storeId", "st1"}});
    ASSERT_EQ(costs.size(), 3u);
    std::vector<std::string> keys;
    for (auto const& [key, value] : costs[0].items()) keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"id", "storeId", "sku", "purchaseCost", "headFreight", "handlingFee",
                                        "supplier", "currency", "effectiveFrom", "source", "createdAt", "updatedAt"}));
    // The listing is ordered by sku ascending, then effectiveFrom descending, so A-1 2024-03-01
    // comes before A-1 2024-02-01 and B-1 comes last.
    EXPECT_EQ(costs[0]["sku"], "A-1");
    EXPECT_EQ(costs[0]["effectiveFrom"], "2024-03-01");
    EXPECT_EQ(costs[0]["purchaseCost"], 3.0);
    EXPECT_EQ(costs[0]["headFreight"], 2.0);
    EXPECT_EQ(costs[0]["handlingFee"], -1.0);
    // The currency " EUR " is trimmed.
    EXPECT_EQ(costs[0]["currency"], "EUR");
    // A supplier of only spaces is stored as null.
    EXPECT_EQ(costs[0]["supplier"], nullptr);
    EXPECT_EQ(costs[1]["effectiveFrom"], "2024-02-01");
    // Empty cost fields are read as 0.0.
    EXPECT_EQ(costs[1]["purchaseCost"], 0.0);
    EXPECT_EQ(costs[2]["sku"], "B-1");
    EXPECT_EQ(costs[2]["purchaseCost"], 10.5);
    EXPECT_EQ(costs[2]["handlingFee"], 0.25);
    EXPECT_EQ(costs[2]["supplier"], "Acme");
    // Every imported row is tagged "manual_csv" as its source.
    EXPECT_EQ(costs[2]["source"], "manual_csv");
    EXPECT_EQ(costs[2]["storeId"], "st1");
    EXPECT_EQ(ok("list_product_costs", {{"storeId", "other"}}), Json::array());
}

// A row with the same store, sku and effective date updates the existing record in place, keeping
// its id and createdAt.
TEST_F(Costs, ImportingAgainReplacesFiguresAndKeepsIds)
{
    std::string text = "sku,purchase_cost,currency,effective_from\nA,1,USD,2024-01-01\nB,2,USD,2024-01-01\n";
    EXPECT_EQ(import(text), result(2, 0));
    auto before = ok("list_product_costs", {{"storeId", "st1"}});
    EXPECT_EQ(import(text), result(2, 0));
    // Only A is re-imported here; B keeps its earlier figures and the listing still has 2 rows.
    EXPECT_EQ(import("sku,purchase_cost,supplier,currency,effective_from\nA,9,S,CNY,2024-01-01"), result(1, 0));
    auto after = ok("list_product_costs", {{"storeId", "st1"}});
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0]["id"], before[0]["id"]);
    EXPECT_EQ(after[0]["createdAt"], before[0]["createdAt"]);
    EXPECT_EQ(after[0]["purchaseCost"], 9.0);
    EXPECT_EQ(after[0]["supplier"], "S");
    EXPECT_EQ(after[0]["currency"], "CNY");
    EXPECT_EQ(after[1]["id"], before[1]["id"]);
}

// The first data row is row 2, since the header is row 1. Byte offsets add up the lengths of
// earlier lines.
TEST_F(Costs, RowErrorsNameRowRecordLineAndByte)
{
    struct Case {
        std::string name;
        std::string csv;
        Json expected;
    };
    // "sku,purchase_cost,currency,effective_from" is 41 characters, plus the newline makes 42,
    // which is where record 1 starts.
    std::string const header = "sku,purchase_cost,currency,effective_from\n";  // 42 bytes
    // In "non-finite numbers", "A,inf,USD,d\n" is 12 bytes, so record 2 starts at 42 + 12 = 54.
    // Quoted "1,5" shows that a decimal comma is refused, and "+.5e-1" shows that a leading sign
    // and a bare fraction are accepted. Header names are case-sensitive, a short row fails on its
    // first missing column while a longer row is accepted, and blank required values are found
    // after trimming tabs and quoted spaces.
    std::vector<Case> cases = {
        {"empty text", "", result(0, 0)},
        {"header only", header, result(0, 0)},
        {"decimal comma", header + "A,\"1,5\",USD,2024-01-01\nB,2,USD,2024-01-01\n",
         result(
             1, 1,
             {"第2行: 解析失败 CSV deserialize error: record 1 (line: 2, byte: 42): field 1: invalid float literal"})},
        {"non-finite numbers", header + "A,inf,USD,d\nB,NaN,USD,d\nC,-Infinity,USD,d\nD,1e999,USD,d\n",
         result(
             0, 4,
             {"第2行: 解析失败 CSV deserialize error: record 1 (line: 2, byte: 42): field 1: invalid float literal",
              "第3行: 解析失败 CSV deserialize error: record 2 (line: 3, byte: 54): field 1: invalid float literal",
              "第4行: 解析失败 CSV deserialize error: record 3 (line: 4, byte: 66): field 1: invalid float literal",
              "第5行: 解析失败 CSV deserialize error: record 4 (line: 5, byte: 84): field 1: invalid float literal"})},
        {"bad literals", header + "A,$1,USD,d\nB,1_000,USD,d\nC,.,USD,d\nD,1e,USD,d\nE,+.5e-1,USD,d\n",
         result(
             1, 4,
             {"第2行: 解析失败 CSV deserialize error: record 1 (line: 2, byte: 42): field 1: invalid float literal",
              "第3行: 解析失败 CSV deserialize error: record 2 (line: 3, byte: 53): field 1: invalid float literal",
              "第4行: 解析失败 CSV deserialize error: record 3 (line: 4, byte: 67): field 1: invalid float literal",
              "第5行: 解析失败 CSV deserialize error: record 4 (line: 5, byte: 77): field 1: invalid float literal"})},
        {"SKU in capitals", "SKU,currency,effective_from\nA,USD,d\nB,USD,d",
         result(0, 2,
                {"第2行: 解析失败 CSV deserialize error: record 1 (line: 2, byte: 28): missing field `sku`",
                 "第3行: 解析失败 CSV deserialize error: record 2 (line: 3, byte: 36): missing field `sku`"})},
        {"ragged rows", header + "A,1\nB,1,USD,2024,extra\n",
         result(1, 1,
                {"第2行: 解析失败 CSV deserialize error: record 1 (line: 2, byte: 42): missing field `currency`"})},
        {"duplicate header", "sku,currency,currency,effective_from\nA,USD,USD,d\n",
         result(0, 1,
                {"第2行: 解析失败 CSV deserialize error: record 1 (line: 2, byte: 37): duplicate field `currency`"})},
        {"blank required values", header + " ,1,USD,d\nA,1,\t,d\nA,1,USD,\"  \"\n",
         result(0, 3,
                {"第2行: sku/currency/effective_from 不能为空", "第3行: sku/currency/effective_from 不能为空",
                 "第4行: sku/currency/effective_from 不能为空"})},
        // Empty lines do not count as rows and do not move the reader's position.
        {"blank lines", header + "\n\nA,x,USD,d\n",
         result(
             0, 1,
             {"第2行: 解析失败 CSV deserialize error: record 1 (line: 2, byte: 42): field 1: invalid float literal"})},
        // After a CR the LF of the pair is read with the next record.
        {"CRLF", "sku,purchase_cost,currency,effective_from\r\nA,x,USD,d\r\nB,y,USD,d\r\n",
         result(
             0, 2,
             {"第2行: 解析失败 CSV deserialize error: record 1 (line: 1, byte: 42): field 1: invalid float literal",
              "第3行: 解析失败 CSV deserialize error: record 2 (line: 2, byte: 53): field 1: invalid float literal"})},
        // A quoted field spanning lines is one row.
        {"multi-line quoted field", header + "\"A\nB\",1,USD,d\nC,z,USD,d\n",
         result(
             1, 1,
             {"第3行: 解析失败 CSV deserialize error: record 2 (line: 4, byte: 56): field 1: invalid float literal"})},
    };
    // Each case imports into its own store so rows from earlier cases cannot collide with later
    // ones.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(import(c.csv, "case-" + c.name), c.expected);
    }
}

TEST_F(Costs, StoreIdMustNotBeBlankAndIsKeptAsSent)
{
    // The store check trims ideographic space as well.
    EXPECT_EQ(err("import_product_costs", {{"storeId", " \u3000"}, {"csvText", ""}}),
              payload("INVALID_INPUT", "参数无效: 店铺不能为空"));
    EXPECT_EQ(err("list_product_costs", {{"storeId", ""}}), payload("INVALID_INPUT", "参数无效: 店铺不能为空"));
    // A store id with a leading space is kept as sent, so " st" and "st" are different stores.
    EXPECT_EQ(import("sku,currency,effective_from\nA,USD,d", " st"), result(1, 0));
    EXPECT_EQ(ok("list_product_costs", {{"storeId", " st"}})[0]["storeId"], " st");
    EXPECT_EQ(ok("list_product_costs", {{"storeId", "st"}}), Json::array());
    // Omitting csvText is refused before any store or CSV handling.
    EXPECT_EQ(err("import_product_costs", {{"storeId", "st"}}),
              Json("invalid args `csvText` for command `import_product_costs`: command import_product_costs missing "
                   "required key csvText"));
}

TEST_F(Costs, WriteFailuresAreCountedPerRow)
{
    // The trigger makes the database refuse only sku B, so the failure comes from the write itself
    // rather than from validation.
    db::execute_batch(connection(), "CREATE TRIGGER refuse_b BEFORE INSERT ON product_cost WHEN NEW.sku = 'B' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")
        .value();
    // The refused row is reported with its row number, and the rows around it are still imported.
    EXPECT_EQ(import("sku,currency,effective_from\nA,USD,d\nB,USD,d\nC,USD,d\n"),
              result(2, 1, {"第3行: 数据库错误: refused"}));
}

// `rows` cost lines A0, A1, ... (one per data row); the line of row number
// `bad_row` has an empty currency and fails before any write.
std::string cost_lines(size_t rows, size_t bad_row = 0)
{
    // The header has no cost columns, so every line carries only sku, currency and date.
    std::string csv = "sku,currency,effective_from\n";
    // Data index i is row i + 2 (row 1 is the header). bad_row 5 therefore blanks the currency of
    // A3, and the default 0 never matches any row.
    for (size_t i = 0; i < rows; ++i) csv += fmt::format("A{},{},d\n", i, i + 2 == bad_row ? "" : "USD");
    return csv;
}

// COST_IMPORT_BATCH_ROWS is read rather than assumed, so the boundaries follow its value.
TEST_F(Costs, BatchesCommitWholeAndAFailedWriteInABatchFailsOnlyItsRow)
{
    auto const batch = commands::COST_IMPORT_BATCH_ROWS;
    // A write refused by the database in the middle of the second batch, a
    // line refused before writing in the first, and rows on both sides of
    // each batch boundary.
    db::execute_batch(connection(),
                      fmt::format("CREATE TRIGGER refuse BEFORE INSERT ON product_cost WHEN NEW.sku = 'A{}' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                                  batch + batch / 2))
        .value();
    // Two full batches plus a third holding one row.
    size_t const rows = 2 * batch + 1;
    // Row 5 is the data line A3 in the first batch, refused before writing.
    auto answer = import(cost_lines(rows, 5));
    // The trigger's sku A{batch + batch/2} is data index batch + batch/2, which is row batch +
    // batch/2 + 2.
    EXPECT_EQ(answer, result(static_cast<int>(rows) - 2, 2,
                             {"第5行: sku/currency/effective_from 不能为空",
                              fmt::format("第{}行: 数据库错误: refused", batch + batch / 2 + 2)}));
    EXPECT_EQ(count("product_cost"), static_cast<int64_t>(rows) - 2);
    // Rows at both edges of each batch, the row after the refused one, and the last row were each
    // written exactly once. So the refused write did not roll back the rest of its batch.
    for (auto sku : {std::string("A0"), fmt::format("A{}", batch - 1), fmt::format("A{}", batch),
                     fmt::format("A{}", batch + batch / 2 + 1), fmt::format("A{}", rows - 1)}) {
        EXPECT_EQ(db::query_one<int64_t>(connection(), "SELECT COUNT(*) FROM product_cost WHERE sku = ?1", {sku},
                                         db::read_integer0)
                      .value(),
                  1)
            << sku;
    }
}

// Once the database takes no more writes, every later row would fail the
// same way: the import ends at the first batch that cannot be written, keeps
// and counts what it wrote, and counts the rest as failed under one error.
TEST_F(Costs, AFullDiskEndsTheImportAtTheFirstBatchItCannotWrite)
{
    auto const batch = commands::COST_IMPORT_BATCH_ROWS;
    // Counts the pages of the main database file.
    auto pages = [&] {
        return db::query_one<int64_t>(connection(), "PRAGMA page_count", {}, db::read_integer0).value();
    };
    // The pages one batch takes; then room for about two more: SQLite answers
    // a write beyond max_page_count as it answers one on a full disk.
    auto const before = pages();
    // The warm-up uses its own store, so the st1 count below sees only the main import.
    EXPECT_EQ(import(cost_lines(batch), "warm-up"), result(static_cast<int>(batch), 0));
    auto const per_batch = pages() - before;
    // The limit allows about 2.5 more batches of pages, so the import runs out of space well
    // before its 40 batches are done.
    db::execute_batch(connection(), fmt::format("PRAGMA max_page_count = {}", pages() + per_batch * 5 / 2)).value();

    size_t const rows = 40 * batch;
    auto answer = import(cost_lines(rows, 5));
    auto const written =
        db::query_one<int64_t>(connection(), "SELECT COUNT(*) FROM product_cost WHERE store_id = 'st1'", {},
                               db::read_integer0)
            .value();
    // At least the first batch, less its one bad row, must have been written.
    EXPECT_GE(written, static_cast<int64_t>(batch) - 1);
    EXPECT_LT(written, static_cast<int64_t>(rows) / 2);
    EXPECT_EQ(answer["imported"], written);
    // Every row not written is failed, including the bad row 5.
    EXPECT_EQ(answer["failed"], static_cast<int64_t>(rows) - written);
    ASSERT_EQ(answer["errors"].size(), 2u);
    EXPECT_EQ(answer["errors"][0], "第5行: sku/currency/effective_from 不能为空");
    // The rows left start right after those settled (the header is row 1).
    auto const left = static_cast<int64_t>(rows) - written - 1;
    // The stop message starts at row written + 3: header row 1, then written + 1 settled data
    // rows.
    EXPECT_EQ(
        answer["errors"][1],
        fmt::format("第{}行起的 {} 行未导入，导入已停止: 数据库错误: database or disk is full", written + 3, left));
}

// A database that cannot be written at all (SQLite's read-only answer) ends
// the import at its first batch the same way, with one error for every row.
TEST_F(Costs, AReadOnlyDatabaseEndsTheImportAtItsFirstBatch)
{
    size_t const rows = 5 * commands::COST_IMPORT_BATCH_ROWS;
    // query_only makes every write fail as on a read-only database. It is turned off right after
    // the import so that later statements on the shared connection can write again.
    db::execute_batch(connection(), "PRAGMA query_only = ON").value();
    auto answer = import(cost_lines(rows));
    db::execute_batch(connection(), "PRAGMA query_only = OFF").value();
    // Nothing is written, so the single stop error starts at row 2 and covers every row.
    EXPECT_EQ(answer, result(0, static_cast<int>(rows),
                             {fmt::format("第2行起的 {} 行未导入，导入已停止: 数据库错误: attempt to write a readonly "
                                          "database",
                                          rows)}));
    EXPECT_EQ(count("product_cost"), 0);
}

// Only the commit can fail here, so the batch is retried one row at a time and only LATE is
// refused.
TEST_F(Costs, AFailedCommitWritesTheBatchRowByRow)
{
    // A row whose check only fails when its transaction commits: the
    // deferred foreign key of a row the trigger adds for sku 'LATE'.
    db::execute_batch(connection(),
                      "CREATE TABLE late_parent (id INTEGER PRIMARY KEY);"
                      "CREATE TABLE late_child (parent INTEGER REFERENCES late_parent(id) DEFERRABLE INITIALLY "
                      "DEFERRED);"
                      "CREATE TRIGGER late AFTER INSERT ON product_cost WHEN NEW.sku = 'LATE' "
                      "BEGIN INSERT INTO late_child VALUES (42); END")
        .value();
    // Inserting LATE makes the trigger add a late_child row pointing at parent 42, which does not
    // exist. The deferred check then fails at commit.
    EXPECT_EQ(import("sku,currency,effective_from\nA,USD,d\nLATE,USD,d\nB,USD,d\n"),
              result(2, 1, {"第3行: 数据库错误: FOREIGN KEY constraint failed"}));
    auto skus = db::query<std::string>(connection(), "SELECT sku FROM product_cost ORDER BY sku", {}, db::read_text0);
    // The LATE row itself was not kept; A and B were.
    EXPECT_EQ(skus.value(), (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace orvanta::test
