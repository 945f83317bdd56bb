/*
 * Generates a large database for the scale benchmark. The program's own setup creates the schema,
 * then one SQLite transaction writes a seller, four store groups and the stores, and for each
 * store `per_store` rows in each of fifteen tables, plus listing drafts and three sync jobs. Every
 * random value is drawn from one splitmix64 stream seeded from the options, and no clock is read.
 * `Insert` binds a braced list of variant values, in column order, to a statement that is prepared
 * once, often from `insert_sql`. `scale_store_ids` replays the first draws of that stream, and
 * `scale_cost_csv` builds the import CSV from a separate stream.
 */
#include "scale_data.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <variant>

#include <fmt/core.h>

#include "paths.hpp"
#include "setup.hpp"

namespace orvanta::bench {

namespace {

// Prints the message to standard error with this file's own prefix and exits with status 1; it is
// used for every open, prepare, bind or step failure.
[[noreturn]] void die(std::string const& message)
{
    fmt::print(stderr, "scale data: {}\n", message);
    std::exit(1);
}

// splitmix64: small, fast and the same everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    // Each call adds a fixed odd increment to the state and returns a mixed function of the new
    // state. Every helper below consumes whole steps, so the order of the calls fixes every value
    // that follows.
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // The range is inclusive at both ends. For example, between(1, 5) has 5 possible values and
    // gives 1 + next() % 5. between(0, 99) gives one of 100 values.
    int64_t between(int64_t low, int64_t high) { return low + static_cast<int64_t>(next() % uint64_t(high - low + 1)); }
    // The top 53 bits over 2^53 give a fraction in [0, 1), so the result runs from low up to just
    // below high.
    double real(double low, double high) { return low + (high - low) * (double(next() >> 11) / double(1ULL << 53)); }
    // A money-like value with two decimals.
    double money(double low, double high) { return double(between(int64_t(low * 100), int64_t(high * 100))) / 100.0; }
    // between(0, 99) has 100 outcomes and `percent` of them are below the threshold, so chance(85)
    // is true for 85 of every 100 draws.
    bool chance(int percent) { return between(0, 99) < percent; }
    template <typename T, size_t N>
    T const& pick(std::array<T, N> const& items)
    {
        // Consumes one step and indexes by its remainder modulo N. Repeated entries in an array
        // therefore weigh that value more.
        return items[next() % N];
    }

