#include "database/schema.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include "database/db.hpp"
#include "logging.hpp"
#include "support/succeeded.hpp"
#include "support/temp_dir.hpp"

namespace orvanta {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// One info-level title per migration step, in order: entry i belongs to step i, which moves
// user_version from i to i+1. That makes 17 entries for version 17. Tests that start part way
// slice from the starting version, so entries 5..16 are the steps still due at version 5.
std::vector<std::string> const STEP_TITLES = {
    "数据库迁移: v0 -> v1",
    "数据库迁移: v1 -> v2（软删除支持）",
    "数据库迁移: v2 -> v3（店铺域：seller_account / marketplace / store_group / store）",
    "数据库迁移: v3 -> v4（sync_job / audit_log / formula_version）",
    "数据库迁移: v4 -> v5（product_cost / settlement / fx_rate）",
    "数据库迁移: v5 -> v6（mcp_token）",
    "数据库迁移: v6 -> v7（product 商品主数据）",
    "数据库迁移: v7 -> v8（ad_search_term / ad_change_plan）",
    "数据库迁移: v8 -> v9（monitor_alert / alert_case）",
    "数据库迁移: v9 -> v10（inventory_item）",
    "数据库迁移: v10 -> v11（reimbursement_claim）",
    "数据库迁移: v11 -> v12（return_record）",
    "数据库迁移: v12 -> v13（tax_record）",
    "数据库迁移: v13 -> v14（listing_draft）",
    "数据库迁移: v14 -> v15（keyword_research / product_candidate）",
    "数据库迁移: v15 -> v16（review_alert / buyer_message）",
    "数据库迁移: v16 -> v17（provider_account / ai_model）",
};

// Every table of the full schema at version 17, 28 names in all. It is compared as a set, so order
// is irrelevant, but any extra or missing table fails the comparison.
std::set<std::string> const ALL_TABLES = {
    "app_config",    "seller_account",   "marketplace",      "store_group",         "store",
    "sync_job",      "audit_log",        "formula_version",  "product_cost",        "settlement",
    "fx_rate",       "mcp_token",        "product",          "ad_search_term",      "ad_change_plan",
    "monitor_alert", "alert_case",       "inventory_item",   "reimbursement_claim", "return_record",
    "tax_record",    "listing_draft",    "keyword_research", "product_candidate",   "review_alert",
    "buyer_message", "provider_account", "ai_model",
};

// index name -> (table, indexed columns in order)
using IndexMap = std::map<std::string, std::pair<std::string, std::string>>;
// Column lists are joined with commas and no spaces, in index order, which is exactly the string
// indexes() builds with group_concat. Comparing whole maps with == means each name, its table and
// its columns must all match, and no unlisted index may exist.
IndexMap const ALL_INDEXES = {
    {"idx_store_seller", {"store", "seller_id"}},
    {"idx_store_group", {"store", "group_id"}},
    {"idx_store_marketplace", {"store", "marketplace_id"}},
    {"idx_sync_job_store_type", {"sync_job", "store_id,job_type"}},
    {"idx_sync_job_status", {"sync_job", "status"}},
    {"idx_sync_job_next_run", {"sync_job", "next_run_at"}},
    {"idx_audit_source", {"audit_log", "source"}},
    {"idx_audit_action", {"audit_log", "action"}},
    {"idx_audit_created", {"audit_log", "created_at"}},
    {"idx_product_cost_store_sku", {"product_cost", "store_id,sku"}},
    {"idx_settlement_store", {"settlement", "store_id"}},
    {"idx_settlement_order", {"settlement", "order_id"}},
    {"idx_settlement_sku", {"settlement", "store_id,sku"}},
    {"idx_mcp_token_hash", {"mcp_token", "token_hash"}},
    {"idx_product_store", {"product", "store_id"}},
    {"idx_product_asin", {"product", "store_id,asin"}},
    {"idx_ast_store", {"ad_search_term", "store_id"}},
    {"idx_acp_store_status", {"ad_change_plan", "store_id,status"}},
    {"idx_acp_created", {"ad_change_plan", "created_at"}},
    {"idx_alert_store_status", {"monitor_alert", "store_id,status"}},
    {"idx_alert_detected", {"monitor_alert", "detected_at"}},
    {"idx_case_store_stage", {"alert_case", "store_id,stage"}},
    {"idx_inv_store", {"inventory_item", "store_id"}},
    {"idx_claim_store_status", {"reimbursement_claim", "store_id,status"}},
    {"idx_return_store_sku", {"return_record", "store_id,sku"}},
    {"idx_tax_store", {"tax_record", "store_id"}},
    {"idx_listing_store", {"listing_draft", "store_id"}},
    {"idx_listing_status", {"listing_draft", "status"}},
    {"idx_kw_store", {"keyword_research", "store_id"}},
    {"idx_candidate_store", {"product_candidate", "store_id"}},
    {"idx_candidate_status", {"product_candidate", "status"}},
    {"idx_review_store", {"review_alert", "store_id"}},
    {"idx_review_rating", {"review_alert", "rating"}},
    {"idx_msg_store", {"buyer_message", "store_id"}},
    {"idx_msg_status", {"buyer_message", "status"}},
    {"idx_ai_model_account", {"ai_model", "account_id"}},
    {"idx_ai_model_kind", {"ai_model", "kind"}},
};

// Logged last on every successful run, even when no step runs, as CurrentVersionRunsNothing
// expects.
std::string const COMPLETION_LINE = "数据库迁移完成, 当前版本: 17";

// Collects the messages of the schema logger at info level while alive.
class LogCapture {
public:
    // m_level is read from m_logger in the initializer list, which works only because m_logger is
    // declared first. The saved level is restored by the destructor.
    LogCapture() : m_logger(log::target(log::TARGET_SCHEMA)), m_level(m_logger.level())
    {
        m_sink = std::make_shared<Sink>();
        // The sink is appended, so the logger's existing sinks keep receiving messages during the
        // capture.
        m_logger.sinks().push_back(m_sink);
        // Raising the level to info ensures step titles are emitted even if the logger was
        // configured above info.
        m_logger.set_level(spdlog::level::info);
    }
    ~LogCapture()
    {
        auto& sinks = m_logger.sinks();
        // Removes only this capture's sink by shared_ptr equality and leaves the others in place.
        // m_logger is a reference, so the logger must outlive the capture.
        std::erase(sinks, m_sink);
        m_logger.set_level(m_level);
    }
    std::vector<std::string> const& lines() const { return m_sink->lines; }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        std::vector<std::string> lines;
        void sink_it_(spdlog::details::log_msg const& msg) override
        {
            // Only info-level messages are kept. The raw payload is copied without the logger's
            // pattern, which is why captured lines equal the bare titles. base_sink<std::mutex>
            // holds its lock around this call.
            if (msg.level == spdlog::level::info) lines.emplace_back(msg.payload.data(), msg.payload.size());
        }
        // Nothing is buffered, so there is nothing to flush.
        void flush_() override {}
    };
    spdlog::logger& m_logger;
    spdlog::level::level_enum m_level;
    std::shared_ptr<Sink> m_sink;
};

