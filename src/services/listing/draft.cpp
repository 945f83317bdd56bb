/*
 * Saves listing drafts with one insert-or-update whose SQL is built once from the input record's
 * columns plus compliance_json and status. Drafts are read back by id, or by store newest first,
 * and their status moves forward through a shared conditional transition. A save with a generated
 * title runs the compliance check on the title, newline-split bullets, search terms and
 * comma-split keywords, stores the result as JSON and sets status generated; otherwise the status
 * is draft. Confirming requires generated and applying requires confirmed.
 */
#include "services/listing/draft.hpp"

#include <fmt/core.h>

#include "database/record_columns.hpp"
#include "database/workflow.hpp"
#include "ipc/encode.hpp"
#include "services/listing/compliance.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta::listing {

namespace {

std::string const SELECT_DRAFTS = fmt::format("SELECT {} FROM listing_draft", db::select_list<ListingDraft>());

constexpr std::string_view STATUS_ASSIGNMENT = "status = ?3, updated_at = datetime('now','localtime')";

// `text` cut at `separator`, each piece trimmed, empty pieces left out.
std::vector<std::string> split_trimmed(std::optional<std::string> const& text, char separator)
{
    std::vector<std::string> pieces;
    if (!text) return pieces;
    size_t start = 0;
    // The loop runs while start <= size so the piece after a trailing separator is still visited.
    // For "a,,b," the pieces are "a", "", "b", "", and dropping the empty ones leaves a and b.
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
    // Called only when gen_title is set, so the dereference holds; the generated description is
    // not passed to the check.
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

Result<ListingDraft> read_listing_draft_row(db::Row const& row) { return db::read_record<ListingDraft>(row); }

Result<std::string> upsert_listing_draft(db::Connection& connection, ListingDraftInput const& input)
{
    TRY_VOID(check_brief(input));
    // A missing id creates a new draft; a given id updates that row, or inserts under that id when
    // no row has it.
    std::string id = input.id ? *input.id : new_uuid();
    std::optional<std::string> compliance;
    // Every save sets the status afresh, so a confirmed or applied draft saved again returns to
    // generated or draft.
    std::string_view draft_status = status::DRAFT;
    if (input.gen_title) {
        compliance = TRY(compliance_json(input));
        draft_status = status::GENERATED;
    }

    // The brief's columns, then the two the save works out; an existing
    // draft keeps its store.
    static std::string const sql = [] {
        // Placeholders ?1 to ?n carry the brief in record order, so with n columns compliance_json
        // is ?n+1 and status ?n+2. The id column is also left out of the update.
        size_t const brief = db::column_names<ListingDraftInput>().size();
        return fmt::format(
            "INSERT INTO listing_draft ({}, compliance_json, status, updated_at) "
            "VALUES ({}, ?{}, ?{}, datetime('now','localtime')) "
            "ON CONFLICT(id) DO UPDATE SET {}, compliance_json = excluded.compliance_json, status = excluded.status, "
            "updated_at = excluded.updated_at",
            db::insert_columns<ListingDraftInput>(), db::placeholders(brief), brief + 1, brief + 2,
            db::excluded_assignments<ListingDraftInput>({"id", "store_id"}));
    }();
    ListingDraftInput stored = input;
    stored.id = id;
    auto params = db::record_params(stored);
    // Appended after the record parameters to line up with ?n+1 and ?n+2.
    params.insert(params.end(), {db::opt(compliance), draft_status});
    TRY_VOID(db::execute(connection, sql, params));
    return id;
}

Result<std::optional<ListingDraft>> get_listing_draft(db::Connection& connection, std::string const& id)
{
    return db::query_optional<ListingDraft>(connection, fmt::format("{} WHERE id = ?1", SELECT_DRAFTS), {id},
                                            read_listing_draft_row);
}

std::string listing_draft_list_sql(StoreScope scope)
{
    if (scope == StoreScope::One) return fmt::format("{} WHERE store_id = ?1 ORDER BY updated_at DESC", SELECT_DRAFTS);
    return fmt::format("{} ORDER BY updated_at DESC", SELECT_DRAFTS);
}

Result<std::vector<ListingDraft>> list_listing_drafts(db::Connection& connection,
                                                      std::optional<std::string> const& store_id)
{
    // A named store binds ?1 of the single-store query; the all-stores query takes no parameters.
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