    // Takes two steps and forces the version field to 4 and the top variant bits to binary 10,
    // which is the layout of a version-4 UUID. It is printed as 8-4-4-4-12 lowercase hex groups.
    std::string uuid()
    {
        uint64_t a = next(), b = next();
        a = (a & 0xffffffffffff0fffULL) | 0x4000ULL;
        b = (b & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;
        return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", a >> 32, (a >> 16) & 0xffff, a & 0xffff, b >> 48,
                           b & 0xffffffffffffULL);
    }

private:
    uint64_t m_state;
};

using namespace std::string_view_literals;

// Pool for `words()`. The Chinese entries are whole characters of three UTF-8 bytes each, and
// `words()` counts characters on that basis.
constexpr auto WORDS = std::to_array<std::string_view>({
    "不锈钢", "保温杯", "大容量", "便携",   "户外",   "露营",   "折叠",   "硅胶",   "收纳盒", "厨房",
    "家用",   "多功能", "加厚",   "防漏",   "食品级", "无异味", "轻量化", "耐高温", "儿童",   "办公室",
    "车载",   "礼盒装", "升级款", "经典款", "北欧风", "简约",   "防滑",   "可拆洗", "快充",   "蓝牙",
    "降噪",   "宠物",   "猫咪",   "狗狗",   "瑜伽垫", "健身",   "跑步",   "收纳",   "挂钩",   "浴室",
    "免打孔", "置物架", "LED",    "台灯",   "护眼",   "USB",    "充电",   "数据线", "手机壳", "钢化膜",
});
// Whole sentences, joined without separators by `sentences()` for review and message bodies,
// drafts, reasons, notes and evidence.
constexpr auto SENTENCES = std::to_array<std::string_view>({
    "用了两周盖子开始漏水，密封圈质量一般。",
    "包装很好，物流也快，孩子很喜欢。",
    "颜色和图片有差异，整体还可以接受。",
    "说明书只有英文，安装花了不少时间。",
    "做工精细，手感不错，性价比高。",
    "收到的时候外箱破损，里面的东西还好。",
    "用了一个月就坏了，希望能换新。",
    "尺寸比预期小一些，建议买大一号。",
    "客服回复很及时，问题很快解决了。",
    "味道有点大，放了几天才散掉。",
    "已经回购第三次了，家里人都在用。",
    "充电很快，续航比宣传的略短。",
    "下单一周了物流还没更新，请帮忙查一下。",
    "我想把订单的收货地址改一下，可以吗？",
    "收到的商品少了一个配件，请补发。",
    "请问这个型号和上一代有什么区别？",
    "发票抬头写错了，麻烦重新开一张。",
    "能否提供退货标签？商品不合适。",
});
// Reviewers, plan approvers and case assignees.
constexpr auto NAMES = std::to_array<std::string_view>({
    "王小明",
    "李娜",
    "张伟",
    "Emily Carter",
    "Lukas Meyer",
    "佐藤健",
    "Sophie Martin",
    "陈静",
    "Marco Rossi",
    "Olivia Brown",
    "刘洋",
    "Hannah Schmidt",
});
// Supplier names used both for the generated cost rows and for the import CSV.
constexpr auto SUPPLIERS = std::to_array<std::string_view>({
    "义乌市恒达日用品有限公司",
    "深圳市博远电子科技有限公司",
    "宁波优品家居制造厂",
    "东莞市鑫源塑胶制品有限公司",
    "永康市金盾五金工具厂",
    "广州市瑞丰纺织品有限公司",
});
constexpr auto CATEGORIES = std::to_array<std::string_view>({
    "厨房用品",
    "户外运动",
    "家居收纳",
    "宠物用品",
    "个护健康",
    "电子配件",
    "办公文具",
    "母婴用品",
    "汽车用品",
});
// First part of `english_term`. With the second and third parts this gives 20 × 20 × 15 = 6000
// combinations before a round number is appended.
constexpr auto EN_WORDS_A = std::to_array<std::string_view>({
    "insulated", "stainless", "portable",   "foldable",  "silicone", "kids",         "large",
    "mini",      "wireless",  "waterproof", "leakproof", "reusable", "heavy duty",   "lightweight",
    "ergonomic", "magnetic",  "vintage",    "premium",   "cheap",    "eco friendly",
});
constexpr auto EN_WORDS_B = std::to_array<std::string_view>({
    "water bottle", "lunch box",    "camping stove", "storage bin",   "yoga mat",       "dog bowl",   "desk lamp",
    "phone case",   "shower caddy", "coffee mug",    "cutting board", "travel pillow",  "bike light", "cable organizer",
    "ice tray",     "spice rack",   "plant pot",     "shoe rack",     "laundry basket", "tool set",
});
constexpr auto EN_WORDS_C = std::to_array<std::string_view>({
    "",
    " for women",
    " for men",
    " for kids",
    " 32 oz",
    " set of 2",
    " with lid",
    " bpa free",
    " for travel",
    " for office",
    " gift",
    " black",
    " 2026",
    " bulk",
    " outdoor",
});
constexpr auto RETURN_REASONS = std::to_array<std::string_view>({
    "商品损坏",
    "与描述不符",
    "不想要了",
    "尺寸不合适",
    "质量问题",
    "发错货",
    "缺少配件",
    "到货太晚",
});
constexpr auto CLAIM_TYPES = std::to_array<std::string_view>({
    "lost_inbound",
    "damaged_warehouse",
    "lost_warehouse",
    "customer_return_not_received",
    "fee_overcharge",
});
constexpr auto CLAIM_STATUSES =
    std::to_array<std::string_view>({"discovered", "filed", "approved", "reimbursed", "rejected"});
// Indexed in parallel with ALERT_TITLES by the same type index, so the two arrays must keep the
// same length and order.
constexpr auto ALERT_TYPES =
    std::to_array<std::string_view>({"hijack", "suppressed", "price_change", "review_drop", "buybox_lost"});
constexpr auto ALERT_TITLES = std::to_array<std::string_view>({
    "检测到跟卖",
    "Listing 被压制",
    "价格异常变动",
    "评分明显下降",
    "Buy Box 丢失",
});
constexpr auto SEVERITIES = std::to_array<std::string_view>({"high", "medium", "low", "warning"});
// "open" appears twice, so `pick` returns it for half the draws. REVIEW_STATUSES and HEALTH weigh
// their repeated entries the same way; "good" comes out of 3 of every 5 HEALTH draws.
constexpr auto ALERT_STATUSES = std::to_array<std::string_view>({"open", "open", "acknowledged", "resolved"});
constexpr auto CASE_STAGES =
    std::to_array<std::string_view>({"open", "evidence", "appeal_draft", "submitted", "resolved", "closed"});
constexpr auto PLAN_TYPES =
    std::to_array<std::string_view>({"bid_down", "bid_up", "negative_keyword", "budget_change", "pause_keyword"});
constexpr auto PLAN_STATUSES =
    std::to_array<std::string_view>({"draft", "approved", "rejected", "applied", "rolled_back"});
constexpr auto REVIEW_STATUSES = std::to_array<std::string_view>({"new", "new", "handled", "ignored"});
constexpr auto MESSAGE_STATUSES = std::to_array<std::string_view>({"pending", "drafted", "sent"});
constexpr auto CANDIDATE_STATUSES = std::to_array<std::string_view>({"candidate", "shortlist", "selected", "rejected"});
constexpr auto HEALTH = std::to_array<std::string_view>({"good", "good", "good", "warning", "suppressed"});
// Thirty codes. The tax rows cycle through them by row index, and the currency is chosen from the
// code: GBP, USD and JPY for three of them and EUR for the rest.
constexpr auto TAX_COUNTRIES = std::to_array<std::string_view>({
    "DE", "FR", "IT", "ES", "NL", "PL", "SE", "BE", "AT", "CZ", "IE", "DK", "PT", "FI", "GR",
    "HU", "RO", "SK", "BG", "HR", "SI", "LT", "LV", "EE", "LU", "CY", "MT", "UK", "US", "JP",
});
constexpr auto TAX_TYPES = std::to_array<std::string_view>({"VAT", "OSS", "IOSS"});

struct Marketplace {
    std::string_view id;
    std::string_view country;
    std::string_view name;
    std::string_view currency;
};
// Store s uses entry s % 9. With more than nine stores, marketplaces repeat, and a counter in the
// display name tells those stores apart.
constexpr auto MARKETPLACES = std::to_array<Marketplace>({
    {"ATVPDKIKX0DER", "US", "美国", "USD"},
    {"A2EUQ1WTGCTBG2", "CA", "加拿大", "CAD"},
    {"A1AM78C64UM0Y8", "MX", "墨西哥", "MXN"},
    {"A1F83G8C2ARO7P", "UK", "英国", "GBP"},
    {"A1PA6795UKMFR9", "DE", "德国", "EUR"},
    {"A13V1IB3VIYZZH", "FR", "法国", "EUR"},
    {"APJ6JRA9NG5V4", "IT", "意大利", "EUR"},
    {"A1RKKUPIHCS9HS", "ES", "西班牙", "EUR"},
    {"A1VC38T7YXB528", "JP", "日本", "JPY"},
});
constexpr auto BRANDS =
    std::to_array<std::string_view>({"Brindaro 家居", "Velmont 户外", "Kestrel 厨房", "Orla 宠物", "Tamsin 数码"});

// Chinese text of about `chars` characters drawn from the word pool.
std::string words(Random& random, int64_t chars)
{
    // Each word counts as bytes / 3 plus bytes % 3 characters: a 9-byte Chinese word counts 3, and
    // the Latin entries "LED" and "USB" count 1 each. The text can overshoot `chars` by up to one
    // word, and `chars` of zero or less gives empty text.
    std::string text;
    int64_t count = 0;
    while (count < chars) {
        auto word = random.pick(WORDS);
        text += word;
        count += int64_t(word.size() / 3 + (word.size() % 3));
    }
    return text;
}

std::string sentences(Random& random, int64_t count)
{
    std::string text;
    for (int64_t i = 0; i < count; ++i) text += random.pick(SENTENCES);
    return text;
}

// Reads the index as mixed-radix digits: index % 20 picks the first part, (index / 20) % 20 the
// second, (index / 400) % 15 the third, and index / 6000 a round suffix. Distinct indices
// therefore give distinct terms. For example, 425 gives "kids lunch box for women", and 6425 gives
// the same words followed by " 1".
std::string english_term(int64_t index)
{
    auto a = EN_WORDS_A[size_t(index) % EN_WORDS_A.size()];
    auto b = EN_WORDS_B[size_t(index / int64_t(EN_WORDS_A.size())) % EN_WORDS_B.size()];
    auto c = EN_WORDS_C[size_t(index / int64_t(EN_WORDS_A.size() * EN_WORDS_B.size())) % EN_WORDS_C.size()];
    auto round = index / int64_t(EN_WORDS_A.size() * EN_WORDS_B.size() * EN_WORDS_C.size());
    return round == 0 ? fmt::format("{} {}{}", a, b, c) : fmt::format("{} {}{} {}", a, b, c, round);
}

// "YYYY-MM-DD" of the day `offset` days after 2024-01-01.
std::string day(int64_t offset)
{
    using namespace std::chrono;
    // The chrono calendar types handle month lengths and leap days, and a negative offset counts
    // back from the base day.
    year_month_day date{sys_days{year{2024} / January / 1} + days{offset}};
    return fmt::format("{:04}-{:02}-{:02}", int(date.year()), unsigned(date.month()), unsigned(date.day()));
}

std::string moment(int64_t day_offset, int64_t second_of_day)
{
    // Splits the second of the day into hours, minutes and seconds. For example, 36000 gives
    // 10:00:00 and 40000 gives 11:06:40.
    return fmt::format("{} {:02}:{:02}:{:02}", day(day_offset), second_of_day / 3600 % 24, second_of_day / 60 % 60,
                       second_of_day % 60);
}

// Months are counted from January of the base year. Offset 13 gives the second month of the
// following year, and offset 48 gives the first month four years on.
std::string month(int64_t offset) { return fmt::format("{:04}-{:02}", 2021 + offset / 12, offset % 12 + 1); }

using Value = std::variant<std::nullptr_t, int64_t, double, std::string>;

class Database {
public:
    explicit Database(std::filesystem::path const& path)
    {
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK)
            die(fmt::format("open {}: {}", path.string(), sqlite3_errmsg(m_db)));
        exec("PRAGMA foreign_keys = ON");
        exec("PRAGMA busy_timeout = 5000");
    }
    ~Database() { sqlite3_close(m_db); }

