#include "services/listing/draft.hpp"

#include <fmt/core.h>

#include "ipc/encode.hpp"
#include "random.hpp"
#include "services/listing/compliance.hpp"
#include "services/workflow.hpp"
#include "util/text.hpp"

namespace orvanta::listing {

namespace {

constexpr std::string_view DRAFT_COLUMNS =
    "id, store_id, product_name, target_locale, competitor_asins, selling_points, target_keywords, gen_title, "
    "gen_bullets, gen_search_terms, gen_description, compliance_json, status, model_used, created_at, updated_at";

constexpr std::string_view STATUS_ASSIGNMENT = "status = ?3, updated_at = datetime('now','localtime')";

// `text` cut at `separator`, each piece trimmed, empty pieces left out.
std::vector<std::string> split_trimmed(std::optional<std::string> const& text, char separator)
{
    std::vector<std::string> pieces;
    if (!text) return pieces;
    size_t start = 0;
    while (start <= text->size()) {
        size_t end = text->find(separator, start);
        if (end == std::string::npos) end = text->size();
        auto piece = text::trim(std::string_view(*text).substr(start, end - start));
        if (!piece.empty()) pieces.push_back(std::move(piece));
        start = end + 1;
    }
    return pieces;
}

Result<std::string> compliance_json(ListingDraftInput const& input)
{
    ComplianceInput check{
        .title = *input.gen_title,
        .bullets = split_trimmed(input.gen_bullets, '\n'),
        .search_terms = input.gen_search_terms,
        .target_keywords = split_trimmed(input.target_keywords, ','),
        .target_locale = input.target_locale,
    };
    try {
        return ipc::encode(check_compliance(check)).dump();
    } catch (ipc::Json::exception const& e) {
        return fail(AppError::json(e.what()));
    }
}

Result<void> advance(db::Connection& connection, std::string const& id, std::string_view required,
                     std::string_view next, std::string_view refusal)
{
    workflow::Workflow const flow{.table = "listing_draft", .not_found = "草稿不存在: {}", .wrong_status = refusal};
    return workflow::transition(connection, flow, id, required, STATUS_ASSIGNMENT, {next});
}

}  // namespace

Result<void> check_brief(ListingDraftInput const& input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.product_name))
        return fail(AppError::invalid_input("store_id / product_name 不能为空"));
    return {};
}

Result<ListingDraft> read_listing_draft_row(db::Row const& row)
{
    return ListingDraft{
        .id = TRY(row.text(0)),
        .store_id = TRY(row.text(1)),
        .product_name = TRY(row.text(2)),
        .target_locale = TRY(row.text(3)),
        .competitor_asins = TRY(row.opt_text(4)),
        .selling_points = TRY(row.opt_text(5)),
        .target_keywords = TRY(row.opt_text(6)),
        .gen_title = TRY(row.opt_text(7)),
        .gen_bullets = TRY(row.opt_text(8)),
        .gen_search_terms = TRY(row.opt_text(9)),
        .gen_description = TRY(row.opt_text(10)),
        .compliance_json = TRY(row.opt_text(11)),
        .status = TRY(row.text(12)),
        .model_used = TRY(row.opt_text(13)),
        .created_at = TRY(row.text(14)),
        .updated_at = TRY(row.text(15)),
    };
}

Result<std::string> upsert_listing_draft(db::Connection& connection, ListingDraftInput const& input)
{
    TRY_VOID(check_brief(input));
    std::string id = input.id ? *input.id : new_uuid();
    std::optional<std::string> compliance;
    std::string_view draft_status = status::DRAFT;
    if (input.gen_title) {
        compliance = TRY(compliance_json(input));
        draft_status = status::GENERATED;
    }

    TRY_VOID(db::execute(
        connection,
        "INSERT INTO listing_draft (id, store_id, product_name, target_locale, competitor_asins, selling_points, "
        "target_keywords, gen_title, gen_bullets, gen_search_terms, gen_description, compliance_json, status, "
        "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, datetime('now','localtime')) "
        "ON CONFLICT(id) DO UPDATE SET product_name = excluded.product_name, "
        "target_locale = excluded.target_locale, competitor_asins = excluded.competitor_asins, "
        "selling_points = excluded.selling_points, target_keywords = excluded.target_keywords, "
        "gen_title = excluded.gen_title, gen_bullets = excluded.gen_bullets, "
        "gen_search_terms = excluded.gen_search_terms, gen_description = excluded.gen_description, "
        "compliance_json = excluded.compliance_json, status = excluded.status, updated_at = excluded.updated_at",
        {id, input.store_id, input.product_name, input.target_locale, db::opt(input.competitor_asins),
         db::opt(input.selling_points), db::opt(input.target_keywords), db::opt(input.gen_title),
         db::opt(input.gen_bullets), db::opt(input.gen_search_terms), db::opt(input.gen_description),
         db::opt(compliance), draft_status}));
    return id;
}

Result<std::optional<ListingDraft>> get_listing_draft(db::Connection& connection, std::string const& id)
{
    return db::query_optional<ListingDraft>(connection,
                                            fmt::format("SELECT {} FROM listing_draft WHERE id = ?1", DRAFT_COLUMNS),
                                            {id}, read_listing_draft_row);
}

std::string listing_draft_list_sql(StoreScope scope)
{
    if (scope == StoreScope::One)
        return fmt::format("SELECT {} FROM listing_draft WHERE store_id = ?1 ORDER BY updated_at DESC", DRAFT_COLUMNS);
    return fmt::format("SELECT {} FROM listing_draft ORDER BY updated_at DESC", DRAFT_COLUMNS);
}

Result<std::vector<ListingDraft>> list_listing_drafts(db::Connection& connection,
                                                      std::optional<std::string> const& store_id)
{
    if (store_id)
        return db::query<ListingDraft>(connection, listing_draft_list_sql(StoreScope::One), {*store_id},
                                       read_listing_draft_row);
    return db::query<ListingDraft>(connection, listing_draft_list_sql(StoreScope::All), {}, read_listing_draft_row);
}

Result<void> confirm_listing_draft(db::Connection& connection, std::string const& id)
{
    return advance(connection, id, status::GENERATED, status::CONFIRMED, "仅「已生成」草稿可确认，当前状态：{}");
}

Result<void> apply_listing_draft(db::Connection& connection, std::string const& id)
{
    return advance(connection, id, status::CONFIRMED, status::APPLIED, "仅「已确认」草稿可应用，请先人工确认生成内容");
}

}  // namespace orvanta::listing
