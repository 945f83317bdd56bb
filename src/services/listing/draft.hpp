#pragma once
// Listing drafts: the operator's brief, the generated copy, its compliance
// result and a status that moves draft/generated -> confirmed -> applied.

#include <optional>
#include <string>
#include <vector>

#include "database/db.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta::listing {

namespace status {
inline constexpr std::string_view DRAFT = "draft";
inline constexpr std::string_view GENERATED = "generated";
inline constexpr std::string_view CONFIRMED = "confirmed";
inline constexpr std::string_view APPLIED = "applied";
}  // namespace status

struct ListingDraft {
    std::string id;
    std::string store_id;
    std::string product_name;
    std::string target_locale;
    std::optional<std::string> competitor_asins;
    std::optional<std::string> selling_points;
    std::optional<std::string> target_keywords;
    std::optional<std::string> gen_title;
    std::optional<std::string> gen_bullets;
    std::optional<std::string> gen_search_terms;
    std::optional<std::string> gen_description;
    std::optional<std::string> compliance_json;
    std::string status;
    std::optional<std::string> model_used;
    std::string created_at;
    std::string updated_at;
};

struct ListingDraftInput {
    std::optional<std::string> id;
    std::string store_id;
    std::string product_name;
    std::string target_locale;
    std::optional<std::string> competitor_asins;
    std::optional<std::string> selling_points;
    std::optional<std::string> target_keywords;
    std::optional<std::string> gen_title;
    std::optional<std::string> gen_bullets;
    std::optional<std::string> gen_search_terms;
    std::optional<std::string> gen_description;
};

// InvalidInput "store_id / product_name 不能为空" when either is blank.
Result<void> check_brief(ListingDraftInput const& input);

Result<ListingDraft> read_listing_draft_row(db::Row const& row);

// Saves the draft ("generated" with its compliance result when it has a
// generated title, else "draft"); an existing draft keeps its store. Answers the id.
Result<std::string> upsert_listing_draft(db::Connection& connection, ListingDraftInput const& input);
Result<std::optional<ListingDraft>> get_listing_draft(db::Connection& connection, std::string const& id);
enum class StoreScope { One, All };
// The read of list_listing_drafts: the drafts of store ?1, or of every store.
std::string listing_draft_list_sql(StoreScope scope);
// Newest change first; only the store's drafts when a store is named.
Result<std::vector<ListingDraft>> list_listing_drafts(db::Connection& connection,
                                                      std::optional<std::string> const& store_id);

// "generated" -> "confirmed" and "confirmed" -> "applied". The status is
// checked and written under one lock by one conditional update, so a save
// landing in between can never be confirmed or applied unseen.
Result<void> confirm_listing_draft(db::Connection& connection, std::string const& id);
Result<void> apply_listing_draft(db::Connection& connection, std::string const& id);

}  // namespace orvanta::listing

ORVANTA_RECORD(orvanta::listing::ListingDraft, orvanta::ipc::field("id", &orvanta::listing::ListingDraft::id),
               orvanta::ipc::field("storeId", &orvanta::listing::ListingDraft::store_id),
               orvanta::ipc::field("productName", &orvanta::listing::ListingDraft::product_name),
               orvanta::ipc::field("targetLocale", &orvanta::listing::ListingDraft::target_locale),
               orvanta::ipc::field("competitorAsins", &orvanta::listing::ListingDraft::competitor_asins),
               orvanta::ipc::field("sellingPoints", &orvanta::listing::ListingDraft::selling_points),
               orvanta::ipc::field("targetKeywords", &orvanta::listing::ListingDraft::target_keywords),
               orvanta::ipc::field("genTitle", &orvanta::listing::ListingDraft::gen_title),
               orvanta::ipc::field("genBullets", &orvanta::listing::ListingDraft::gen_bullets),
               orvanta::ipc::field("genSearchTerms", &orvanta::listing::ListingDraft::gen_search_terms),
               orvanta::ipc::field("genDescription", &orvanta::listing::ListingDraft::gen_description),
               orvanta::ipc::field("complianceJson", &orvanta::listing::ListingDraft::compliance_json),
               orvanta::ipc::field("status", &orvanta::listing::ListingDraft::status),
               orvanta::ipc::field("modelUsed", &orvanta::listing::ListingDraft::model_used),
               orvanta::ipc::field("createdAt", &orvanta::listing::ListingDraft::created_at),
               orvanta::ipc::field("updatedAt", &orvanta::listing::ListingDraft::updated_at));

ORVANTA_RECORD(orvanta::listing::ListingDraftInput, orvanta::ipc::field("id", &orvanta::listing::ListingDraftInput::id),
               orvanta::ipc::field("storeId", &orvanta::listing::ListingDraftInput::store_id),
               orvanta::ipc::field("productName", &orvanta::listing::ListingDraftInput::product_name),
               orvanta::ipc::field("targetLocale", &orvanta::listing::ListingDraftInput::target_locale),
               orvanta::ipc::field("competitorAsins", &orvanta::listing::ListingDraftInput::competitor_asins),
               orvanta::ipc::field("sellingPoints", &orvanta::listing::ListingDraftInput::selling_points),
               orvanta::ipc::field("targetKeywords", &orvanta::listing::ListingDraftInput::target_keywords),
               orvanta::ipc::field("genTitle", &orvanta::listing::ListingDraftInput::gen_title),
               orvanta::ipc::field("genBullets", &orvanta::listing::ListingDraftInput::gen_bullets),
               orvanta::ipc::field("genSearchTerms", &orvanta::listing::ListingDraftInput::gen_search_terms),
               orvanta::ipc::field("genDescription", &orvanta::listing::ListingDraftInput::gen_description));