    void exec(std::string const& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown";
            sqlite3_free(error);
            // The SQL in the error message is cut to its first 80 characters, because some
            // statements are long.
            die(fmt::format("{}: {}", sql.substr(0, 80), message));
        }
    }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

class Insert {
public:
    // The SQL text is kept only for error messages, and a failure to prepare ends the process. The
    // Database reference must outlive the Insert; in `generate_scale_data` the Database is
    // declared before every Insert, so it is destroyed after them.
    Insert(Database& db, std::string sql) : m_db(db), m_sql(std::move(sql))
    {
        if (sqlite3_prepare_v2(db.handle(), m_sql.c_str(), -1, &m_statement, nullptr) != SQLITE_OK)
            die(fmt::format("prepare {}: {}", m_sql, sqlite3_errmsg(db.handle())));
    }
    ~Insert() { sqlite3_finalize(m_statement); }

    // Binds the values to ?1, ?2, … in list order, steps once and resets. The visitor chooses the
    // bind call from the type the variant holds. Text is bound with SQLITE_TRANSIENT, so SQLite
    // copies it and the temporaries in the braced list need not outlive the call.
    void operator()(std::initializer_list<Value> values)
    {
        int index = 1;
        for (auto const& value : values) {
            int rc = std::visit(
                [&](auto const& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::nullptr_t>) return sqlite3_bind_null(m_statement, index);
                    else if constexpr (std::is_same_v<T, int64_t>) return sqlite3_bind_int64(m_statement, index, v);
                    else if constexpr (std::is_same_v<T, double>) return sqlite3_bind_double(m_statement, index, v);
                    else return sqlite3_bind_text(m_statement, index, v.data(), int(v.size()), SQLITE_TRANSIENT);
                },
                value);
            if (rc != SQLITE_OK) die(fmt::format("bind {} of {}", index, m_sql));
            ++index;
        }
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            die(fmt::format("{}: {}", m_sql.substr(0, 60), sqlite3_errmsg(m_db.handle())));
        sqlite3_reset(m_statement);
        // Only rows that stepped to SQLITE_DONE are counted, since any failure has already ended
        // the process.
        ++m_rows;
    }
    int64_t rows() const { return m_rows; }