class SchemaTest : public ::testing::Test {
protected:
    std::filesystem::path db_path() const { return m_dir.path() / "app.db"; }

    // Each call opens a new connection to the same file, so a test can close and reopen the
    // database between phases.
    std::unique_ptr<db::Connection> open() { return test::value_of(db::open(db_path())); }

    // Applies steps 0 .. version-1 directly, leaving the database at `version`.
    [[nodiscard]] static testing::AssertionResult apply_steps_up_to(db::Connection& connection, int32_t version)
    {
        // Step k runs its SQL and then writes user_version k+1. For example, version 5 runs steps
        // 0 through 4 and leaves user_version at 5. run_migrations is bypassed, so nothing is
        // logged. Callers pass a version no larger than the number of steps.
        auto steps = schema::migration_steps();
        for (int32_t step = 0; step < version; ++step) {
            // The step index is appended to the failure so that a broken batch can be located.
            if (auto applied = test::succeeded(db::execute_batch(connection, steps[step].sql)); !applied)
                return applied << " (step " << step << ")";
            if (auto written = test::succeeded(schema::write_user_version(connection, step + 1)); !written)
                return written << " (version " << step + 1 << ")";
        }
        return testing::AssertionSuccess();
    }

    static int32_t version(db::Connection& connection)
    {
        auto value = schema::read_user_version(connection);
        // If the read fails, a non-fatal failure is recorded and -999 is returned. No test expects
        // that value, so every comparison against it fails as well.
        EXPECT_TRUE(value.has_value()) << value.error().debug();
        return value.value_or(-999);
    }

