#pragma once
// Local, rule-based check of listing copy: banned or exaggerated claims, the
// title length, must-include keywords and a standing A+ reminder.

#include <optional>
#include <string>
#include <vector>

#include "ipc/record.hpp"

namespace orvanta::listing {

inline constexpr size_t TITLE_LIMIT = 200;

struct ComplianceInput {
    std::string title;
    std::vector<std::string> bullets;
    std::optional<std::string> search_terms;
    std::vector<std::string> target_keywords;
    std::optional<std::string> target_locale;
};

struct ComplianceCheck {
    std::string label;
    std::string level;  // "pass", "warn" or "fail"
    std::string detail;
};

struct ComplianceResult {
    bool passed = true;
    std::vector<ComplianceCheck> checks;
};

// Never fails; the description is never part of the check.
ComplianceResult check_compliance(ComplianceInput const& input);

// Full Unicode lower-case mapping of UTF-8 text.
std::string lower_case(std::string const& text);

}  // namespace orvanta::listing

ORVANTA_RECORD(orvanta::listing::ComplianceInput,
               orvanta::ipc::field("title", &orvanta::listing::ComplianceInput::title),
               orvanta::ipc::defaulted("bullets", &orvanta::listing::ComplianceInput::bullets),
               orvanta::ipc::field("searchTerms", &orvanta::listing::ComplianceInput::search_terms),
               orvanta::ipc::defaulted("targetKeywords", &orvanta::listing::ComplianceInput::target_keywords),
               orvanta::ipc::field("targetLocale", &orvanta::listing::ComplianceInput::target_locale));

ORVANTA_RECORD(orvanta::listing::ComplianceCheck,
               orvanta::ipc::field("label", &orvanta::listing::ComplianceCheck::label),
               orvanta::ipc::field("level", &orvanta::listing::ComplianceCheck::level),
               orvanta::ipc::field("detail", &orvanta::listing::ComplianceCheck::detail));

ORVANTA_RECORD(orvanta::listing::ComplianceResult,
               orvanta::ipc::field("passed", &orvanta::listing::ComplianceResult::passed),
               orvanta::ipc::field("checks", &orvanta::listing::ComplianceResult::checks));