private:
    Database& m_db;
    std::string m_sql;
    sqlite3_stmt* m_statement = nullptr;
    int64_t m_rows = 0;
};

// "INSERT INTO table (columns) VALUES (?1, ?2, ...)", one placeholder a column.
std::string insert_sql(std::string_view table, std::string_view columns)
{
    // Counts one placeholder per comma plus one, so column names must not contain commas. For
    // example, "id, name, x" gives "VALUES (?1, ?2, ?3)".
    auto const count = std::ranges::count(columns, ',') + 1;
    std::string values;
    for (int64_t i = 1; i <= count; ++i) values += fmt::format("{}?{}", i > 1 ? ", " : "", i);
    return fmt::format("INSERT INTO {} ({}) VALUES ({})", table, columns, values);
}

// Gives NULL when `present` is false. The text argument is evaluated before the call in either
// case, so any random draws it makes are consumed whether or not the column is filled.
Value opt(bool present, std::string text) { return present ? Value(std::move(text)) : Value(nullptr); }

struct StoreInfo {
    std::string id;
    Marketplace marketplace;
};

// A store index starting at 0 becomes a one-based, two-digit tag; index 0 gives "S01".
std::string store_tag(int64_t store_index) { return fmt::format("S{:02}", store_index + 1); }

// For example, a US store at index 0 with row 42 gives "US-S01-00042". The row number makes each
// SKU unique within its store.
std::string sku_of(StoreInfo const& store, int64_t store_index, int64_t i)
{
    return fmt::format("{}-{}-{:05}", store.marketplace.country, store_tag(store_index), i);
}

// The store index plus 10 is printed as two digits, followed by six hex digits of (i × 7919) mod
// 0xFFFFFF. For example, store 0 and row 1 give "B010001EEF".
std::string asin_of(int64_t store_index, int64_t i)
{
    return fmt::format("B0{:02}{:06X}", store_index + 10, i * 7919 % 0xFFFFFF);
}

}  // namespace

// Uses a fresh stream from the same seed and draws one UUID per store. These are the first draws
// the generator makes as well, so the ids match the stores it writes.
std::vector<std::string> scale_store_ids(ScaleOptions const& options)
{
    Random random(options.seed);
    std::vector<std::string> ids;
    for (int64_t s = 0; s < options.stores; ++s) ids.push_back(random.uuid());
    return ids;
}

// The seed is XORed with a constant, so this stream differs from the generator's stream for the
// same seed. The SKUs run IMP-000000 upward, so they never match a generated SKU, which starts
// with a country code. Every line, including the last, ends with a newline, and the money fields
// have two decimals.
std::string scale_cost_csv(int64_t lines, uint64_t seed)
{
    Random random(seed ^ 0x5ca1e);
    std::string csv = "sku,purchase_cost,head_freight,handling_fee,supplier,currency,effective_from\n";
    for (int64_t i = 0; i < lines; ++i)
        csv += fmt::format("IMP-{:06},{:.2f},{:.2f},{:.2f},{},USD,{}\n", i, random.money(1, 80), random.money(0.2, 6),
                           random.money(0.1, 2), random.pick(SUPPLIERS), day(730 + random.between(0, 180)));
    return csv;
}

