#pragma once
// Every command of the set with the body its table row runs, as an X-macro:
// X(name, body) for each, so a test can reach each body's signature (its
// parameter and result types). Expand it inside namespace orvanta::commands
// with orvanta::provider and orvanta::listing in scope, where the table
// names the bodies.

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
#include "services/listing/compliance.hpp"
#include "services/listing/draft.hpp"
#include "services/listing/generation.hpp"
#include "services/provider/accounts.hpp"
#include "services/provider/connection_test.hpp"
#include "services/provider/models.hpp"

#include <expected>

namespace orvanta::test {

// The value a body answers: T for a plain T and for Result<T>.
template <typename T>
struct AnswerValue {
    using type = T;
};
template <typename T, typename E>
struct AnswerValue<std::expected<T, E>> {
    using type = typename AnswerValue<T>::type;
};
// A list read as it is written answers the list of its rows.
template <typename T>
struct AnswerValue<db::Rows<T>> {
    using type = std::vector<T>;
};

}  // namespace orvanta::test

// clang-format off
#define ORVANTA_EACH_COMMAND(X)                         \
    X(greet, greet)                                     \
    X(get_system_info, get_system_info)                 \
    X(get_all_config, get_all_config)                   \
    X(get_config, get_config)                           \
    X(set_config, set_config)                           \
    X(delete_config, delete_config)                     \
    X(list_stores, list_stores)                         \
    X(get_store, get_store)                             \
    X(create_store, create_store)                       \
    X(update_store, update_store)                       \
    X(delete_store, delete_store)                       \
    X(list_store_groups, list_store_groups)             \
    X(create_store_group, create_store_group)           \
    X(update_store_group, update_store_group)           \
    X(delete_store_group, delete_store_group)           \
    X(list_marketplaces, list_marketplaces)             \
    X(add_store_authorization, add_store_authorization) \
    X(import_product_costs, import_product_costs)       \
    X(list_product_costs, list_product_costs)           \
    X(compute_profit, compute_profit)                   \
    X(get_active_formula, get_active_formula)           \
    X(dashboard_summary, dashboard_summary)             \
    X(store_overview, store_overview)                   \
    X(get_sync_freshness, get_sync_freshness)           \
    X(list_mcp_capabilities, list_mcp_capabilities)     \
    X(list_mcp_tokens, list_mcp_tokens)                 \
    X(issue_mcp_token, issue_mcp_token)                 \
    X(revoke_mcp_token, revoke_mcp_token)               \
    X(mcp_audit_count, mcp_audit_count)                 \
    X(get_current_role, get_current_role)               \
    X(set_current_role, set_current_role)               \
    X(export_csv, export_csv)                           \
    X(backup_database, backup_database)                 \
    X(list_backups, list_backups)                       \
    X(db_integrity_check, db_integrity_check)           \
    X(restore_database, restore_database)               \
    X(delete_backup, delete_backup)                     \
    X(get_backup_dir, get_backup_dir)                   \
    X(set_backup_dir, set_backup_dir)                   \
    X(reset_backup_dir, reset_backup_dir)               \
    X(list_provider_accounts, list_provider_accounts)   \
    X(save_provider_account, save_provider_account)     \
    X(delete_provider_account, delete_provider_account) \
    X(list_ai_models, list_ai_models)                   \
    X(save_ai_model, save_ai_model)                     \
    X(delete_ai_model, delete_ai_model)                 \
    X(set_ai_model_enabled, set_ai_model_enabled)       \
    X(set_default_ai_model, set_default_ai_model)       \
    X(get_active_ai_model, default_model_for_kind)      \
    X(test_model_connection, test_model_connection)     \
    X(test_provider_config, test_provider_config)       \
    X(check_listing_compliance, check_compliance)       \
    X(save_listing_draft, upsert_listing_draft)         \
    X(list_listing_drafts, list_listing_drafts)         \
    X(confirm_listing_draft, confirm_listing_draft)     \
    X(apply_listing_draft, apply_listing_draft)         \
    X(generate_listing, generate_listing)               \
    X(upsert_keyword, upsert_keyword)                   \
    X(rank_keywords, rank_keywords)                     \
    X(save_product_candidate, save_product_candidate)   \
    X(rank_product_candidates, rank_product_candidates) \
    X(set_candidate_status, set_candidate_status)       \
    X(is_demo_seeded, is_demo_seeded)                   \
    X(seed_demo_data, seed_demo_data)                   \
    X(clear_demo_data, clear_demo_data)                 \
    X(add_review, add_review)                           \
    X(list_reviews, list_reviews)                       \
    X(set_review_status, set_review_status)             \
    X(save_buyer_message, save_buyer_message)           \
    X(list_buyer_messages, list_buyer_messages)         \
    X(set_message_draft, set_message_draft)             \
    X(send_message_reply, send_message_reply)           \
    X(generate_message_reply, generate_message_reply)   \
    X(customer_stats, customer_stats)                   \
    X(list_products, list_products)                     \
    X(get_product, get_product)                         \
    X(upsert_product, upsert_product)                   \
    X(list_ad_search_terms, list_ad_search_terms)       \
    X(upsert_ad_search_term, upsert_ad_search_term)     \
    X(ppc_suggestions, ppc_suggestions)                 \
    X(create_ad_change_plan, create_ad_change_plan)     \
    X(list_ad_change_plans, list_ad_change_plans)       \
    X(approve_ad_change_plan, approve_ad_change_plan)   \
    X(reject_ad_change_plan, reject_ad_change_plan)     \
    X(apply_ad_change_plan, apply_ad_change_plan)       \
    X(rollback_ad_change_plan, rollback_ad_change_plan) \
    X(list_tax, list_tax)                               \
    X(tax_summary, tax_summary)                         \
    X(upsert_tax, upsert_tax)                           \
    X(list_returns, list_returns)                       \
    X(return_stats, return_stats)                       \
    X(upsert_return, upsert_return)                     \
    X(create_claim, create_claim)                       \
    X(list_claims, list_claims)                         \
    X(file_claim, file_claim)                           \
    X(approve_claim, approve_claim)                     \
    X(reimburse_claim, reimburse_claim)                 \
    X(reject_claim, reject_claim)                       \
    X(list_inventory, list_inventory)                   \
    X(replenishment_plans, replenishment_plans)         \
    X(upsert_inventory, upsert_inventory)               \
    X(create_alert, create_alert)                       \
    X(list_alerts, list_alerts)                         \
    X(set_alert_status, set_alert_status)               \
    X(open_alert_case, open_alert_case)                 \
    X(list_alert_cases, list_alert_cases)               \
    X(advance_alert_case, advance_alert_case)           \
    X(close_alert_case, close_alert_case)
// clang-format on
