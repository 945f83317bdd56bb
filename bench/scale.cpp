// Scale benchmark, in-process part (not a test). Builds the large database
// and times the list, summary, statistics, plan, dashboard and overview
// commands through the command handler exactly as the shell calls it, each
// list beside its floor: a plain SQLite loop over the same rows and columns
// in the same process. Then backup, restore and the cost import against
// VACUUM INTO and one-transaction SQL, with the memory the process grows by.
//   orvanta_scale generate <data-dir> [rows-per-table] [stores]
//   orvanta_scale measure <data-dir> <work-dir> <result.json> [runs]
//   orvanta_scale call <data-dir> <command> <args-json> [times]   (for a profiler)
// `bench/scale` runs both and the page part, and prints the table.

#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "commands/dispatch.hpp"
#include "paths.hpp"
#include "scale_data.hpp"
#include "services/backup/restore.hpp"
#include "setup.hpp"
#include "shell/bridge_protocol.hpp"
#include "util/random.hpp"

namespace fs = std::filesystem;
using orvanta::ipc::Json;
using Clock = std::chrono::steady_clock;

namespace {

// Prints the message to standard error with the program's prefix and exits with status 1, so no
// destructors of locals run. It is used for setup, SQL and command failures.
[[noreturn]] void die(std::string const& message)
{
    fmt::print(stderr, "scale: {}\n", message);
    std::exit(1);
}

// Fractional milliseconds on the steady clock, so changes to the wall clock do not disturb
// timings.
double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the vector by value, so sorting leaves the caller's samples untouched, and an empty vector
// gives 0. For example, {5, 1, 3} gives 3, and {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// ---- memory of this process ---------------------------------------------------

int64_t status_kb(char const* field)
{
    // A line matches only when the field name is followed directly by a colon, so a longer name
    // sharing the prefix does not match. atoll skips the spaces and stops at the " kB" unit. The
    // result is -1 when the file cannot be read or the field is missing.
    std::ifstream status("/proc/self/status");
    std::string line;
    size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::atoll(line.c_str() + length + 1);
    return -1;
}

// The peak resident size while something runs: the kernel's high-water mark
// when it can be reset, and a sampling thread in any case.
class MemoryWatch {
public:
    // The order matters. malloc_trim returns freed heap first, so earlier work does not inflate
    // the base. Writing 5 to clear_refs resets the kernel's peak resident size, so VmHWM later
    // covers only the watched work. The base is read after both steps.
    MemoryWatch()
    {
        malloc_trim(0);
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        // Records whether the stream was still good after the flush; `stop()` trusts VmHWM only in
        // that case.
        m_hwm_reset = clear.good();
        m_base_kb = status_kb("VmRSS");
        m_peak_sampled_kb = m_base_kb;
        // Polls VmRSS every 2 ms and keeps the maximum, so a peak shorter than the interval can be
        // missed. The thread captures `this`, and `stop()` must run before the watch is destroyed,
        // since destroying a joinable std::thread terminates the program.
        m_sampler = std::thread([this] {
            while (!m_stop) {
                m_peak_sampled_kb = std::max<int64_t>(m_peak_sampled_kb, status_kb("VmRSS"));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    // Growth over the start in MB, and how it was measured.
    std::pair<double, std::string> stop()
    {
        // Joining before the peak is read means the value cannot change afterwards. A second call
        // would join the thread again, which std::thread does not allow.
        m_stop = true;
        m_sampler.join();
        int64_t peak = m_peak_sampled_kb;
        std::string how = "sampled VmRSS";
        if (m_hwm_reset) {
            // When VmHWM is available, the larger of VmHWM and the sampled peak is used. For
            // example, a base of 102400 kB and a peak of 153600 kB give 50.0 MB, measured by
            // "VmHWM".
            peak = std::max<int64_t>(peak, status_kb("VmHWM"));
            how = "VmHWM";
        }
        return {double(peak - m_base_kb) / 1024.0, how};
    }

private:
    bool m_hwm_reset = false;
    int64_t m_base_kb = 0;
    std::atomic<int64_t> m_peak_sampled_kb = 0;
    std::atomic<bool> m_stop = false;
    std::thread m_sampler;
};

// ---- the command handler, called as the shell calls it ------------------------

struct Call {
    double handler_ms = 0;      // dispatch until the responder has the answer (query and records)
    double reply_ms = 0;        // the answer turned into the page's reply text
    double first_piece_ms = 0;  // dispatch until the first piece of a large list left (0: it came whole)
    // Number of pieces the sink received before the answer.
    size_t pieces = 0;
    size_t bytes = 0;  // the reply text and the pieces before it
    // Copied from the answer before the answer is moved into the reply encoder.
    bool ok = false;
    // Kept only on request or on failure, so timing runs do not hold large replies.
    std::string text;
};

// What the shell's piece sink sees: pieces leave the worker as they are cut.
struct PieceTally {
    // Set to the same time point as the call's start, so first_ms is measured from dispatch.
    Clock::time_point start;
    double first_ms = 0;
    size_t count = 0;
    size_t bytes = 0;
};

// Dispatches a command through the same entry the shell uses and blocks on a future until the
// responder delivers the answer, whichever thread the handler answers from. handler_ms covers
// dispatch through the answer, reply_ms covers only encoding the reply text, and bytes adds the
// pieces streamed before the answer.
Call call(orvanta::commands::Context const& context, std::string const& name, Json args, bool keep_text = false)
{
    using namespace orvanta::commands;
    auto answered = std::make_shared<std::promise<Answer>>();
    auto future = answered->get_future();
    Call result;
    auto start = Clock::now();
    // The callbacks hold copies of these shared pointers, so the promise and the tally stay valid
    // for as long as any callback is kept, on any thread.
    auto tally = std::make_shared<PieceTally>(PieceTally{start});
    // The responder may run on another thread; the promise carries the answer back.
    bool found = dispatch(
        context, name, Payload{std::move(args)}, [answered](Answer answer) { answered->set_value(std::move(answer)); },
        [tally](std::string piece, orvanta::ipc::PieceKind) {
            // The post-increment compares the old count, so only the first piece sets first_ms.
            // The sink keeps only sizes and always returns true.
            if (tally->count++ == 0) tally->first_ms = ms_since(tally->start);
            tally->bytes += piece.size();
            return true;
        });
    // An unknown command name makes dispatch return false; the process then ends before waiting on
    // the future.
    if (!found) die(fmt::format("no command {}", name));
    Answer answer = future.get();
    result.handler_ms = ms_since(start);
    auto encode_start = Clock::now();
    // Read before the answer is moved into bridge_reply, because the moved-from answer is not read
    // afterwards.
    bool const ok = answer.ok;
    std::string text = orvanta::shell::bridge_reply(std::move(answer));
    result.reply_ms = ms_since(encode_start);
    // For example, a 300-byte final reply after pieces totalling 1,200,000 bytes gives 1,200,300.
    result.bytes = text.size() + tally->bytes;
    result.pieces = tally->count;
    result.first_piece_ms = tally->first_ms;
    result.ok = ok;
    if (keep_text || !ok) result.text = std::move(text);
    return result;
}

// ---- the floor: a plain SQLite loop -------------------------------------------

class Raw {
public:
    // Without SQLITE_OPEN_CREATE in the flags, a missing file fails to open and the process ends.
    // The 5000 ms busy timeout makes this second connection wait for locks held by the command
    // handler's connection instead of failing at once.
    explicit Raw(fs::path const& path, int flags = SQLITE_OPEN_READWRITE)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK)
            die(fmt::format("open {}", path.string()));
        exec("PRAGMA foreign_keys = ON");
        exec("PRAGMA busy_timeout = 5000");
    }
    ~Raw() { sqlite3_close(m_db); }
    // Runs statements that return no rows. Any error ends the process with the SQL and SQLite's
    // message, or "?" when there is none.
    void exec(std::string const& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "?";
            sqlite3_free(error);
            die(fmt::format("{}: {}", sql, message));
        }
    }
    sqlite3* handle() const { return m_db; }

    // Steps every row and reads every column by its storage type; answers the row count.
    int64_t read_all(std::string const& sql, std::optional<std::string> const& parameter, size_t& checksum)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            die(fmt::format("prepare {}: {}", sql, sqlite3_errmsg(m_db)));
        // SQLITE_STATIC is enough here because the bound string outlives the statement, which is
        // finalized before the function returns.
        if (parameter) sqlite3_bind_text(statement, 1, parameter->data(), int(parameter->size()), SQLITE_STATIC);
        int64_t rows = 0;
        int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                // Each column is read through the accessor for its storage type, so SQLite
                // converts nothing. Text adds its byte length plus its first byte, while NULL and
                // blob columns add nothing. For example, integer 42 and text "ab" add 42 + 2 + 97
                // = 141.
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER: checksum += size_t(sqlite3_column_int64(statement, c)); break;
                case SQLITE_FLOAT: checksum += size_t(sqlite3_column_double(statement, c)); break;
                case SQLITE_TEXT: {
                    auto* text = sqlite3_column_text(statement, c);
                    checksum += size_t(sqlite3_column_bytes(statement, c)) + (text ? text[0] : 0);
                    break;
                }
                default: break;
                }
            }
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
};