ScaleData generate_scale_data(std::filesystem::path const& data_dir, ScaleOptions const& options)
{
    {
        // The program's own start-up creates the directory, the schema and the vault.
        auto state = setup_core(data_dir);
        if (!state) die(fmt::format("start-up: {}", state.error().display()));
    }
    Database db(data_dir / DB_FILE_NAME);
    // One transaction of a few hundred MB: keep it in memory rather than
    // spilling pages to the log over and over.
    db.exec("PRAGMA cache_size = -1048576");
    // Everything up to COMMIT is one transaction. Any failure ends the process before the commit,
    // so none of the generated rows are kept.
    db.exec("BEGIN");
    Random random(options.seed);
    ScaleData result;
    result.store_ids = scale_store_ids(options);
    // The ids come first from the same stream; skip them.
    for (int64_t s = 0; s < options.stores; ++s) random.uuid();

    // Integer division drops the remainder. For example, 100000 rows over 7 stores gives 14285 per
    // store, or 99995 rows per table.
    int64_t const per_store = options.rows_per_table / options.stores;
    // A single seller owns every store.
    std::string const seller_id = random.uuid();
    // A temporary Insert used for one row. Placeholder ?5 appears twice, so created_at equals
    // updated_at.
    Insert(db, "INSERT INTO seller_account (id, name, region, selling_partner_id, status, created_at, updated_at) "
               "VALUES (?1, ?2, ?3, ?4, 'active', ?5, ?5)")({seller_id, std::string("华东跨境贸易有限公司"),
                                                             std::string("NA"), std::string("A3BENCHSELLER"),
                                                             moment(0, 36000)});
    std::vector<std::string> group_ids;
    {
        Insert group(
            db,
            "INSERT INTO store_group (id, name, color, sort_order, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5)");
        // GROUPS and COLORS run in parallel. The store loop below uses the group_ids positions
        // directly: 0 for North America, 1 for Europe, 2 for Japan and 3 for the remaining group.
        constexpr auto GROUPS = std::to_array<std::string_view>({"北美事业部", "欧洲事业部", "日本事业部", "新品孵化"});
        constexpr auto COLORS = std::to_array<std::string_view>({"#1677ff", "#52c41a", "#fa8c16", "#eb2f96"});
        for (size_t g = 0; g < GROUPS.size(); ++g) {
            group_ids.push_back(random.uuid());
            group({group_ids.back(), std::string(GROUPS[g]), std::string(COLORS[g]), int64_t(g),
                   moment(0, 36000 + int64_t(g))});
        }
    }
    std::vector<StoreInfo> stores;
    {
        Insert store(db, "INSERT INTO store (id, seller_id, marketplace_id, group_id, display_name, currency, status, "
                         "sort_order, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)");
        for (int64_t s = 0; s < options.stores; ++s) {
            auto const& market = MARKETPLACES[size_t(s) % MARKETPLACES.size()];
            stores.push_back({result.store_ids[size_t(s)], market});
            // A JP store goes to group 2; a store on the first marketplace, CA or MX goes to group
            // 0; every other store goes to group 1. Every seventh store (s % 7 == 6) is then moved
            // to group 3, so store 6, on the IT marketplace, lands in group 3 instead of group 1.
            auto group = market.country == "JP" ? group_ids[2]
                         : (market.id == "ATVPDKIKX0DER" || market.country == "CA" || market.country == "MX")
                             ? group_ids[0]
                             : group_ids[1];
            // The display name combines brand s % 5, the marketplace name and s / 9 + 1. For
            // example, store 10 uses marketplace 1, brand 0 and counter 2. Every ninth store (s %
            // 9 == 8) is paused, and sort_order is the store index.
            store({stores.back().id, seller_id, std::string(market.id), s % 7 == 6 ? Value(group_ids[3]) : Value(group),
                   fmt::format("{} · {} {}", BRANDS[size_t(s) % BRANDS.size()], market.name,
                               s / int64_t(MARKETPLACES.size()) + 1),
                   std::string(market.currency), std::string(s % 9 == 8 ? "paused" : "active"), s, moment(s, 40000)});
        }
    }

    // Each table gets one prepared statement, reused for every row of every store.
    Insert product(db, insert_sql("product",
                                  "id, store_id, asin, sku, title, price, currency, inventory, units_sold, "
                                  "bsr, rating, return_rate, acos, unit_profit, buy_box, listing_health, updated_at"));
    Insert cost(db,
                insert_sql("product_cost", "id, store_id, sku, purchase_cost, head_freight, handling_fee, supplier, "
                                           "currency, effective_from, source, created_at, updated_at"));
    Insert inventory(db,
                     insert_sql("inventory_item", "id, store_id, sku, asin, available, inbound, reserved, daily_sales, "
                                                  "lead_time_days, safety_stock_days, updated_at"));
    Insert keyword(db, insert_sql("keyword_research", "id, store_id, keyword, marketplace, search_volume, competition, "
                                                      "relevance, cpc, source, created_at"));
    Insert candidate(
        db, insert_sql("product_candidate",
                       "id, store_id, title, asin, category, marketplace, price, "
                       "est_monthly_sales, competition_count, review_avg, review_count, est_margin, source, status, "
                       "note, created_at, updated_at"));
    Insert review(db, insert_sql("review_alert", "id, store_id, asin, sku, rating, title, body, reviewer, review_date, "
                                                 "status, created_at"));
    Insert message(db,
                   insert_sql("buyer_message", "id, store_id, order_id, buyer, subject, body, ai_draft, reply, status, "
                                               "received_at, sent_at, created_at, updated_at"));
    Insert term(db, insert_sql("ad_search_term",
                               "id, store_id, campaign, ad_group, search_term, impressions, clicks, spend, "
                               "sales, orders, acos, report_date"));
    Insert plan(db,
                insert_sql("ad_change_plan", "id, store_id, plan_type, target, current_value, proposed_value, reason, "
                                             "simulated_impact, status, approver, created_at, applied_at"));
    Insert tax(db, insert_sql("tax_record", "id, store_id, country_code, tax_type, tax_rate, gross_sales, currency, "
                                            "facilitated, period, due_date, created_at"));
    Insert returned(db,
                    insert_sql("return_record", "id, store_id, sku, asin, reason, quantity, refund_amount, sellable, "
                                                "unsellable, units_sold, report_date"));
    Insert claim(db, insert_sql("reimbursement_claim",
                                "id, store_id, claim_type, sku, asin, quantity, unit_cost, "
                                "claim_amount, event_date, evidence, status, case_number, created_at, updated_at"));
    Insert alert(db, insert_sql("monitor_alert", "id, store_id, alert_type, severity, asin, title, detail, status, "
                                                 "detected_at"));
    Insert alert_case(db, insert_sql("alert_case", "id, alert_id, store_id, stage, assignee, due_date, evidence, "
                                                   "appeal_draft, resolution, created_at, updated_at"));
    Insert settlement(
        db, insert_sql("settlement",
                       "id, store_id, settlement_id, natural_key, posted_date, transaction_type, "
                       "amount_type, amount_description, amount, currency, order_id, sku, quantity, created_at"));
    Insert draft(
        db, insert_sql("listing_draft",
                       "id, store_id, product_name, target_locale, competitor_asins, "
                       "selling_points, target_keywords, gen_title, gen_bullets, gen_search_terms, gen_description, "
                       "compliance_json, status, model_used, created_at, updated_at"));
    // Placeholder ?6, the last run time, is also used for created_at and updated_at.
    Insert job(db,
               "INSERT INTO sync_job (id, store_id, job_type, status, attempts, last_run_at, window_start, window_end, "
               "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?6, ?6)");

    for (int64_t s = 0; s < options.stores; ++s) {
        auto const& store = stores[size_t(s)];
        std::string const store_id = store.id;
        std::string const currency(store.marketplace.currency);
        std::string const country(store.marketplace.country);
        for (int64_t i = 0; i < per_store; ++i) {
            // The SKU and ASIN are shared by this row's product, cost, inventory, review, return,
            // claim, alert and settlement rows, so joins between those tables match.
            auto sku = sku_of(store, s, i);
            auto asin = asin_of(s, i);
            // One day offset (0–900) and one second of the day are drawn per row and reused by
            // most of the row's timestamps.
            int64_t when = random.between(0, 900);
            int64_t second = random.between(0, 86399);
            double price = random.money(5, 120);
            int64_t sold = random.between(0, 5000);
            // The rating is 1.0–5.0 in tenths. acos is NULL for about 15% of rows, and buy_box is
            // stored as 0 or 1, with 1 for about 70%.
            product({random.uuid(), store_id, asin, sku, words(random, random.between(12, 32)), price, currency,
                     random.between(0, 3000), sold, random.between(1, 200000), double(random.between(10, 50)) / 10.0,
                     random.real(0, 0.2), random.chance(85) ? Value(random.real(0.05, 0.9)) : Value(nullptr),
                     random.money(-5, 30), int64_t(random.chance(70)), std::string(random.pick(HEALTH)),
                     moment(when, second)});
            // effective_from is day 365 + i % 180. Because SKUs are unique per store, each
            // (store_id, sku, effective_from) appears only once.
            cost({random.uuid(), store_id, sku, random.money(1, 60), random.money(0.2, 5), random.money(0.1, 2),
                  random.chance(80) ? Value(std::string(random.pick(SUPPLIERS))) : Value(nullptr), currency,
                  day(365 + i % 180), std::string("manual_csv"), moment(when, second), moment(when, second)});
            inventory({random.uuid(), store_id, sku, asin, random.between(0, 2000), random.between(0, 800),
                       random.between(0, 100), random.real(0, 60), random.between(15, 60), random.between(7, 30),
                       moment(when, second)});
            // Keyword i is english_term(i), so keywords never repeat within a store.
            keyword({random.uuid(), store_id, english_term(i), country, random.between(100, 200000), random.real(0, 1),
                     random.real(0, 1), random.chance(90) ? Value(random.money(0.2, 4)) : Value(nullptr),
                     std::string(random.chance(50) ? "manual" : "import"), moment(when, second)});
            candidate({random.uuid(), store_id, words(random, random.between(12, 36)),
                       random.chance(70) ? Value(fmt::format("B0{:08X}", random.next() & 0xFFFFFFFF)) : Value(nullptr),
                       std::string(random.pick(CATEGORIES)), country, random.money(8, 90), random.between(0, 8000),
                       random.between(1, 400), double(random.between(25, 50)) / 10.0, random.between(0, 20000),
                       random.real(0.05, 0.45), std::string("manual"), std::string(random.pick(CANDIDATE_STATUSES)),
                       random.chance(40) ? Value(sentences(random, 1)) : Value(nullptr), moment(when, second),
                       moment(when + 3, second)});
            int64_t rating = random.between(1, 5);
            review({random.uuid(), store_id, asin, sku, rating, words(random, random.between(4, 12)),
                    sentences(random, random.between(1, 3)), std::string(random.pick(NAMES)), day(when),
                    std::string(random.pick(REVIEW_STATUSES)), moment(when, second)});
            auto status = std::string(random.pick(MESSAGE_STATUSES));
            // The status decides which columns are filled: ai_draft unless the message is pending,
            // and reply and sent_at only when it is sent. updated_at is a day after creation
            // unless the message is pending.
            message({random.uuid(), store_id,
                     fmt::format("{:03}-{:07}-{:07}", random.between(111, 114), random.between(0, 9999999),
                                 random.between(0, 9999999)),
                     fmt::format("buyer{}@marketplace.example.com", random.between(1000, 99999)),
                     words(random, random.between(4, 10)), sentences(random, random.between(1, 3)),
                     opt(status != "pending", sentences(random, 1)), opt(status == "sent", sentences(random, 1)),
                     status, day(when), opt(status == "sent", day(when + 1)), moment(when, second),
                     moment(when + (status == "pending" ? 0 : 1), second)});
            int64_t impressions = random.between(50, 60000);
            // Clicks are capped at impressions / 20 + 1; for example, 60000 impressions allow up
            // to 3001 clicks.
            int64_t clicks = random.between(0, impressions / 20 + 1);
            double spend = double(clicks) * random.money(0.2, 2.5);
            double sales = random.chance(70) ? random.money(0, 2000) : 0.0;
            // Each store has 40 campaigns and 250 ad groups. english_term(i / 5) repeats each
            // search term over five consecutive rows, and the report month cycles over five months
            // starting at offset 48. acos is NULL whenever sales is 0, which includes zero draws
            // from the 70% branch.
            term({random.uuid(), store_id, fmt::format("SP-{}-{:02}", store_tag(s), i % 40),
                  fmt::format("广告组 {:03}", i % 250), english_term(i / 5), impressions, clicks, spend, sales,
                  random.between(0, 40), sales > 0 ? Value(spend / sales) : Value(nullptr), month(48 + i % 5)});
            auto plan_status = std::string(random.pick(PLAN_STATUSES));
            // The approver is present unless the plan is a draft, and applied_at is set only for
            // applied or rolled_back plans.
            plan({random.uuid(), store_id, std::string(random.pick(PLAN_TYPES)), english_term(i),
                  fmt::format("{:.2f}", random.money(0.3, 3)), fmt::format("{:.2f}", random.money(0.3, 3)),
                  sentences(random, 1),
                  fmt::format(R"({{"acos_delta":{:.3f},"spend_delta":{:.2f}}})", random.real(-0.2, 0.2),
                              random.money(-50, 50)),
                  plan_status, opt(plan_status != "draft", std::string(random.pick(NAMES))), moment(when, second),
                  opt(plan_status == "applied" || plan_status == "rolled_back", moment(when + 1, second))});
            // Mixed radix again: the country is i % 30, the type is (i / 30) % 3 and the month is
            // i / 90. For example, i = 95 gives country index 5, VAT and month 1, due on day 1 ×
            // 30 + 40 = 70.
            auto tax_country = TAX_COUNTRIES[size_t(i) % TAX_COUNTRIES.size()];
            auto tax_type = TAX_TYPES[size_t(i / int64_t(TAX_COUNTRIES.size())) % TAX_TYPES.size()];
            int64_t tax_month = i / int64_t(TAX_COUNTRIES.size() * TAX_TYPES.size());
            tax({random.uuid(), store_id, std::string(tax_country), std::string(tax_type),
                 double(random.between(5, 27)) / 100.0, random.money(100, 90000),
                 std::string(tax_country == "UK"   ? "GBP"
                             : tax_country == "US" ? "USD"
                             : tax_country == "JP" ? "JPY"
                                                   : "EUR"),
                 int64_t(random.chance(40)), month(tax_month), day(tax_month * 30 + 40), moment(when, second)});
            // The sellable count is never more than the quantity, and unsellable takes the rest.
            // units_sold is at least the quantity.
            int64_t quantity = random.between(1, 30);
            int64_t sellable = random.between(0, quantity);
            returned({random.uuid(), store_id, sku, asin, std::string(random.pick(RETURN_REASONS)), quantity,
                      random.money(0, 600), sellable, quantity - sellable, random.between(quantity, 4000), day(when)});
            int64_t claim_quantity = random.between(1, 20);
            double unit_cost = random.money(1, 60);
            auto claim_status = std::string(random.pick(CLAIM_STATUSES));
            // The claim amount is quantity × unit cost. A 10-digit, zero-padded case number is set
            // only once a claim is past "discovered".
            claim({random.uuid(), store_id, std::string(random.pick(CLAIM_TYPES)), sku, asin, claim_quantity, unit_cost,
                   double(claim_quantity) * unit_cost, opt(random.chance(90), day(when)),
                   opt(random.chance(60), sentences(random, 1)), claim_status,
                   opt(claim_status != "discovered", fmt::format("{:010}", random.between(0, 9999999999))),
                   moment(when, second), moment(when + 2, second)});
            auto alert_id = random.uuid();
            // One index selects both the alert type and its matching title.
            size_t type = random.next() % ALERT_TYPES.size();
            alert({alert_id, store_id, std::string(ALERT_TYPES[type]), std::string(random.pick(SEVERITIES)), asin,
                   std::string(ALERT_TITLES[type]), sentences(random, 1), std::string(random.pick(ALERT_STATUSES)),
                   moment(when, (second + i) % 86400)});
            auto stage = std::string(random.pick(CASE_STAGES));
            // alert_id refers to the alert inserted just above, so the foreign key holds with
            // foreign_keys on. The stage decides which of the evidence, appeal and resolution
            // texts are filled.
            alert_case(
                {random.uuid(), alert_id, store_id, stage, opt(random.chance(70), std::string(random.pick(NAMES))),
                 opt(random.chance(60), day(when + 14)), opt(stage != "open", sentences(random, 1)),
                 opt(stage == "appeal_draft" || stage == "submitted" || stage == "resolved", sentences(random, 1)),
                 opt(stage == "resolved" || stage == "closed", sentences(random, 1)), moment(when, second),
                 moment(when + random.between(0, 20), second)});
            // The last part of the order id is the row number, so order ids are unique within a
            // store, and the natural key adds the store tag to be unique across stores.
            // settlement_id groups 1000 rows: for example, store 2 and row 2500 give 10000202.
            auto order_id = fmt::format("{:03}-{:07}-{:07}", random.between(111, 114), random.between(0, 9999999), i);
            settlement({random.uuid(), store_id, fmt::format("{}", 10000000 + s * 100 + i / 1000),
                        fmt::format("{}|{}|{}", store_tag(s), order_id, i), day(when),
                        std::string(random.chance(90) ? "Order" : "Refund"), std::string("ItemPrice"),
                        std::string("Principal"), random.money(-50, 400), currency, order_id, sku, random.between(1, 5),
                        moment(when, second)});
        }
        // Listing drafts come from their own count and do not depend on per_store.
        for (int64_t i = 0; i < options.listing_drafts_per_store; ++i) {
            int64_t when = random.between(0, 900);
            draft({random.uuid(), store_id, words(random, random.between(8, 20)), std::string("en-US"),
                   fmt::format(R"(["{}","{}"])", asin_of(s, i), asin_of(s, i + 1)), sentences(random, 3),
                   english_term(i), english_term(i + 7), sentences(random, 5), english_term(i + 11),
                   sentences(random, 8), std::string(R"({"passed":true,"issues":[]})"),
                   std::string(random.chance(50) ? "draft" : "confirmed"), std::string("bench-model"),
                   moment(when, 3600), moment(when + 1, 3600)});
        }
        constexpr auto JOB_TYPES = std::to_array<std::string_view>({"finances", "orders", "ads"});
        for (auto job_type : JOB_TYPES) {
            // Each store gets three successful jobs, last run at 02:00:00 on day 880 + s % 10,
            // each covering the window from the day before to that day.
            int64_t when = 880 + s % 10;
            job({random.uuid(), store_id, std::string(job_type), std::string("success"), int64_t(1), moment(when, 7200),
                 day(when - 1), day(when)});
        }
    }
    // The welcome dialog and its tour would cover the pages.
    Insert(db, "INSERT OR REPLACE INTO app_config (key, value) VALUES ('onboarding_seen', '1')")({});
    // Commits the whole generated set at once.
    db.exec("COMMIT");
    // Counts only the sixteen bulk tables; the seller, groups, stores, sync jobs and config row
    // are not included.
    result.rows_written = product.rows() + cost.rows() + inventory.rows() + keyword.rows() + candidate.rows() +
                          review.rows() + message.rows() + term.rows() + plan.rows() + tax.rows() + returned.rows() +
                          claim.rows() + alert.rows() + alert_case.rows() + settlement.rows() + draft.rows();
    // A TRUNCATE checkpoint moves logged pages into the main database file and truncates the
    // write-ahead log to zero bytes.
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    return result;
}

}  // namespace orvanta::bench
