// The text encoder against the JSON library's own dump of the same value
// built as a tree (the way answers were written before): every command's
// result type, filled with awkward values, must come out byte for byte the same.

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>

#include <gtest/gtest.h>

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
#include "ipc/encode.hpp"
#include "services/listing/compliance.hpp"
#include "services/listing/draft.hpp"
#include "services/listing/generation.hpp"
#include "services/provider/accounts.hpp"
#include "services/provider/connection_test.hpp"
#include "services/provider/models.hpp"

namespace orvanta::ipc {
namespace {

// The tree the answers used to be built as.
template <typename T>
Json tree_of(T const& value)
{
    if constexpr (is_optional_v<T>) {
        return value ? tree_of(*value) : Json(nullptr);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_arithmetic_v<T>) {
        return Json(value);
    } else if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (is_vector<T>::value) {
        Json array = Json::array();
        for (auto const& element : value) array.push_back(tree_of(element));
        return array;
    } else if constexpr (is_named_enum<T>::value) {
        return Json(std::string(enum_name(value)));
    } else if constexpr (is_record<T>::value) {
        Json object = Json::object();
        auto one = [&](auto const& field) {
            Json encoded = tree_of(value.*(field.member));
            if (field.omit_when_null && encoded.is_null()) return;
            object[std::string(field.key)] = std::move(encoded);
        };
        std::apply([&](auto const&... field) { (one(field), ...); }, Record<T>::fields);
        return object;
    } else {
        static_assert(sizeof(T) == 0, "no tree for this type");
    }
}

std::string dumped(Json const& tree) { return without_markers(tree).dump(-1, ' ', true, Json::error_handler_t::replace); }

std::string const AWKWARD_TEXTS[] = {
    "",
    "plain",
    "店铺 é ü",
    std::string("nul\0in", 6),
    "\x01\x08\x09\x0a\x0c\x0d\x1f\x7f",
    "\"quoted\" \\ / slash",
    "\u2028\u2029",
    "\U0001F600 \U0010FFFF",
    "bad \xff byte",
    "\xc3",                  // cut off at the end
    "\xe4\xb8",              // cut off at the end
    "\xe0\x80\xaf",          // overlong
    "\xed\xa0\x80",          // surrogate
    "\xf4\x90\x80\x80",      // above U+10FFFF
    "\xc3\x28 \xe2\x82\x28", // broken by the next byte
    "\xc0\xaf\xf5\xfe",
};

double const AWKWARD_DOUBLES[] = {
    0.1, 1e21, -0.0, 1e-7, 0.0, 1.0, -1.5, 1e16, 1e15, 123456789.125, 1e308, 5e-324, -2.2250738585072014e-308,
    0.3, 100.0, 1e-5, 12.34, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
};

// Fills values of any encodable type, cycling through the awkward cases.
class Sampler {
public:
    explicit Sampler(size_t seed) : m_next(seed) {}

    template <typename T>
    T make()
    {
        size_t const n = m_next++;
        if constexpr (is_optional_v<T>) {
            if (n % 3 == 0) return std::nullopt;
            return make<typename T::value_type>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            return AWKWARD_TEXTS[n % std::size(AWKWARD_TEXTS)];
        } else if constexpr (std::is_same_v<T, bool>) {
            return n % 2 == 0;
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(AWKWARD_DOUBLES[n % std::size(AWKWARD_DOUBLES)]);
        } else if constexpr (std::is_integral_v<T>) {
            T const values[] = {0, 1, static_cast<T>(-1), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                                static_cast<T>(9007199254740993LL), 42};
            return values[n % std::size(values)];
        } else if constexpr (std::is_same_v<T, Json>) {
            Json const values[] = {nullptr, Json::parse(R"({"a":[1,2.5,"é"],"b":{"c":null}})"), Json("\u2028"), 1.0};
            return values[n % std::size(values)];
        } else if constexpr (is_vector<T>::value) {
            T out;
            for (size_t i = 0; i < n % 4; ++i) out.push_back(make<typename T::value_type>());
            return out;
        } else if constexpr (is_named_enum<T>::value) {
            return static_cast<T>(n % EnumNames<T>::names.size());
        } else if constexpr (is_record<T>::value) {
            T record{};
            std::apply([&](auto const&... field) {
                ((record.*(field.member) = make<typename std::decay_t<decltype(field)>::Member>()), ...);
            }, Record<T>::fields);
            return record;
        } else {
            static_assert(sizeof(T) == 0, "no sample for this type");
        }
    }

private:
    size_t m_next;
};

template <typename T>
struct ValueOf {
    using type = T;
};
template <typename T, typename E>
struct ValueOf<std::expected<T, E>> {
    using type = T;
};

template <auto Body>
void check_result(std::string_view name, std::set<std::string_view>& covered)
{
    using Value = typename ValueOf<typename commands::detail::Signature<decltype(Body)>::Return>::type;
    if constexpr (!std::is_void_v<Value>) {
        for (size_t seed = 0; seed < 60; ++seed) {
            auto value = Sampler(seed).make<Value>();
            ASSERT_EQ(encode_text(value), dumped(tree_of(value))) << name << ", sample " << seed;
        }
    }
    covered.insert(name);
}

}  // namespace
}  // namespace orvanta::ipc