// ---- what is measured -----------------------------------------------------------

struct ListFloor {
    std::string select;    // columns and table, as the command reads them
    std::string order_by;  // the command's order
};

struct BenchCommand {
    std::string name;
    std::string scope;  // "all" or "one"
    Json args;
    // Absent for aggregate commands with no single-table equivalent; those report only the command
    // timings.
    std::optional<ListFloor> floor;
};

// Each list command appears twice, once over all stores with empty arguments and once filtered to
// `store`, and both entries share one floor. list_product_costs appears only per store. Four
// whole-database commands follow, then five aggregates in both scopes, for 43 entries in all.
std::vector<BenchCommand> bench_commands(std::string const& store)
{
    std::vector<std::pair<std::string, ListFloor>> lists = {
        {"list_products",
         {"SELECT id, store_id, asin, sku, title, price, currency, inventory, units_sold, bsr, rating, "
          "return_rate, acos, unit_profit, buy_box, listing_health, updated_at FROM product",
          "units_sold DESC"}},
        {"rank_keywords",
         {"SELECT id, store_id, keyword, marketplace, search_volume, competition, relevance, cpc, source, "
          "created_at FROM keyword_research",
          "search_volume DESC"}},
        {"rank_product_candidates",
         {"SELECT id, store_id, title, asin, category, marketplace, price, est_monthly_sales, "
          "competition_count, review_avg, review_count, est_margin, source, status, note, "
          "created_at, updated_at FROM product_candidate",
          "updated_at DESC"}},
        {"list_reviews",
         {"SELECT id, store_id, asin, sku, rating, title, body, reviewer, review_date, status, created_at "
          "FROM review_alert",
          "rating ASC, created_at DESC"}},
        {"list_buyer_messages",
         {"SELECT id, store_id, order_id, buyer, subject, body, ai_draft, reply, status, received_at, "
          "sent_at, created_at, updated_at FROM buyer_message",
          "updated_at DESC"}},
        {"list_ad_search_terms",
         {"SELECT id, store_id, campaign, ad_group, search_term, impressions, clicks, spend, sales, "
          "orders, acos, report_date FROM ad_search_term",
          "spend DESC"}},
        {"list_ad_change_plans",
         {"SELECT id, store_id, plan_type, target, current_value, proposed_value, reason, "
          "simulated_impact, status, approver, created_at, applied_at FROM ad_change_plan",
          "created_at DESC"}},
        {"list_tax",
         {"SELECT id, store_id, country_code, tax_type, tax_rate, gross_sales, currency, facilitated, period, "
          "due_date FROM tax_record",
          "country_code"}},
        {"list_returns",
         {"SELECT id, store_id, sku, asin, reason, quantity, refund_amount, sellable, unsellable, units_sold, "
          "report_date FROM return_record",
          "sku"}},
        {"list_claims",
         {"SELECT id, store_id, claim_type, sku, asin, quantity, unit_cost, claim_amount, event_date, evidence, "
          "status, case_number, created_at, updated_at FROM reimbursement_claim",
          "created_at DESC"}},
        {"list_inventory",
         {"SELECT id, store_id, sku, asin, available, inbound, reserved, daily_sales, lead_time_days, "
          "safety_stock_days, updated_at FROM inventory_item",
          "sku"}},
        {"list_alerts",
         {"SELECT id, store_id, alert_type, severity, asin, title, detail, status, detected_at FROM monitor_alert",
          "detected_at DESC"}},
        {"list_alert_cases",
         {"SELECT id, alert_id, store_id, stage, assignee, due_date, evidence, appeal_draft, resolution, "
          "created_at, updated_at FROM alert_case",
          "updated_at DESC"}},
        {"list_listing_drafts",
         {"SELECT id, store_id, product_name, target_locale, competitor_asins, selling_points, "
          "target_keywords, gen_title, gen_bullets, gen_search_terms, gen_description, compliance_json, "
          "status, model_used, created_at, updated_at FROM listing_draft",
          "updated_at DESC"}},
    };
    std::vector<BenchCommand> result;
    for (auto const& [name, floor] : lists) {
        result.push_back({name, "all", Json::object(), floor});
        result.push_back({name, "one", Json{{"storeId", store}}, floor});
    }
    result.push_back(
        {"list_product_costs", "one", Json{{"storeId", store}},
         ListFloor{"SELECT id, store_id, sku, purchase_cost, head_freight, handling_fee, supplier, currency, "
                   "effective_from, source, created_at, updated_at FROM product_cost",
                   "sku, effective_from DESC"}});
    result.push_back({"dashboard_summary", "all", Json::object(), std::nullopt});
    result.push_back({"store_overview", "all", Json::object(), std::nullopt});
    result.push_back({"list_stores", "all", Json::object(), std::nullopt});
    result.push_back({"get_sync_freshness", "all", Json{{"jobType", "orders"}}, std::nullopt});
    for (auto scope : {"all", "one"}) {
        // Captures `scope` by reference and adds storeId only for "one". For example,
        // ppc_suggestions in scope "one" gets {"acosTarget": 0.3, "storeId": store}.
        auto with_store = [&](Json args) {
            if (std::string_view(scope) == "one") args["storeId"] = store;
            return args;
        };
        result.push_back({"customer_stats", scope, with_store(Json::object()), std::nullopt});
        result.push_back({"return_stats", scope, with_store(Json::object()), std::nullopt});
        result.push_back({"tax_summary", scope, with_store(Json::object()), std::nullopt});
        result.push_back({"ppc_suggestions", scope, with_store(Json{{"acosTarget", 0.3}}), std::nullopt});
        result.push_back({"replenishment_plans", scope, with_store(Json::object()), std::nullopt});
    }
    return result;
}

