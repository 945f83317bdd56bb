#pragma once
// Status workflows shared by every domain: a row's status is a word in its
// `status` column, advanced one step at a time by one command each.

#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "error.hpp"

namespace orvanta::workflow {

// One workflow table and its texts. `table` is a constant of the code, never input.
struct Workflow {
    std::string_view table;
    std::string_view not_found;     // one placeholder: the id
    std::string_view wrong_status;  // two placeholders: the current status, then the required one
};

// The current status of row `id`; NotFound with the id when there is no such row.
Result<std::string> status_of(db::Connection& connection, Workflow const& flow, std::string_view id);

// Moves row `id` from `required` on: runs "UPDATE <table> SET <assignments>
// WHERE id = ?1 AND status = ?2" with `params` bound from ?3 on. A row in
// another status is refused with InvalidInput (current, required) and nothing
// is written; a row that is gone (or changed meanwhile) by the time of the
// write answers NotFound with the id.
Result<void> transition(db::Connection& connection, Workflow const& flow, std::string_view id,
                        std::string_view required, std::string_view assignments, std::vector<db::Param> params = {});

// NotFound with `text_with_id` when an UPDATE changed no row.
Result<void> require_changed(int changed, std::string_view text_with_id, std::string_view id);

}  // namespace orvanta::workflow