// The bodies are named as the command table names them, from within its namespace.
namespace orvanta::commands {
namespace {

// Every command's result type, by command name and body.
#define ORVANTA_EACH_COMMAND(X)                                                                                        \
    X(greet, greet) X(get_system_info, get_system_info) X(get_all_config, get_all_config) X(get_config, get_config)  \
    X(set_config, set_config) X(delete_config, delete_config) X(list_stores, list_stores) X(get_store, get_store)     \
    X(create_store, create_store) X(update_store, update_store) X(delete_store, delete_store)                         \
    X(list_store_groups, list_store_groups) X(create_store_group, create_store_group)                                 \
    X(update_store_group, update_store_group) X(delete_store_group, delete_store_group)                               \
    X(list_marketplaces, list_marketplaces) X(add_store_authorization, add_store_authorization)                       \
    X(import_product_costs, import_product_costs) X(list_product_costs, list_product_costs)                           \
    X(compute_profit, compute_profit) X(get_active_formula, get_active_formula)                                       \
    X(dashboard_summary, dashboard_summary) X(store_overview, store_overview)                                         \
    X(get_sync_freshness, get_sync_freshness) X(list_mcp_capabilities, list_mcp_capabilities)                         \
    X(list_mcp_tokens, list_mcp_tokens) X(issue_mcp_token, issue_mcp_token) X(revoke_mcp_token, revoke_mcp_token)     \
    X(mcp_audit_count, mcp_audit_count) X(get_current_role, get_current_role)                                         \
    X(set_current_role, set_current_role) X(export_csv, export_csv) X(backup_database, backup_database)               \
    X(list_backups, list_backups) X(db_integrity_check, db_integrity_check) X(restore_database, restore_database)     \
    X(delete_backup, delete_backup) X(get_backup_dir, get_backup_dir) X(set_backup_dir, set_backup_dir)               \
    X(reset_backup_dir, reset_backup_dir) X(list_provider_accounts, list_provider_accounts)                           \
    X(save_provider_account, save_provider_account) X(delete_provider_account, delete_provider_account)               \
    X(list_ai_models, list_ai_models) X(save_ai_model, save_ai_model) X(delete_ai_model, delete_ai_model)             \
    X(set_ai_model_enabled, set_ai_model_enabled) X(set_default_ai_model, set_default_ai_model)                       \
    X(get_active_ai_model, default_model_for_kind) X(test_model_connection, test_model_connection)                   \
    X(test_provider_config, test_provider_config) X(check_listing_compliance, check_compliance)                       \
    X(save_listing_draft, upsert_listing_draft) X(list_listing_drafts, list_listing_drafts)                           \
    X(confirm_listing_draft, confirm_listing_draft) X(apply_listing_draft, apply_listing_draft)                       \
    X(generate_listing, generate_listing) X(upsert_keyword, upsert_keyword) X(rank_keywords, rank_keywords)           \
    X(save_product_candidate, save_product_candidate) X(rank_product_candidates, rank_product_candidates)             \
    X(set_candidate_status, set_candidate_status) X(is_demo_seeded, is_demo_seeded)                                   \
    X(seed_demo_data, seed_demo_data) X(clear_demo_data, clear_demo_data) X(add_review, add_review)                   \
    X(list_reviews, list_reviews) X(set_review_status, set_review_status)                                             \
    X(save_buyer_message, save_buyer_message) X(list_buyer_messages, list_buyer_messages)                             \
    X(set_message_draft, set_message_draft) X(send_message_reply, send_message_reply)                                 \
    X(generate_message_reply, generate_message_reply) X(customer_stats, customer_stats)                               \
    X(list_products, list_products) X(get_product, get_product) X(upsert_product, upsert_product)                     \
    X(list_ad_search_terms, list_ad_search_terms) X(upsert_ad_search_term, upsert_ad_search_term)                     \
    X(ppc_suggestions, ppc_suggestions) X(create_ad_change_plan, create_ad_change_plan)                               \
    X(list_ad_change_plans, list_ad_change_plans) X(approve_ad_change_plan, approve_ad_change_plan)                   \
    X(reject_ad_change_plan, reject_ad_change_plan) X(apply_ad_change_plan, apply_ad_change_plan)                     \
    X(rollback_ad_change_plan, rollback_ad_change_plan) X(list_tax, list_tax) X(tax_summary, tax_summary)             \
    X(upsert_tax, upsert_tax) X(list_returns, list_returns) X(return_stats, return_stats)                             \
    X(upsert_return, upsert_return) X(create_claim, create_claim) X(list_claims, list_claims)                         \
    X(file_claim, file_claim) X(approve_claim, approve_claim) X(reimburse_claim, reimburse_claim)                     \
    X(reject_claim, reject_claim) X(list_inventory, list_inventory) X(replenishment_plans, replenishment_plans)       \
    X(upsert_inventory, upsert_inventory) X(create_alert, create_alert) X(list_alerts, list_alerts)                   \
    X(set_alert_status, set_alert_status) X(open_alert_case, open_alert_case)                                         \
    X(list_alert_cases, list_alert_cases) X(advance_alert_case, advance_alert_case)                                   \
    X(close_alert_case, close_alert_case)

void check_every_result(std::set<std::string_view>& covered)
{
    using namespace orvanta::provider;
    using namespace orvanta::listing;
#define ORVANTA_CHECK_RESULT(name, body) ipc::check_result<&body>(#name, covered);
    ORVANTA_EACH_COMMAND(ORVANTA_CHECK_RESULT)
#undef ORVANTA_CHECK_RESULT
}

}  // namespace
}  // namespace orvanta::commands