// One untimed warm-up call is followed by `runs` timed calls, and each component is reported as
// the median of its runs. bytes and pieces come from the last run. Any failed run ends the
// process, printing the reply text.
Json measure_command(orvanta::commands::Context const& context, Raw& raw, BenchCommand const& command, int runs)
{
    std::vector<double> handler, reply, total, first_piece, floor;
    size_t bytes = 0;
    size_t pieces = 0;
    call(context, command.name, command.args);  // warm-up: caches, page cache, first allocations
    for (int run = 0; run < runs; ++run) {
        auto result = call(context, command.name, command.args);
        if (!result.ok) die(fmt::format("{} ({}) failed: {}", command.name, command.scope, result.text));
        handler.push_back(result.handler_ms);
        reply.push_back(result.reply_ms);
        total.push_back(result.handler_ms + result.reply_ms);
        first_piece.push_back(result.first_piece_ms);
        bytes = result.bytes;
        pieces = result.pieces;
    }
    Json row = {{"cmd", command.name},
                {"scope", command.scope},
                {"args", command.args},
                {"handler_ms", median(handler)},
                {"reply_ms", median(reply)},
                {"ms", median(total)},
                {"first_piece_ms", median(first_piece)},
                {"pieces", pieces},
                {"bytes", bytes}};
    // The floor SQL is the select, an optional store filter and the command's order. For example,
    // list_tax in scope "one" gives "… FROM tax_record WHERE store_id=?1 ORDER BY country_code".
    // The first read_all is an untimed warm-up that also supplies the row count.
    if (command.floor) {
        bool one = command.scope == "one";
        auto sql = fmt::format("{}{} ORDER BY {}", command.floor->select, one ? " WHERE store_id=?1" : "",
                               command.floor->order_by);
        std::optional<std::string> parameter;
        if (one) parameter = command.args["storeId"].get<std::string>();
        size_t checksum = 0;
        int64_t rows = raw.read_all(sql, parameter, checksum);
        for (int run = 0; run < runs; ++run) {
            auto start = Clock::now();
            raw.read_all(sql, parameter, checksum);
            floor.push_back(ms_since(start));
        }
        double floor_ms = median(floor);
        // Target: three times the floor.
        double target_ms = 3 * floor_ms;
        row["rows"] = rows;
        row["floor_ms"] = floor_ms;
        // The ratio is 0 when the floor median is zero. For example, a 20 ms floor and a 50 ms
        // command give ratio 2.5, target 60 ms and target_ratio of about 0.83; below 1 means the
        // command is within the target.
        row["ratio"] = floor_ms > 0 ? row["ms"].get<double>() / floor_ms : 0;
        row["target_ms"] = target_ms;
        row["target_ratio"] = row["ms"].get<double>() / target_ms;
    }
    return row;
}

