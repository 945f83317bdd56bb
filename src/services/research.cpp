/*
 * Stores the keyword research and product candidates of each store and scores them for ranking.
 * Writes go through upserts whose SQL is built once from the input records' column lists: keywords
 * collide on store, keyword and marketplace, and candidates collide on id. Reads pass KEYWORD_LIST
 * or CANDIDATE_LIST to store_filter with an optional store id. keyword_score and candidate_score
 * map a row to 0..100 with two decimals, and rank orders rows by that score, keeping ties in their
 * given order.
 */
#include "services/research.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/core.h>

#include "database/record_columns.hpp"
#include "database/store_filter.hpp"
#include "database/workflow.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace {

std::string const SELECT_KEYWORDS = fmt::format("SELECT {} FROM keyword_research", db::select_list<KeywordRecord>());

std::string const SELECT_CANDIDATES =
    fmt::format("SELECT {} FROM product_candidate", db::select_list<ProductCandidate>());

// The only statuses set_product_candidate_status accepts.
constexpr auto CANDIDATE_STATUSES = std::to_array<std::string_view>(
    {candidate_status::CANDIDATE, candidate_status::SHORTLIST, candidate_status::SELECTED, candidate_status::REJECTED});

double unit_range(double value) { return std::clamp(value, 0.0, 1.0); }

// Zero and negative counts both give 0.0, so a bad count cannot push a score factor above 1.
double at_least_zero(int64_t value) { return value > 0 ? static_cast<double>(value) : 0.0; }

// `raw` is the score times 100: rounded half away from zero, it gives two decimals.
double two_decimals(double raw) { return std::round(raw) / 100.0; }

// Highest score first, rows of equal score in the order they were read. The
// positions are sorted rather than the records, which then move once each.
template <typename Scored, typename Row, typename Score>
std::vector<Scored> rank(std::vector<Row> rows, Score score)
{
    // Pairs of score and original position; the position breaks ties.
    std::vector<std::pair<double, size_t>> order;
    order.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) order.emplace_back(score(rows[i]), i);
    // Higher score first; when neither score is greater, the lower position comes first. This
    // makes the sort keep equal scores in their given order.
    std::sort(order.begin(), order.end(), [](auto const& a, auto const& b) {
        return a.first > b.first || (!(b.first > a.first) && a.second < b.second);
    });
    std::vector<Scored> scored;
    scored.reserve(rows.size());
    // Each row is moved once, by its saved position.
    for (auto const& [value, i] : order) scored.push_back(Scored{std::move(rows[i]), value});
    return scored;
}

}  // namespace

// The base SELECT and the default order that store_filter adds its filters to.
store_filter::ListQuery const KEYWORD_LIST{SELECT_KEYWORDS, "search_volume DESC"};
store_filter::ListQuery const CANDIDATE_LIST{SELECT_CANDIDATES, "updated_at DESC"};

Result<std::string> upsert_keyword_research(db::Connection& connection, std::string_view id, KeywordInput const& input)
{
    // Built once. The placeholders start at ?2 because ?1 is the id, and the conflict key columns
    // are kept out of the update list.
    static std::string const sql =
        fmt::format("INSERT INTO keyword_research (id, {}) VALUES (?1, {}) "
                    "ON CONFLICT(store_id, keyword, marketplace) DO UPDATE SET {} RETURNING id",
                    db::insert_columns<KeywordInput>(), db::placeholders(db::column_names<KeywordInput>().size(), 2),
                    db::excluded_assignments<KeywordInput>({"store_id", "keyword", "marketplace"}));
    KeywordInput stored = input;
    // Because source is in the update list, an update without a source also writes "manual" over
    // the stored one.
    if (!stored.source) stored.source = std::string(DEFAULT_RESEARCH_SOURCE);
    auto params = db::record_params(stored);
    // The id goes first to bind to ?1.
    params.insert(params.begin(), id);
    // RETURNING id gives the existing row's id on a conflict, not the id passed in.
    return db::query_one<std::string>(connection, sql, params, db::read_text0);
}

Result<std::string> save_keyword(db::Connection& connection, KeywordInput const& input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.keyword))
        return fail(AppError::invalid_input("store_id / keyword 不能为空"));
    // A fresh uuid on every call; if the keyword already exists, that uuid goes unused.
    return upsert_keyword_research(connection, new_uuid(), input);
}

