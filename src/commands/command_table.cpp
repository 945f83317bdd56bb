// The command table: every command of the set in its fixed match order.
// Each domain file provides its own rows; this file fixes their order.

#include <array>
#include <map>
#include <vector>

#include "commands/ads.hpp"
#include "commands/alerts.hpp"
#include "commands/backup.hpp"
#include "commands/config.hpp"
#include "commands/customer.hpp"
#include "commands/dashboard.hpp"
#include "commands/demo.hpp"
#include "commands/dispatch.hpp"
#include "commands/export.hpp"
#include "commands/finance.hpp"
#include "commands/inventory.hpp"
#include "commands/listing.hpp"
#include "commands/mcp.hpp"
#include "commands/products.hpp"
#include "commands/profit.hpp"
#include "commands/provider.hpp"
#include "commands/research.hpp"
#include "commands/stores.hpp"

namespace orvanta::commands {

namespace {

constexpr auto NAMES = std::to_array<std::string_view>({
    "greet",
    "get_system_info",
    "get_all_config",
    "get_config",
    "set_config",
    "delete_config",
    "list_stores",
    "get_store",
    "create_store",
    "update_store",
    "delete_store",
    "list_store_groups",
    "create_store_group",
    "update_store_group",
    "delete_store_group",
    "list_marketplaces",
    "add_store_authorization",
    "import_product_costs",
    "list_product_costs",
    "compute_profit",
    "get_active_formula",
    "dashboard_summary",
    "store_overview",
    "get_sync_freshness",
    "list_mcp_capabilities",
    "list_mcp_tokens",
    "issue_mcp_token",
    "revoke_mcp_token",
    "mcp_audit_count",
    "get_current_role",
    "set_current_role",
    "export_csv",
    "backup_database",
    "list_backups",
    "db_integrity_check",
    "restore_database",
    "delete_backup",
    "get_backup_dir",
    "set_backup_dir",
    "reset_backup_dir",
    "list_provider_accounts",
    "save_provider_account",
    "delete_provider_account",
    "list_ai_models",
    "save_ai_model",
    "delete_ai_model",
    "set_ai_model_enabled",
    "set_default_ai_model",
    "get_active_ai_model",
    "test_model_connection",
    "test_provider_config",
    "check_listing_compliance",
    "save_listing_draft",
    "list_listing_drafts",
    "confirm_listing_draft",
    "apply_listing_draft",
    "generate_listing",
    "upsert_keyword",
    "rank_keywords",
    "save_product_candidate",
    "rank_product_candidates",
    "set_candidate_status",
    "is_demo_seeded",
    "seed_demo_data",
    "clear_demo_data",
    "add_review",
    "list_reviews",
    "set_review_status",
    "save_buyer_message",
    "list_buyer_messages",
    "set_message_draft",
    "send_message_reply",
    "generate_message_reply",
    "customer_stats",
    "list_products",
    "get_product",
    "upsert_product",
    "list_ad_search_terms",
    "upsert_ad_search_term",
    "ppc_suggestions",
    "create_ad_change_plan",
    "list_ad_change_plans",
    "approve_ad_change_plan",
    "reject_ad_change_plan",
    "apply_ad_change_plan",
    "rollback_ad_change_plan",
    "list_tax",
    "tax_summary",
    "upsert_tax",
    "list_returns",
    "return_stats",
    "upsert_return",
    "create_claim",
    "list_claims",
    "file_claim",
    "approve_claim",
    "reimburse_claim",
    "reject_claim",
    "list_inventory",
    "replenishment_plans",
    "upsert_inventory",
    "create_alert",
    "list_alerts",
    "set_alert_status",
    "open_alert_case",
    "list_alert_cases",
    "advance_alert_case",
    "close_alert_case",
});
static_assert(NAMES.size() == 108);

// Each domain's rows; a domain joins the table by adding its provider here.
std::vector<Command> domain_rows()
{
    std::vector<std::vector<Command>> domains = {
        config_commands(),    provider_commands(), listing_commands(), research_commands(), customer_commands(),
        product_commands(),   ads_commands(),      store_commands(),   profit_commands(),   dashboard_commands(),
        demo_commands(),      mcp_commands(),      export_commands(),  backup_commands(),   finance_commands(),
        inventory_commands(), alert_commands(),
    };
    std::vector<Command> rows;
    for (auto& domain : domains)
        for (auto& row : domain) rows.push_back(std::move(row));
    return rows;
}

std::vector<Command> build_table()
{
    std::map<std::string_view, Command> by_name;
    for (auto& row : domain_rows()) {
        if (std::find(NAMES.begin(), NAMES.end(), row.name) == NAMES.end()) must_not_happen("command outside the set");
        if (!by_name.emplace(row.name, row).second) must_not_happen("command defined twice");
    }
    std::vector<Command> table;
    for (auto name : NAMES)
        if (auto it = by_name.find(name); it != by_name.end()) table.push_back(std::move(it->second));
    return table;
}

}  // namespace

std::span<Command const> command_table()
{
    static std::vector<Command> const table = build_table();
    return table;
}

std::span<std::string_view const> command_names() { return NAMES; }

}  // namespace orvanta::commands