// Any earlier file at the target path is removed first, because SQLite refuses VACUUM INTO an
// existing non-empty file. The memory watch covers only the VACUUM itself.
Json timed_vacuum(Raw& raw, fs::path const& into)
{
    fs::remove(into);
    MemoryWatch memory;
    auto start = Clock::now();
    raw.exec(fmt::format("VACUUM INTO '{}'", into.string()));
    double ms = ms_since(start);
    auto [growth, how] = memory.stop();
    return {{"ms", ms}, {"memory_mb", growth}, {"memory_how", how}};
}

int measure(fs::path const& data_dir, fs::path const& work, fs::path const& output, int runs)
{
    auto state = orvanta::setup_core(data_dir);
    if (!state) die(fmt::format("start-up: {}", state.error().display()));
    orvanta::commands::Context context{state->get(), orvanta::commands::AppHandle{data_dir}, {}};
    fs::create_directories(work);
    // A second connection to the same database file, used for the floors, the store lookup and
    // VACUUM INTO.
    Raw raw(data_dir / orvanta::DB_FILE_NAME);

    std::string store;
    {
        // The first live store in the stores' own sort order is the one used by every "one" scope
        // and by the import. If there is no store, the process ends.
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(raw.handle(),
                           "SELECT id FROM store WHERE deleted_at IS NULL ORDER BY sort_order, created_at LIMIT 1", -1,
                           &statement, nullptr);
        if (sqlite3_step(statement) != SQLITE_ROW) die("no store in the database");
        // Copied into a std::string before finalize, because the column text pointer is valid only
        // until then.
        store = reinterpret_cast<char const*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }

    Json commands = Json::array();
    for (auto const& command : bench_commands(store)) {
        auto row = measure_command(context, raw, command, runs);
        fmt::print(stderr, "  {:<24} {:<3} {:>9.1f} ms {:>11} bytes\n", command.name, command.scope,
                   row["ms"].get<double>(), row["bytes"].get<size_t>());
        commands.push_back(std::move(row));
    }

    Json heavy = Json::object();
    auto db_bytes = fs::file_size(data_dir / orvanta::DB_FILE_NAME);
    heavy["db_mb"] = double(db_bytes) / 1048576.0;

    // Backup against VACUUM INTO of the same database (the copy is kept for the import's floor).
    auto floor_copy = work / "floor.db";
    // This first copy is also the target of the import floor below.
    heavy["vacuum_into"] = timed_vacuum(raw, floor_copy);
    std::string backup_path;
    {
        MemoryWatch memory;
        // keep_text is set so the reply can be parsed, and the backup path is taken from its
        // "value" field.
        auto result = call(context, "backup_database", Json{{"name", "scale-bench"}}, true);
        auto ms = result.handler_ms + result.reply_ms;
        auto [growth, how] = memory.stop();
        if (!result.ok) die(fmt::format("backup_database failed: {}", result.text));
        backup_path = Json::parse(result.text)["value"].get<std::string>();
        heavy["backup"] = {{"ms", ms},
                           {"memory_mb", growth},
                           {"memory_how", how},
                           {"file_mb", double(fs::file_size(backup_path)) / 1048576.0}};
        fmt::print(stderr, "  backup_database {:.0f} ms, +{:.0f} MB\n", ms, growth);
    }
    // A second VACUUM INTO, so the floor is not the first read of a cold file.
    heavy["vacuum_into"] = timed_vacuum(raw, work / "floor-2.db");
    fs::remove(work / "floor-2.db");

    // The cost import against the same rows written in one transaction.
    constexpr int64_t IMPORT_LINES = 100'000;
    // The same 100,000-line CSV, from seed 7, feeds both the floor and the command, so both write
    // the same SKUs, prices and dates.
    auto csv = orvanta::bench::scale_cost_csv(IMPORT_LINES, 7);
    {
        // The floor writes into the vacuumed copy, so the live product_cost table that the command
        // imports into later is untouched.
        Raw copy(floor_copy);
        std::vector<std::array<std::string, 7>> rows;
        // Starts after the header line.
        size_t position = csv.find('\n') + 1;
        while (position < csv.size()) {
            auto end = csv.find('\n', position);
            std::array<std::string, 7> fields;
            size_t field = 0, start = position;
            // The index runs up to `end` inclusive, so the last field stops at the newline. A line
            // such as "IMP-000001,12.50,1.20,0.40,supplier,USD,day" gives seven fields in column
            // order.
            for (size_t i = position; i <= end; ++i)
                if (i == end || csv[i] == ',') {
                    fields[field++] = csv.substr(start, i - start);
                    start = i + 1;
                }
            rows.push_back(std::move(fields));
            position = end + 1;
        }
        // Timing starts after parsing, so only the transaction is measured.
        auto start = Clock::now();
        copy.exec("BEGIN");
        sqlite3_stmt* statement = nullptr;
        // The upsert is keyed on (store_id, sku, effective_from). A repeated SKU and date updates
        // the existing row instead of failing, and updated_at changes only in that case.
        sqlite3_prepare_v2(
            copy.handle(),
            "INSERT INTO product_cost (id, store_id, sku, purchase_cost, head_freight, handling_fee, supplier, currency, "
            "effective_from, source) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) "
            "ON CONFLICT(store_id, sku, effective_from) DO UPDATE SET purchase_cost = excluded.purchase_cost, "
            "head_freight = excluded.head_freight, handling_fee = excluded.handling_fee, supplier = excluded.supplier, "
            "currency = excluded.currency, source = excluded.source, updated_at = datetime('now','localtime')",
            -1, &statement, nullptr);
        for (auto const& fields : rows) {
            auto id = orvanta::new_uuid();
            // The new id is a local string that is replaced on every row, so SQLite must copy it.
            // The row fields, the store id and the literal outlive each step, so they are bound as
            // static.
            sqlite3_bind_text(statement, 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 2, store.data(), int(store.size()), SQLITE_STATIC);
            sqlite3_bind_text(statement, 3, fields[0].data(), int(fields[0].size()), SQLITE_STATIC);
            // Fields 1 to 3 are parsed as doubles into parameters 4 to 6, and text that does not
            // parse leaves 0. Every parameter is bound again on every row.
            for (int c = 1; c <= 3; ++c) {
                auto const& text = fields[size_t(c)];
                double value = 0;
                std::from_chars(text.data(), text.data() + text.size(), value);
                sqlite3_bind_double(statement, 3 + c, value);
            }
            sqlite3_bind_text(statement, 7, fields[4].data(), int(fields[4].size()), SQLITE_STATIC);
            sqlite3_bind_text(statement, 8, fields[5].data(), int(fields[5].size()), SQLITE_STATIC);
            sqlite3_bind_text(statement, 9, fields[6].data(), int(fields[6].size()), SQLITE_STATIC);
            sqlite3_bind_text(statement, 10, "manual_csv", -1, SQLITE_STATIC);
            if (sqlite3_step(statement) != SQLITE_DONE)
                die(fmt::format("floor import: {}", sqlite3_errmsg(copy.handle())));
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        copy.exec("COMMIT");
        heavy["import_floor_ms"] = ms_since(start);
    }
    fs::remove(floor_copy);
    {
        MemoryWatch memory;
        // The command imports into the live database through the handler, and its memory growth is
        // recorded.
        auto result = call(context, "import_product_costs", Json{{"storeId", store}, {"csvText", csv}}, true);
        auto ms = result.handler_ms + result.reply_ms;
        auto [growth, how] = memory.stop();
        // Only the first 300 characters of a failing reply are printed, because a large import can
        // produce a long reply.
        if (!result.ok) die(fmt::format("import_product_costs failed: {}", result.text.substr(0, 300)));
        auto value = Json::parse(result.text)["value"];
        heavy["import"] = {
            {"ms", ms}, {"memory_mb", growth}, {"lines", IMPORT_LINES}, {"answer", value.dump().substr(0, 200)}};
        fmt::print(stderr, "  import_product_costs {:.0f} ms (floor {:.0f} ms)\n", ms,
                   heavy["import_floor_ms"].get<double>());
    }
    // The restore comes last: once it is staged, the database takes no write until the next start.
    {
        MemoryWatch restore_memory;
        auto restored = call(context, "restore_database", Json{{"backupPath", backup_path}}, true);
        auto restore_ms = restored.handler_ms + restored.reply_ms;
        auto [restore_growth, restore_how] = restore_memory.stop();
        if (!restored.ok) die(fmt::format("restore_database failed: {}", restored.text));
        heavy["restore"] = {{"ms", restore_ms}, {"memory_mb", restore_growth}, {"memory_how", restore_how}};
        fmt::print(stderr, "  restore_database {:.0f} ms, +{:.0f} MB\n", restore_ms, restore_growth);
        // Both the staged file and the backup are deleted once restore has been timed.
        fs::remove(data_dir / orvanta::RESTORE_STAGING_FILE_NAME);
        fs::remove(backup_path);
    }

    Json report = {{"runs", runs}, {"store", store}, {"commands", commands}, {"heavy", heavy}};
    std::ofstream(output) << report.dump(2) << '\n';
    return 0;
}

// Chooses the mode from the first argument and the argument count. Anything else prints the usage
// and returns 2.
int run(std::vector<std::string> const& args)
{
    if (args.size() >= 2 && args[0] == "generate") {
        orvanta::bench::ScaleOptions options;
        // Options that are not given keep the defaults of ScaleOptions.
        if (args.size() > 2) options.rows_per_table = std::atoll(args[2].c_str());
        if (args.size() > 3) options.stores = std::atoll(args[3].c_str());
        auto start = Clock::now();
        auto data = orvanta::bench::generate_scale_data(args[1], options);
        fmt::print(stderr, "scale: {} rows over {} stores in {:.1f} s\n", data.rows_written, data.store_ids.size(),
                   ms_since(start) / 1000);
        return 0;
    }
    if (args.size() >= 4 && args[0] == "call") {
        // One command repeatedly, for a profiler: call <data-dir> <command> <args-json> [times]
        auto state = orvanta::setup_core(args[1]);
        if (!state) die(fmt::format("start-up: {}", state.error().display()));
        orvanta::commands::Context context{state->get(), orvanta::commands::AppHandle{fs::path(args[1])}, {}};
        // Defaults to 5 calls. A rejected command is only marked in the output here, whereas
        // `measure` ends the process on one.
        int times = args.size() > 4 ? std::atoi(args[4].c_str()) : 5;
        for (int i = 0; i < times; ++i) {
            auto result = call(context, args[2], Json::parse(args[3]));
            fmt::print(stderr, "{} {:.1f} + {:.1f} ms, {} bytes{}\n", args[2], result.handler_ms, result.reply_ms,
                       result.bytes, result.ok ? "" : " (rejected)");
        }
        return 0;
    }
    if (args.size() >= 4 && args[0] == "measure")
        return measure(args[1], args[2], args[3], args.size() > 4 ? std::atoi(args[4].c_str()) : 3);
    fmt::print(stderr, "usage: orvanta_scale generate <data-dir> [rows-per-table] [stores]\n"
                       "       orvanta_scale measure <data-dir> <work-dir> <result.json> [runs]\n"
                       "       orvanta_scale call <data-dir> <command> <args-json> [times]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Any std::exception that escapes, for example from parsing args-json or from a filesystem
    // call, is printed and gives status 1.
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (std::exception const& e) {
        fmt::print(stderr, "scale: {}\n", e.what());
        return 1;
    }
}