namespace orvanta::ipc {
namespace {

TEST(Encode, EveryCommandResultMatchesTheTreeDump)
{
    std::set<std::string_view> covered;
    commands::check_every_result(covered);
    std::set<std::string_view> const all(commands::command_names().begin(), commands::command_names().end());
    EXPECT_EQ(covered, all);
}

TEST(Encode, AwkwardScalarsMatchTheTreeDump)
{
    for (auto const& text : AWKWARD_TEXTS) EXPECT_EQ(encode_text(text), dumped(Json(text))) << Json(text).dump(-1, ' ', true, Json::error_handler_t::replace);
    for (double value : AWKWARD_DOUBLES) EXPECT_EQ(encode_text(value), dumped(Json(value))) << value;
    for (int64_t value : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()})
        EXPECT_EQ(encode_text(value), dumped(Json(value)));
    EXPECT_EQ(encode_text(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(encode_text(0.1), "0.1");
    EXPECT_EQ(encode_text(1e21), "1e+21");
    EXPECT_EQ(encode_text(-0.0), "-0.0");
    EXPECT_EQ(encode_text(std::string("a\xff\xe2\x80\xa8\x01")), R"("a\ufffd\u2028\u0001")");
}

// Random byte strings weighted towards the bytes that matter to UTF-8, and
// random double bit patterns: both writers must agree on all of them.
TEST(Encode, RandomTextsAndDoublesMatchTheTreeDump)
{
    std::mt19937_64 random(20261214);
    unsigned char const alphabet[] = {'a', '"', '\\', 0x00, 0x1f, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0,
                                      0xc1, 0xc2, 0xdf, 0xe0, 0xe1, 0xec, 0xed, 0xee, 0xef, 0xf0, 0xf1, 0xf3, 0xf4,
                                      0xf5, 0xff};
    for (int round = 0; round < 50000; ++round) {
        std::string text(random() % 10, '\0');
        for (auto& c : text) c = static_cast<char>(alphabet[random() % std::size(alphabet)]);
        ASSERT_EQ(encode_text(text), dumped(Json(text))) << Json::binary({text.begin(), text.end()}).dump();
    }
    for (int round = 0; round < 50000; ++round) {
        auto bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        ASSERT_EQ(encode_text(value), dumped(Json(value))) << bits;
    }
}

}  // namespace
}  // namespace orvanta::ipc
