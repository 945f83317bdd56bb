#pragma once
// Keyword research and product candidates of each store, and the scores by
// which the research commands order them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "database/store_filter.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta {

struct KeywordRecord {
    std::string id;
    std::string store_id;
    std::string keyword;
    std::string marketplace;
    int64_t search_volume = 0;
    double competition = 0;
    double relevance = 0;
    std::optional<double> cpc;
    std::string source;
    std::string created_at;
};

struct KeywordInput {
    std::string store_id;
    std::string keyword;
    std::string marketplace;
    int64_t search_volume = 0;
    double competition = 0;
    double relevance = 0;
    std::optional<double> cpc;
    std::optional<std::string> source;  // written as "manual" when absent
};

struct ProductCandidate {
    std::string id;
    std::string store_id;
    std::string title;
    std::optional<std::string> asin;
    std::optional<std::string> category;
    std::string marketplace;
    double price = 0;
    int64_t est_monthly_sales = 0;
    int64_t competition_count = 0;
    double review_avg = 0;
    int64_t review_count = 0;
    double est_margin = 0;
    std::string source;
    std::string status;
    std::optional<std::string> note;
    std::string created_at;
    std::string updated_at;
};

struct ProductCandidateInput {
    std::optional<std::string> id;  // a new identifier when absent
    std::string store_id;
    std::string title;
    std::optional<std::string> asin;
    std::optional<std::string> category;
    std::string marketplace;
    double price = 0;
    int64_t est_monthly_sales = 0;
    int64_t competition_count = 0;
    double review_avg = 0;
    int64_t review_count = 0;
    double est_margin = 0;
    std::optional<std::string> source;  // written as "manual" when absent
    std::optional<std::string> note;
};

// A row with its score (0 to 100, two decimals) after the row's own keys.
struct ScoredKeyword : KeywordRecord {
    double score = 0;
};
struct ScoredCandidate : ProductCandidate {
    double score = 0;
};

inline constexpr std::string_view DEFAULT_RESEARCH_SOURCE = "manual";

namespace candidate_status {
inline constexpr std::string_view CANDIDATE = "candidate";
inline constexpr std::string_view SHORTLIST = "shortlist";
inline constexpr std::string_view SELECTED = "selected";
inline constexpr std::string_view REJECTED = "rejected";
}  // namespace candidate_status

// Writes the keyword of that store and marketplace: a new row takes `id`, an
// existing one keeps its id and takes the new figures. Answers the row's id.
Result<std::string> upsert_keyword_research(db::Connection& connection, std::string_view id, KeywordInput const& input);

// The same under a new id, once the store id and keyword are not blank.
Result<std::string> save_keyword(db::Connection& connection, KeywordInput const& input);

// The read of the function below, before its filters.
extern store_filter::ListQuery const KEYWORD_LIST;
// Keywords of one store or of all, highest search volume first.
db::Rows<KeywordRecord> query_keywords(db::Connection& connection, std::optional<std::string> store_id);

// Writes the candidate with `id`: an existing one keeps its store, status and
// creation time. Answers the row's id.
Result<std::string> upsert_product_candidate(db::Connection& connection, std::string_view id,
                                             ProductCandidateInput const& input);
// The same under the input's id (a new one when absent), once the store id
// and title are not blank.
Result<std::string> save_product_candidate(db::Connection& connection, ProductCandidateInput const& input);

// The read of the function below, before its filters.
extern store_filter::ListQuery const CANDIDATE_LIST;
// Candidates of one store or of all, most recently changed first.
db::Rows<ProductCandidate> query_product_candidates(db::Connection& connection, std::optional<std::string> store_id);

// Sets a candidate's status; NotFound when there is no such candidate.
// InvalidInput, writing nothing, for a status that is not a candidate status.
Result<void> set_product_candidate_status(db::Connection& connection, std::string_view id, std::string_view status);

bool is_candidate_status(std::string_view status);

Result<KeywordRecord> read_keyword_row(db::Row const& row);
Result<ProductCandidate> read_product_candidate_row(db::Row const& row);

// 100 x volume x relevance x (1 - competition), each limited to 0..1 (volume over 50000).
double keyword_score(KeywordRecord const& keyword);
// Weighted demand, margin, few competitors and a low review barrier.
double candidate_score(ProductCandidate const& candidate);

// Scored rows, highest score first; equal scores keep the given order.
std::vector<ScoredKeyword> rank_keyword_records(std::vector<KeywordRecord> keywords);
std::vector<ScoredCandidate> rank_candidate_records(std::vector<ProductCandidate> candidates);

}  // namespace orvanta