    static std::set<std::string> names(db::Connection& connection, std::string const& type)
    {
        // Binding ?1 selects either tables or indexes. Names starting with sqlite_ are SQLite's
        // own objects, such as automatic indexes behind UNIQUE or PRIMARY KEY and sqlite_sequence.
        // They are excluded so only explicitly created objects are compared.
        auto rows = db::query<std::string>(
            connection, "SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE 'sqlite_%'", {type},
            db::read_text0);
        EXPECT_TRUE(rows.has_value()) << rows.error().debug();
        // On a query failure an empty set is returned, after the failure has already been recorded
        // above.
        return rows ? std::set<std::string>(rows->begin(), rows->end()) : std::set<std::string>{};
    }

    static IndexMap indexes(db::Connection& connection)
    {
        IndexMap found;
        // Each index found in sqlite_master is resolved to its table and its ordered column list.
        for (auto const& name : names(connection, "index")) {
            auto table = db::query_one<std::string>(connection, "SELECT tbl_name FROM sqlite_master WHERE name = ?1",
                                                    {name}, db::read_text0);
            auto columns = db::query_one<std::string>(
                connection,
                "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_index_info(?1) ORDER BY seqno)", {name},
                db::read_text0);
            // If either lookup fails, the index is left out of the map, so the comparison with
            // ALL_INDEXES fails too.
            EXPECT_TRUE(table && columns) << name;
            if (table && columns) found[name] = {*table, *columns};
        }
        return found;
    }

    static int64_t count(db::Connection& connection, std::string const& table)
    {
        // Table names here come from the test's own constants.
        auto rows = db::query_one<int64_t>(connection, "SELECT count(*) FROM " + table, {}, db::read_integer0);
        EXPECT_TRUE(rows.has_value()) << table;
        // A count of -1 on failure never equals an expected count, so the caller's check also
        // fails.
        return rows.value_or(-1);
    }

    [[nodiscard]] static testing::AssertionResult exec(db::Connection& connection, std::string const& sql)
    {
        // The failure message carries the SQL text that failed.
        return test::succeeded(db::execute_batch(connection, sql)) << " (running " << sql << ")";
    }

