#include "services/research.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "services/store_filter.hpp"
#include "services/workflow.hpp"

namespace orvanta {

namespace {

constexpr std::string_view SELECT_KEYWORDS =
    "SELECT id, store_id, keyword, marketplace, search_volume, competition, relevance, cpc, source, created_at "
    "FROM keyword_research";

constexpr std::string_view SELECT_CANDIDATES =
    "SELECT id, store_id, title, asin, category, marketplace, price, est_monthly_sales, competition_count, "
    "review_avg, review_count, est_margin, source, status, note, created_at, updated_at FROM product_candidate";

constexpr auto CANDIDATE_STATUSES = std::to_array<std::string_view>(
    {candidate_status::CANDIDATE, candidate_status::SHORTLIST, candidate_status::SELECTED, candidate_status::REJECTED});

double unit_range(double value) { return std::clamp(value, 0.0, 1.0); }

double at_least_zero(int64_t value) { return value > 0 ? static_cast<double>(value) : 0.0; }

// `raw` is the score times 100: rounded half away from zero, it gives two decimals.
double two_decimals(double raw) { return std::round(raw) / 100.0; }

// Highest score first, rows of equal score in the order they were read. The
// positions are sorted rather than the records, which then move once each.
template <typename Scored, typename Row, typename Score>
std::vector<Scored> rank(std::vector<Row> rows, Score score)
{
    std::vector<std::pair<double, size_t>> order;
    order.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) order.emplace_back(score(rows[i]), i);
    std::sort(order.begin(), order.end(), [](auto const& a, auto const& b) {
        return a.first > b.first || (!(b.first > a.first) && a.second < b.second);
    });
    std::vector<Scored> scored;
    scored.reserve(rows.size());
    for (auto const& [value, i] : order) scored.push_back(Scored{std::move(rows[i]), value});
    return scored;
}

}  // namespace

store_filter::ListQuery const KEYWORD_LIST{SELECT_KEYWORDS, "search_volume DESC"};
store_filter::ListQuery const CANDIDATE_LIST{SELECT_CANDIDATES, "updated_at DESC"};

Result<std::string> upsert_keyword_research(db::Connection& connection, std::string_view id, KeywordInput const& input)
{
    return db::query_one<std::string>(
        connection,
        "INSERT INTO keyword_research (id, store_id, keyword, marketplace, search_volume, competition, relevance, "
        "cpc, source) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
        "ON CONFLICT(store_id, keyword, marketplace) DO UPDATE SET search_volume = excluded.search_volume, "
        "competition = excluded.competition, relevance = excluded.relevance, cpc = excluded.cpc, "
        "source = excluded.source RETURNING id",
        {id, input.store_id, input.keyword, input.marketplace, input.search_volume, input.competition, input.relevance,
         db::opt(input.cpc), input.source.value_or(std::string(DEFAULT_RESEARCH_SOURCE))},
        db::read_text0);
}

db::Rows<KeywordRecord> query_keywords(db::Connection& connection, std::optional<std::string> store_id)
{
    return store_filter::rows<KeywordRecord>(connection, KEYWORD_LIST, {std::move(store_id), std::nullopt},
                                             read_keyword_row);
}

Result<std::string> upsert_product_candidate(db::Connection& connection, std::string_view id,
                                             ProductCandidateInput const& input)
{
    return db::query_one<std::string>(
        connection,
        "INSERT INTO product_candidate (id, store_id, title, asin, category, marketplace, price, est_monthly_sales, "
        "competition_count, review_avg, review_count, est_margin, source, note, updated_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, datetime('now','localtime')) "
        "ON CONFLICT(id) DO UPDATE SET title = excluded.title, asin = excluded.asin, category = excluded.category, "
        "marketplace = excluded.marketplace, price = excluded.price, est_monthly_sales = excluded.est_monthly_sales, "
        "competition_count = excluded.competition_count, review_avg = excluded.review_avg, "
        "review_count = excluded.review_count, est_margin = excluded.est_margin, source = excluded.source, "
        "note = excluded.note, updated_at = excluded.updated_at RETURNING id",
        {id, input.store_id, input.title, db::opt(input.asin), db::opt(input.category), input.marketplace, input.price,
         input.est_monthly_sales, input.competition_count, input.review_avg, input.review_count, input.est_margin,
         input.source.value_or(std::string(DEFAULT_RESEARCH_SOURCE)), db::opt(input.note)},
        db::read_text0);
}

