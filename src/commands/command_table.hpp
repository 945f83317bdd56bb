/*
 * Declares the whole command set as one compile-time tuple, ROWS. Each entry binds a function
 * pointer to a command name and the names of its arguments, and three entries also pass
 * Mode::Async. each_row and NAMES are both derived from ROWS through std::apply, so adding,
 * removing or reordering a row changes the served table, the name array and the match order
 * together. The order of rows is the order in which dispatch searches, and NAMES keeps exactly
 * that order. command_table.cpp checks at compile time that no name repeats and that there are 108
 * rows, so a new row also needs that count raised.
 */
#pragma once
// The command table: one row per command, in the fixed match order. A row
// names the function it runs, a service function wherever its parameters fit
// the adapter (connection first, then the decoded arguments) and a command
// body only where they do not. This list is the only place the command set is
// written down: the served table, its names and the tests' view of each
// function's signature all come from it.

#include <array>
#include <string_view>
#include <tuple>

#include "commands/ads.hpp"
#include "commands/alerts.hpp"
#include "commands/backup.hpp"
#include "commands/command.hpp"
#include "commands/config.hpp"
#include "commands/customer.hpp"
#include "commands/dashboard.hpp"
#include "commands/export.hpp"
#include "commands/finance.hpp"
#include "commands/inventory.hpp"
#include "commands/listing.hpp"
#include "commands/profit.hpp"
#include "commands/provider.hpp"
#include "commands/research.hpp"
#include "services/cost_import.hpp"
#include "services/demo_seeding.hpp"
#include "services/listing/compliance.hpp"
#include "services/mcp_tokens.hpp"
#include "services/products.hpp"
#include "services/profit.hpp"
#include "services/provider/connection_test.hpp"
#include "services/store_edits.hpp"