#define ORVANTA_KEYWORD_FIELDS(T)                                                                                      \
    orvanta::ipc::field<T, std::string>("id", &T::id), orvanta::ipc::field<T, std::string>("storeId", &T::store_id),   \
        orvanta::ipc::field<T, std::string>("keyword", &T::keyword),                                                   \
        orvanta::ipc::field<T, std::string>("marketplace", &T::marketplace),                                           \
        orvanta::ipc::field<T, int64_t>("searchVolume", &T::search_volume),                                            \
        orvanta::ipc::field<T, double>("competition", &T::competition),                                                \
        orvanta::ipc::field<T, double>("relevance", &T::relevance),                                                    \
        orvanta::ipc::field<T, std::optional<double>>("cpc", &T::cpc),                                                 \
        orvanta::ipc::field<T, std::string>("source", &T::source),                                                     \
        orvanta::ipc::field<T, std::string>("createdAt", &T::created_at)

#define ORVANTA_CANDIDATE_FIELDS(T)                                                                                    \
    orvanta::ipc::field<T, std::string>("id", &T::id), orvanta::ipc::field<T, std::string>("storeId", &T::store_id),   \
        orvanta::ipc::field<T, std::string>("title", &T::title),                                                       \
        orvanta::ipc::field<T, std::optional<std::string>>("asin", &T::asin),                                          \
        orvanta::ipc::field<T, std::optional<std::string>>("category", &T::category),                                  \
        orvanta::ipc::field<T, std::string>("marketplace", &T::marketplace),                                           \
        orvanta::ipc::field<T, double>("price", &T::price),                                                            \
        orvanta::ipc::field<T, int64_t>("estMonthlySales", &T::est_monthly_sales),                                     \
        orvanta::ipc::field<T, int64_t>("competitionCount", &T::competition_count),                                    \
        orvanta::ipc::field<T, double>("reviewAvg", &T::review_avg),                                                   \
        orvanta::ipc::field<T, int64_t>("reviewCount", &T::review_count),                                              \
        orvanta::ipc::field<T, double>("estMargin", &T::est_margin),                                                   \
        orvanta::ipc::field<T, std::string>("source", &T::source),                                                     \
        orvanta::ipc::field<T, std::string>("status", &T::status),                                                     \
        orvanta::ipc::field<T, std::optional<std::string>>("note", &T::note),                                          \
        orvanta::ipc::field<T, std::string>("createdAt", &T::created_at),                                              \
        orvanta::ipc::field<T, std::string>("updatedAt", &T::updated_at)

ORVANTA_RECORD(orvanta::KeywordRecord, ORVANTA_KEYWORD_FIELDS(orvanta::KeywordRecord));
ORVANTA_RECORD(orvanta::ScoredKeyword, ORVANTA_KEYWORD_FIELDS(orvanta::ScoredKeyword),
               orvanta::ipc::field("score", &orvanta::ScoredKeyword::score).no_column());
ORVANTA_RECORD(orvanta::ProductCandidate, ORVANTA_CANDIDATE_FIELDS(orvanta::ProductCandidate));
ORVANTA_RECORD(orvanta::ScoredCandidate, ORVANTA_CANDIDATE_FIELDS(orvanta::ScoredCandidate),
               orvanta::ipc::field("score", &orvanta::ScoredCandidate::score).no_column());

ORVANTA_RECORD(orvanta::KeywordInput, orvanta::ipc::field("storeId", &orvanta::KeywordInput::store_id),
               orvanta::ipc::field("keyword", &orvanta::KeywordInput::keyword),
               orvanta::ipc::field("marketplace", &orvanta::KeywordInput::marketplace),
               orvanta::ipc::defaulted("searchVolume", &orvanta::KeywordInput::search_volume),
               orvanta::ipc::defaulted("competition", &orvanta::KeywordInput::competition),
               orvanta::ipc::defaulted("relevance", &orvanta::KeywordInput::relevance),
               orvanta::ipc::field("cpc", &orvanta::KeywordInput::cpc),
               orvanta::ipc::field("source", &orvanta::KeywordInput::source));

ORVANTA_RECORD(orvanta::ProductCandidateInput, orvanta::ipc::field("id", &orvanta::ProductCandidateInput::id),
               orvanta::ipc::field("storeId", &orvanta::ProductCandidateInput::store_id),
               orvanta::ipc::field("title", &orvanta::ProductCandidateInput::title),
               orvanta::ipc::field("asin", &orvanta::ProductCandidateInput::asin),
               orvanta::ipc::field("category", &orvanta::ProductCandidateInput::category),
               orvanta::ipc::field("marketplace", &orvanta::ProductCandidateInput::marketplace),
               orvanta::ipc::defaulted("price", &orvanta::ProductCandidateInput::price),
               orvanta::ipc::defaulted("estMonthlySales", &orvanta::ProductCandidateInput::est_monthly_sales),
               orvanta::ipc::defaulted("competitionCount", &orvanta::ProductCandidateInput::competition_count),
               orvanta::ipc::defaulted("reviewAvg", &orvanta::ProductCandidateInput::review_avg),
               orvanta::ipc::defaulted("reviewCount", &orvanta::ProductCandidateInput::review_count),
               orvanta::ipc::defaulted("estMargin", &orvanta::ProductCandidateInput::est_margin),
               orvanta::ipc::field("source", &orvanta::ProductCandidateInput::source),
               orvanta::ipc::field("note", &orvanta::ProductCandidateInput::note));