    // Reads the whole file as raw bytes for a byte-for-byte comparison before and after a rejected
    // migration. A missing file yields an empty string.
    std::string file_bytes() const
    {
        std::ifstream in(db_path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    test::TempDir m_dir;
};

TEST_F(SchemaTest, NewDatabaseRunsEveryStepAndEndsWithTheFullSchema)
{
    auto connection = open();
    // The capture starts after open(), so it sees only the migration's own log lines.
    LogCapture capture;
    auto migrated = schema::run_migrations(*connection);
    ASSERT_TRUE(migrated.has_value()) << migrated.error().debug();

    // A fresh database runs all 17 steps, so the expected log is every title followed by the
    // completion line.
    auto expected_lines = STEP_TITLES;
    expected_lines.push_back(COMPLETION_LINE);
    EXPECT_THAT(capture.lines(), ElementsAreArray(expected_lines));
    EXPECT_EQ(version(*connection), 17);
    EXPECT_EQ(names(*connection, "table"), ALL_TABLES);
    EXPECT_EQ(indexes(*connection), ALL_INDEXES);

    // Seeds: three settings in order, with local-time stamps and no deletion.
    using ConfigRow = std::tuple<std::string, std::string, int64_t, int64_t, bool>;
    // ORDER BY rowid gives insertion order. live is 1 only when deleted_at is NULL.
    auto config = db::query<ConfigRow>(
        *connection,
        "SELECT key, value, length(created_at) AS created_length, length(updated_at) AS updated_length, "
        "deleted_at IS NULL AS live FROM app_config ORDER BY rowid",
        {}, [](db::Row const& row) -> Result<ConfigRow> {
            return ConfigRow{TRY(row.text("key")), TRY(row.text("value")), TRY(row.integer("created_length")),
                             TRY(row.integer("updated_length")), TRY(row.boolean("live"))};
        });
    ASSERT_TRUE(config.has_value()) << config.error().debug();
    // A length of 19 fits a YYYY-MM-DD HH:MM:SS stamp: 10 characters of date, one space and 8
    // characters of time.
    EXPECT_THAT(*config, ElementsAreArray(std::vector<ConfigRow>{{"theme", "light", 19, 19, true},
                                                                 {"language", "zh-CN", 19, 19, true},
                                                                 {"sidebar_collapsed", "false", 19, 19, true}}));

    // Four columns are joined into one string per row, so a single comparison covers all nine
    // seeded rows in insertion order.
    auto marketplaces = db::query<std::string>(
        *connection,
        "SELECT marketplace_id || ' ' || country_code || ' ' || currency || ' ' || domain FROM marketplace "
        "ORDER BY rowid",
        {}, db::read_text0);
    ASSERT_TRUE(marketplaces.has_value());
    EXPECT_THAT(*marketplaces, ElementsAreArray(std::vector<std::string>{
                                   "ATVPDKIKX0DER US USD amazon.com", "A2EUQ1WTGCTBG2 CA CAD amazon.ca",
                                   "A1AM78C64UM0Y8 MX MXN amazon.com.mx", "A1F83G8C2ARO7P UK GBP amazon.co.uk",
                                   "A1PA6795UKMFR9 DE EUR amazon.de", "A13V1IB3VIYZZH FR EUR amazon.fr",
                                   "APJ6JRA9NG5V4 IT EUR amazon.it", "A1RKKUPIHCS9HS ES EUR amazon.es",
                                   "A1VC38T7YXB528 JP JPY amazon.co.jp"}));
    auto uk_name = db::query_one<std::string>(
        *connection, "SELECT name || region FROM marketplace WHERE country_code = 'UK'", {}, db::read_text0);
    // name and region are concatenated and checked together for the one UK row.
    EXPECT_EQ(uk_name.value_or(""), "英国EU");

    using FormulaRow = std::tuple<int64_t, std::string, std::string, int64_t, int64_t>;
    // Exactly one formula row is seeded: version 1, active, with a JSON definition and a
    // 19-character effective_from.
    auto formulas = db::query<FormulaRow>(
        *connection,
        "SELECT version, name, definition, is_active, length(effective_from) AS effective_length FROM formula_version",
        {}, [](db::Row const& row) -> Result<FormulaRow> {
            return FormulaRow{TRY(row.integer("version")), TRY(row.text("name")), TRY(row.text("definition")),
                              TRY(row.integer("is_active")), TRY(row.integer("effective_length"))};
        });
    ASSERT_TRUE(formulas.has_value());
    EXPECT_THAT(
        *formulas,
        ElementsAreArray(std::vector<FormulaRow>{
            {1, "默认口径 v1",
             R"({"deduct":["product_cost","head_freight","handling_fee","referral_fee","fba_fee","ppc_spend","refund","vat"],"add_back":["fba_reimbursement"]})",
             1, 19}}));

    // Apart from the three seeded tables, every table starts empty.
    for (auto const& table : ALL_TABLES) {
        if (table == "app_config" || table == "marketplace" || table == "formula_version") continue;
        EXPECT_EQ(count(*connection, table), 0) << table;
    }
}

TEST_F(SchemaTest, IntermediateVersionRunsOnlyTheRemainingSteps)
{
    auto connection = open();
    // The database is built at version 5 from raw steps, as an older installation would be.
    ASSERT_TRUE(apply_steps_up_to(*connection, 5));
    // A fourth app_config row added beside the three seeds must survive the remaining steps, hence
    // the count of 4 checked below.
    ASSERT_TRUE(exec(*connection, "INSERT INTO app_config (key, value) VALUES ('current_role', 'operator')"));

    LogCapture capture;
    auto migrated = schema::run_migrations(*connection);
    ASSERT_TRUE(migrated.has_value()) << migrated.error().debug();

    // Only the titles of steps 5 through 16 are expected, 12 in all, followed by the completion
    // line.
    std::vector<std::string> expected_lines(STEP_TITLES.begin() + 5, STEP_TITLES.end());
    expected_lines.push_back(COMPLETION_LINE);
    EXPECT_THAT(capture.lines(), ElementsAreArray(expected_lines));
    EXPECT_EQ(version(*connection), 17);
    EXPECT_EQ(names(*connection, "table"), ALL_TABLES);
    EXPECT_EQ(indexes(*connection), ALL_INDEXES);
    EXPECT_EQ(count(*connection, "app_config"), 4);
}

TEST_F(SchemaTest, CurrentVersionRunsNothing)
{
    auto connection = open();
    ASSERT_TRUE(schema::run_migrations(*connection).has_value());
    ASSERT_TRUE(exec(*connection, "DROP INDEX idx_ai_model_kind"));  // a step that ran again would bring it back

    LogCapture capture;
    ASSERT_TRUE(schema::run_migrations(*connection).has_value());
    // Only the completion line is logged, because no step title is emitted at the current version.
    EXPECT_THAT(capture.lines(), ElementsAreArray({COMPLETION_LINE}));
    EXPECT_EQ(version(*connection), 17);
    // The dropped index is still absent, which proves that no step's SQL ran again.
    EXPECT_FALSE(names(*connection, "index").contains("idx_ai_model_kind"));
}

TEST_F(SchemaTest, UnsupportedVersionsStopWithoutTouchingTheFile)
{
    struct Case {
        int32_t stored;
        std::string message;
    };
    // One stored version above the supported 17 and one negative version, each paired with the
    // exact error text expected.
    for (auto const& [stored, message] : std::vector<Case>{
             {18, "数据库版本(18)高于应用支持的版本(17), 请升级应用"},
             {-1, "未知的数据库版本: -1"},
         }) {
        SCOPED_TRACE(stored);
        // Each case starts from a fresh file. Removing a file that does not exist is not an error.
        std::filesystem::remove(db_path());
        {
            auto connection = open();
            // The extra table gives the file content whose preservation can be checked afterwards.
            ASSERT_TRUE(exec(*connection, "CREATE TABLE keep (x INTEGER)"));
            ASSERT_TRUE(schema::write_user_version(*connection, stored).has_value());
        }
        auto before = file_bytes();
        {
            auto connection = open();
            EXPECT_EQ(version(*connection), stored);
            LogCapture capture;
            auto migrated = schema::run_migrations(*connection);
            ASSERT_FALSE(migrated.has_value());
            // The error must equal a custom error with exactly this message.
            EXPECT_EQ(migrated.error(), AppError::custom(message));
            // Nothing is logged on refusal, not even the completion line.
            EXPECT_TRUE(capture.lines().empty());
        }
        // Compared after the second connection has closed, so any write it made would already be
        // in the file.
        EXPECT_EQ(file_bytes(), before);
    }
}

TEST_F(SchemaTest, FailingStatementRollsBackTheWholeStep)
{
    auto connection = open();
    // Starts at version 2, so the next step to run is the one that creates the store tables and
    // their indexes.
    ASSERT_TRUE(apply_steps_up_to(*connection, 2));
    // A table squatting on an index name makes step 2 -> 3 fail after it has
    // already created its four tables and its first index.
    ASSERT_TRUE(exec(*connection, "CREATE TABLE idx_store_group (x INTEGER)"));

    auto migrated = schema::run_migrations(*connection);
    ASSERT_FALSE(migrated.has_value());
    // The failure surfaces as a Database error that names the clashing object.
    EXPECT_EQ(migrated.error().kind(), ErrorKind::Database);
    EXPECT_THAT(migrated.error().text(), HasSubstr("idx_store_group"));
    // The version is still 2 and only app_config and the squatter remain. The four tables and the
    // index the step had already created were rolled back with it.
    EXPECT_EQ(version(*connection), 2);
    EXPECT_EQ(names(*connection, "table"), (std::set<std::string>{"app_config", "idx_store_group"}));
    EXPECT_TRUE(names(*connection, "index").empty());

    // Once the clash is removed, a second run resumes from version 2 and completes, seeding the
    // nine marketplace rows.
    ASSERT_TRUE(exec(*connection, "DROP TABLE idx_store_group"));
    auto retried = schema::run_migrations(*connection);
    ASSERT_TRUE(retried.has_value()) << retried.error().debug();
    EXPECT_EQ(version(*connection), 17);
    EXPECT_EQ(count(*connection, "marketplace"), 9);
}

// The process dies in the middle of a run, just before its second commit.
// Starting at version 1, the step that runs first is the one that cannot run
// twice (it adds a column), so the file must not keep its change without
// also keeping its version: the next start has to finish the migration.
TEST_F(SchemaTest, CrashDuringARunLeavesAVersionThatMatchesTheSchema)
{
    {
        auto connection = open();
        // WAL mode is stored in the file, so the crashing child process below opens the database
        // in WAL mode too.
        ASSERT_TRUE(exec(*connection, "PRAGMA journal_mode = WAL"));
        // Leaves the database at version 1, so the column-adding step 1 -> 2 is the first to run.
        ASSERT_TRUE(apply_steps_up_to(*connection, 1));
    }
    // EXPECT_EXIT runs the block in a child process. The commit hook counts commits and calls
    // _exit(42) on the second one, before that commit lands. _exit(1) and _exit(2) mark a failed
    // open or a run that finished without reaching a second commit, so only exit code 42 passes.
    // commits is static because a captureless lambda is needed to convert to the C function
    // pointer.
    EXPECT_EXIT(
        {
            auto connection = db::open(db_path());
            if (!connection) _exit(1);
            static int commits = 0;
            sqlite3_commit_hook((*connection)->getHandle(),
                                [](void*) -> int { return ++commits == 2 ? (_exit(42), 0) : 0; }, nullptr);
            (void)schema::run_migrations(**connection);
            _exit(2);
        },
        ::testing::ExitedWithCode(42), "");

    auto connection = open();
    // Version 2 with the deleted_at column shows that the first commit carried step 1 -> 2
    // together with its version. Only app_config existing shows that step 2 -> 3 never committed.
    EXPECT_EQ(version(*connection), 2);
    auto columns =
        db::query<std::string>(*connection, "SELECT name FROM pragma_table_info('app_config')", {}, db::read_text0);
    ASSERT_TRUE(columns.has_value());
    EXPECT_THAT(*columns, ElementsAreArray({"key", "value", "created_at", "updated_at", "deleted_at"}));
    EXPECT_EQ(names(*connection, "table"), (std::set<std::string>{"app_config"}));

    // The next run continues from version 2 and reaches 17.
    auto migrated = schema::run_migrations(*connection);
    ASSERT_TRUE(migrated.has_value()) << migrated.error().debug();
    EXPECT_EQ(version(*connection), 17);
}

TEST_F(SchemaTest, BatchesRepeatHarmlesslyExceptTheColumnAddition)
{
    auto connection = open();
    ASSERT_TRUE(schema::run_migrations(*connection).has_value());
    // Changing a seeded value lets the replay below show that re-running the seeds does not
    // overwrite existing rows.
    ASSERT_TRUE(exec(*connection, "UPDATE app_config SET value = 'dark' WHERE key = 'theme'"));

    auto steps = schema::migration_steps();
    // Replays every step's raw SQL on the finished schema, bypassing run_migrations.
    for (size_t step = 0; step < steps.size(); ++step) {
        auto again = db::execute_batch(*connection, steps[step].sql);
        // Index 1 is step v1 -> v2, which adds deleted_at. Adding that column a second time is the
        // only replay expected to fail.
        if (step == 1) {
            ASSERT_FALSE(again.has_value());
            EXPECT_THAT(again.error().text(), HasSubstr("duplicate column name: deleted_at"));
        } else {
            EXPECT_TRUE(again.has_value()) << step << ": " << again.error().debug();
        }
    }
    // The row counts are unchanged and theme is still dark, so the seed inserts skip rows that
    // already exist.
    EXPECT_EQ(count(*connection, "app_config"), 3);
    EXPECT_EQ(count(*connection, "marketplace"), 9);
    EXPECT_EQ(count(*connection, "formula_version"), 1);
    auto theme =
        db::query_one<std::string>(*connection, "SELECT value FROM app_config WHERE key = 'theme'", {}, db::read_text0);
    EXPECT_EQ(theme.value_or(""), "dark");
}

TEST_F(SchemaTest, ForeignKeysAreEnforced)
{
    auto connection = open();
    ASSERT_TRUE(schema::run_migrations(*connection).has_value());

    // Deleting a provider account takes its models with it, and only those.
    ASSERT_TRUE(exec(*connection, R"(
        INSERT INTO provider_account (id, name) VALUES ('a', 'A'), ('b', 'B');
        INSERT INTO ai_model (id, account_id, kind, model) VALUES
            ('a1', 'a', 'chat', 'm1'), ('a2', 'a', 'vision', 'm2'), ('b1', 'b', 'chat', 'm3');
        DELETE FROM provider_account WHERE id = 'a';
    )"));
    auto left = db::query<std::string>(*connection, "SELECT id FROM ai_model ORDER BY id", {}, db::read_text0);
    ASSERT_TRUE(left.has_value());
    // Only b1 remains: deleting account a cascaded to a1 and a2 and left account b's model alone.
    EXPECT_THAT(*left, ElementsAreArray({"b1"}));

    // Clauses without an action refuse dangling references both ways.
    auto orphan_store =
        db::execute(*connection, "INSERT INTO store (id, seller_id, marketplace_id, display_name, currency) "
                                 "VALUES ('s', 'nobody', 'ATVPDKIKX0DER', 'S', 'USD')");
    ASSERT_FALSE(orphan_store.has_value());
    EXPECT_THAT(orphan_store.error().text(), HasSubstr("FOREIGN KEY constraint failed"));

    // store_id 'x' names no store, yet these inserts succeed, so these store_id columns are not
    // checked against store.
    ASSERT_TRUE(exec(*connection, R"(
        INSERT INTO monitor_alert (id, store_id, alert_type, title) VALUES ('al', 'x', 'price', 'T');
        INSERT INTO alert_case (id, alert_id, store_id) VALUES ('c', 'al', 'x');
    )"));
    // alert_case still references 'al', so deleting the parent alert is refused.
    auto parent_delete = db::execute(*connection, "DELETE FROM monitor_alert WHERE id = 'al'");
    ASSERT_FALSE(parent_delete.has_value());
    EXPECT_THAT(parent_delete.error().text(), HasSubstr("FOREIGN KEY constraint failed"));
}

TEST_F(SchemaTest, KeysAndDefaultsOfTheBusinessTables)
{
    auto connection = open();
    ASSERT_TRUE(schema::run_migrations(*connection).has_value());

    // The insert names a store that does not exist and still succeeds. The two omitted day columns
    // take their defaults, which read as 30/14.
    ASSERT_TRUE(exec(*connection, "INSERT INTO inventory_item (id, store_id, sku) VALUES ('i', 'no-such-store', 'S')"));
    auto days = db::query_one<std::string>(
        *connection, "SELECT lead_time_days || '/' || safety_stock_days FROM inventory_item", {}, db::read_text0);
    EXPECT_EQ(days.value_or(""), "30/14");

    // NULL in a unique key never clashes.
    ASSERT_TRUE(exec(*connection, R"(
        INSERT INTO ad_search_term (id, store_id, campaign, search_term) VALUES ('t1', 's', 'c', 'shoe');
        INSERT INTO ad_search_term (id, store_id, campaign, search_term) VALUES ('t2', 's', 'c', 'shoe');
    )"));
    EXPECT_EQ(count(*connection, "ad_search_term"), 2);

    // The same store, sku and currency with different effective_from dates are accepted. p3
    // repeats p1's date and is refused, so the uniqueness includes effective_from.
    ASSERT_TRUE(exec(*connection, R"(
        INSERT INTO product_cost (id, store_id, sku, currency, effective_from) VALUES ('p1', 's', 'K', 'USD', '2025-01-01');
        INSERT INTO product_cost (id, store_id, sku, currency, effective_from) VALUES ('p2', 's', 'K', 'USD', '2025-02-01');
    )"));
    auto clash = db::execute(*connection, "INSERT INTO product_cost (id, store_id, sku, currency, effective_from) "
                                          "VALUES ('p3', 's', 'K', 'USD', '2025-01-01')");
    ASSERT_FALSE(clash.has_value());
    EXPECT_THAT(clash.error().text(), HasSubstr("UNIQUE constraint failed"));
}

}  // namespace
}  // namespace orvanta