db::Rows<ProductCandidate> query_product_candidates(db::Connection& connection, std::optional<std::string> store_id)
{
    return store_filter::rows<ProductCandidate>(connection, CANDIDATE_LIST, {std::move(store_id), std::nullopt},
                                                read_product_candidate_row);
}

bool is_candidate_status(std::string_view status)
{
    return std::find(CANDIDATE_STATUSES.begin(), CANDIDATE_STATUSES.end(), status) != CANDIDATE_STATUSES.end();
}

Result<void> set_product_candidate_status(db::Connection& connection, std::string_view id, std::string_view status)
{
    auto changed = TRY(db::execute(
        connection, "UPDATE product_candidate SET status=?1, updated_at=datetime('now','localtime') WHERE id=?2",
        {status, id}));
    return workflow::require_changed(changed, "选品候选不存在: {}", id);
}

Result<KeywordRecord> read_keyword_row(db::Row const& row)
{
    return KeywordRecord{
        .id = TRY(row.text(0)),
        .store_id = TRY(row.text(1)),
        .keyword = TRY(row.text(2)),
        .marketplace = TRY(row.text(3)),
        .search_volume = TRY(row.integer(4)),
        .competition = TRY(row.real(5)),
        .relevance = TRY(row.real(6)),
        .cpc = TRY(row.opt_real(7)),
        .source = TRY(row.text(8)),
        .created_at = TRY(row.text(9)),
    };
}

Result<ProductCandidate> read_product_candidate_row(db::Row const& row)
{
    return ProductCandidate{
        .id = TRY(row.text(0)),
        .store_id = TRY(row.text(1)),
        .title = TRY(row.text(2)),
        .asin = TRY(row.opt_text(3)),
        .category = TRY(row.opt_text(4)),
        .marketplace = TRY(row.text(5)),
        .price = TRY(row.real(6)),
        .est_monthly_sales = TRY(row.integer(7)),
        .competition_count = TRY(row.integer(8)),
        .review_avg = TRY(row.real(9)),
        .review_count = TRY(row.integer(10)),
        .est_margin = TRY(row.real(11)),
        .source = TRY(row.text(12)),
        .status = TRY(row.text(13)),
        .note = TRY(row.opt_text(14)),
        .created_at = TRY(row.text(15)),
        .updated_at = TRY(row.text(16)),
    };
}

double keyword_score(KeywordRecord const& keyword)
{
    double volume = unit_range(static_cast<double>(keyword.search_volume) / 50000.0);
    double relevance = unit_range(keyword.relevance);
    double competition = unit_range(keyword.competition);
    return two_decimals((1.0 - competition) * (relevance * volume) * 100.0 * 100.0);
}

double candidate_score(ProductCandidate const& candidate)
{
    double demand = unit_range(static_cast<double>(candidate.est_monthly_sales) / 3000.0);
    double margin = unit_range(candidate.est_margin);
    double few_competitors = 1.0 / (at_least_zero(candidate.competition_count) / 50.0 + 1.0);
    double low_barrier = 1.0 / (at_least_zero(candidate.review_count) / 1000.0 + 1.0);
    return two_decimals((((demand * 0.4 + margin * 0.3) + few_competitors * 0.2) + low_barrier * 0.1) * 100.0 * 100.0);
}

std::vector<ScoredKeyword> rank_keyword_records(std::vector<KeywordRecord> keywords)
{
    return rank<ScoredKeyword>(std::move(keywords), keyword_score);
}

std::vector<ScoredCandidate> rank_candidate_records(std::vector<ProductCandidate> candidates)
{
    return rank<ScoredCandidate>(std::move(candidates), candidate_score);
}

}  // namespace orvanta