db::Rows<KeywordRecord> query_keywords(db::Connection& connection, std::optional<std::string> store_id)
{
    // The second filter is left empty; only the store filter applies.
    return store_filter::rows<KeywordRecord>(connection, KEYWORD_LIST, {std::move(store_id), std::nullopt},
                                             read_keyword_row);
}

Result<std::string> upsert_product_candidate(db::Connection& connection, std::string_view id,
                                             ProductCandidateInput const& input)
{
    // The row's id is `id`, whatever the input's own; the store, status and
    // creation time of an existing row stay.
    static std::string const sql = fmt::format(
        "INSERT INTO product_candidate ({}, updated_at) VALUES ({}, datetime('now','localtime')) "
        "ON CONFLICT(id) DO UPDATE SET {}, updated_at = excluded.updated_at RETURNING id",
        db::insert_columns<ProductCandidateInput>(), db::placeholders(db::column_names<ProductCandidateInput>().size()),
        db::excluded_assignments<ProductCandidateInput>({"id", "store_id"}));
    ProductCandidateInput stored = input;
    // Overrides the input's id, so the written id and the conflict key always agree.
    stored.id = std::string(id);
    if (!stored.source) stored.source = std::string(DEFAULT_RESEARCH_SOURCE);
    return db::query_one<std::string>(connection, sql, db::record_params(stored), db::read_text0);
}

Result<std::string> save_product_candidate(db::Connection& connection, ProductCandidateInput const& input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.title))
        return fail(AppError::invalid_input("store_id / title 不能为空"));
    // The input's own id, or a fresh uuid when it has none.
    return upsert_product_candidate(connection, input.id ? *input.id : new_uuid(), input);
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
    // The status is checked before the update, so an invalid one writes nothing.
    if (!is_candidate_status(status)) return fail(AppError::invalid_input(fmt::format("非法选品状态: {}", status)));
    // The status binds to ?1 and the id to ?2, the reverse of the parameter order.
    auto changed = TRY(db::execute(
        connection, "UPDATE product_candidate SET status=?1, updated_at=datetime('now','localtime') WHERE id=?2",
        {status, id}));
    // Zero changed rows means no candidate has that id.
    return workflow::require_changed(changed, "选品候选不存在: {}", id);
}

Result<KeywordRecord> read_keyword_row(db::Row const& row) { return db::read_record<KeywordRecord>(row); }

Result<ProductCandidate> read_product_candidate_row(db::Row const& row)
{
    return db::read_record<ProductCandidate>(row);
}

double keyword_score(KeywordRecord const& keyword)
{
    // Volume is divided by 50000, so 25000 gives 0.5 and anything over 50000 caps at 1. With
    // relevance 0.8 and competition 0.25, the product is 0.75 × 0.8 × 0.5 = 0.3, and the score is
    // 30.00.
    double volume = unit_range(static_cast<double>(keyword.search_volume) / 50000.0);
    double relevance = unit_range(keyword.relevance);
    double competition = unit_range(keyword.competition);
    return two_decimals((1.0 - competition) * (relevance * volume) * 100.0 * 100.0);
}

double candidate_score(ProductCandidate const& candidate)
{
    // Demand is divided by 3000, margin is clamped, and 50 competitors or 1000 reviews each halve
    // their factor. The weights add up to 1, so the score tops out at 100. For example, 1500
    // sales, margin 0.3, 50 competitors and 1000 reviews give 0.2 + 0.09 + 0.1 + 0.05 = 0.44,
    // which is 44.00.
    double demand = unit_range(static_cast<double>(candidate.est_monthly_sales) / 3000.0);
    double margin = unit_range(candidate.est_margin);
    double few_competitors = 1.0 / (at_least_zero(candidate.competition_count) / 50.0 + 1.0);
    double low_barrier = 1.0 / (at_least_zero(candidate.review_count) / 1000.0 + 1.0);
    return two_decimals((((demand * 0.4 + margin * 0.3) + few_competitors * 0.2) + low_barrier * 0.1) * 100.0 * 100.0);
}

std::vector<ScoredKeyword> rank_keyword_records(std::vector<KeywordRecord> keywords)
{
    // The records are moved in, so the caller's vector is consumed.
    return rank<ScoredKeyword>(std::move(keywords), keyword_score);
}

std::vector<ScoredCandidate> rank_candidate_records(std::vector<ProductCandidate> candidates)
{
    return rank<ScoredCandidate>(std::move(candidates), candidate_score);
}

}  // namespace orvanta