namespace orvanta::commands {

// clang-format off
inline constexpr auto ROWS = std::make_tuple(
    row<&greet>("greet", {"name"}),
    row<&get_system_info>("get_system_info"),
    row<&orvanta::list_config>("get_all_config"),
    row<&orvanta::read_config_value>("get_config", {"key"}),
    row<&orvanta::write_config_value>("set_config", {"key", "value"}),
    row<&orvanta::remove_config_value>("delete_config", {"key"}),
    row<&orvanta::list_stores>("list_stores", {"groupId", "includeDeleted"}),
    row<&orvanta::find_store>("get_store", {"id"}),
    row<&orvanta::add_store>("create_store", {"input"}),
    row<&orvanta::edit_store>("update_store", {"id", "input"}),
    row<&orvanta::soft_delete_store>("delete_store", {"id"}),
    row<&orvanta::query_store_groups>("list_store_groups"),
    row<&orvanta::add_store_group>("create_store_group", {"input"}),
    row<&orvanta::edit_store_group>("update_store_group", {"id", "input"}),
    row<&orvanta::soft_delete_store_group>("delete_store_group", {"id"}),
    row<&orvanta::query_marketplaces>("list_marketplaces"),
    row<&orvanta::add_store_authorization>("add_store_authorization", {"input"}),
    row<&import_product_costs>("import_product_costs", {"storeId", "csvText"}),
    row<&orvanta::list_product_costs>("list_product_costs", {"storeId"}),
    row<&orvanta::compute_profit>("compute_profit", {"input"}),
    row<&orvanta::load_active_formula>("get_active_formula"),
    row<&dashboard_summary>("dashboard_summary"),
    row<&store_overview>("store_overview"),
    row<&orvanta::read_sync_freshness>("get_sync_freshness", {"jobType"}),
    row<&orvanta::mcp_capabilities>("list_mcp_capabilities"),
    row<&orvanta::list_mcp_tokens>("list_mcp_tokens"),
    row<&orvanta::insert_mcp_token>("issue_mcp_token", {"name", "capabilities", "storeScope"}),
    row<&orvanta::revoke_issued_mcp_token>("revoke_mcp_token", {"id"}),
    row<&orvanta::count_mcp_audit_entries>("mcp_audit_count"),
    row<&get_current_role>("get_current_role"),
    row<&set_current_role>("set_current_role", {"role"}),
    row<&export_csv>("export_csv", {"filename", "headers", "rows"}),
    row<&backup_database>("backup_database", {"name"}),
    row<&list_backups>("list_backups"),
    row<&db_integrity_check>("db_integrity_check"),
    row<&restore_database>("restore_database", {"backupPath"}),
    row<&delete_backup>("delete_backup", {"name"}),
    row<&get_backup_dir>("get_backup_dir"),
    row<&set_backup_dir>("set_backup_dir", {"dir"}),
    row<&reset_backup_dir>("reset_backup_dir"),
    row<&provider::list_provider_accounts>("list_provider_accounts"),
    row<&save_provider_account>("save_provider_account", {"input"}),
    row<&provider::delete_provider_account>("delete_provider_account", {"id"}),
    row<&provider::list_ai_models>("list_ai_models", {"accountId"}),
    row<&provider::save_ai_model>("save_ai_model", {"input"}),
    row<&provider::delete_ai_model>("delete_ai_model", {"id"}),
    row<&provider::set_ai_model_enabled>("set_ai_model_enabled", {"id", "enabled"}),
    row<&provider::set_default_ai_model>("set_default_ai_model", {"id"}),
    row<&provider::default_model_for_kind>("get_active_ai_model", {"kind"}),
    // The two tests reach the network and so run on the worker pool.
    row<&test_model_connection>("test_model_connection", {"modelId"}, Mode::Async),
    row<&provider::test_provider_config>("test_provider_config", {"protocol", "endpoint", "apiKey", "model"},
                                         Mode::Async),
    row<&listing::check_compliance>("check_listing_compliance", {"input"}),
    row<&listing::upsert_listing_draft>("save_listing_draft", {"input"}),
    row<&listing::list_listing_drafts>("list_listing_drafts", {"storeId"}),
    row<&listing::confirm_listing_draft>("confirm_listing_draft", {"id"}),
    row<&listing::apply_listing_draft>("apply_listing_draft", {"id"}),
    row<&generate_listing>("generate_listing", {"input"}, Mode::Async),
    row<&orvanta::save_keyword>("upsert_keyword", {"input"}),
    row<&rank_keywords>("rank_keywords", {"storeId"}),
    row<&orvanta::save_product_candidate>("save_product_candidate", {"input"}),
    row<&rank_product_candidates>("rank_product_candidates", {"storeId"}),
    row<&orvanta::set_product_candidate_status>("set_candidate_status", {"id", "status"}),
    row<&orvanta::read_demo_seeded>("is_demo_seeded"),
    row<&orvanta::seed_demo_data>("seed_demo_data"),
    row<&orvanta::clear_demo_data>("clear_demo_data"),
    row<&orvanta::insert_review_alert>("add_review", {"input"}),
    row<&orvanta::query_review_alerts>("list_reviews", {"storeId"}),
    row<&orvanta::set_review_alert_status>("set_review_status", {"id", "status"}),
    row<&orvanta::upsert_buyer_message>("save_buyer_message", {"input"}),
    row<&orvanta::query_buyer_messages>("list_buyer_messages", {"storeId"}),
    row<&orvanta::set_buyer_message_draft>("set_message_draft", {"id", "draft"}),
    row<&orvanta::set_buyer_message_reply>("send_message_reply", {"id", "reply"}),
    row<&generate_message_reply>("generate_message_reply", {"id"}),
    row<&orvanta::count_customer_stats>("customer_stats", {"storeId"}),
    row<&orvanta::query_products>("list_products", {"storeId"}),
    row<&orvanta::find_product>("get_product", {"storeId", "asin"}),
    row<&orvanta::save_product>("upsert_product", {"input"}),
    row<&orvanta::query_ad_search_terms>("list_ad_search_terms", {"storeId"}),
    row<&orvanta::save_ad_search_term>("upsert_ad_search_term", {"input"}),
    row<&ppc_suggestions>("ppc_suggestions", {"storeId", "acosTarget"}),
    row<&orvanta::insert_ad_change_plan>("create_ad_change_plan", {"input"}),
    row<&list_ad_change_plans>("list_ad_change_plans", {"storeId", "status"}),
    row<&orvanta::approve_ad_change_plan_row>("approve_ad_change_plan", {"id", "approver"}),
    row<&orvanta::reject_ad_change_plan_row>("reject_ad_change_plan", {"id", "approver"}),
    row<&apply_ad_change_plan>("apply_ad_change_plan", {"id"}),
    row<&orvanta::rollback_ad_change_plan_row>("rollback_ad_change_plan", {"id"}),
    row<&orvanta::query_tax_records>("list_tax", {"storeId"}),
    row<&tax_summary>("tax_summary", {"storeId", "basis"}),
    row<&orvanta::save_tax_record>("upsert_tax", {"input"}),
    row<&orvanta::query_return_records>("list_returns", {"storeId"}),
    row<&return_stats>("return_stats", {"storeId", "threshold"}),
    row<&orvanta::save_return_record>("upsert_return", {"input"}),
    row<&orvanta::insert_reimbursement_claim>("create_claim", {"input"}),
    row<&list_claims>("list_claims", {"storeId", "status"}),
    row<&file_claim>("file_claim", {"id", "caseNumber"}),
    row<&orvanta::approve_reimbursement_claim>("approve_claim", {"id"}),
    row<&orvanta::reimburse_reimbursement_claim>("reimburse_claim", {"id"}),
    row<&orvanta::reject_reimbursement_claim>("reject_claim", {"id"}),
    row<&orvanta::query_inventory_items>("list_inventory", {"storeId"}),
    row<&replenishment_plans>("replenishment_plans", {"storeId"}),
    row<&orvanta::save_inventory_item>("upsert_inventory", {"input"}),
    row<&orvanta::create_monitor_alert>("create_alert", {"input"}),
    row<&list_alerts>("list_alerts", {"storeId", "status"}),
    row<&orvanta::change_alert_status>("set_alert_status", {"id", "status"}),
    row<&orvanta::open_case_for_alert>("open_alert_case", {"alertId", "assignee", "dueDate"}),
    row<&orvanta::query_alert_cases>("list_alert_cases", {"storeId"}),
    row<&advance_alert_case>("advance_alert_case", {"id", "evidence", "appealDraft", "resolution"}),
    row<&orvanta::close_case>("close_alert_case", {"id", "resolution"}));
// clang-format on

// Calls `visit(row)` for every row, in match order.
template <typename Visit>
constexpr void each_row(Visit&& visit)
{
    // The comma fold runs visit once per row, left to right in tuple order. Each row has its own
    // type, so visit must be generic, for example a lambda taking auto const&.
    std::apply([&](auto const&... rows) { (visit(rows), ...); }, ROWS);
}

// The names of the rows, in match order.
inline constexpr auto NAMES =
    std::apply([](auto const&... rows) { return std::array<std::string_view, sizeof...(rows)>{rows.name...}; }, ROWS);

}  // namespace orvanta::commands
