/*
 * Applies the shared text nesting scan for this module, refusing over-deep JSON text with a Json
 * error before any parser runs.
 */
#include "ipc/json_depth.hpp"

#include <fmt/core.h>

#include "util/json_nesting.hpp"

namespace orvanta::ipc {

bool nests_deeper_than(std::string_view text, size_t limit) { return json_nests_deeper_than(text, limit); }

Result<void> check_json_depth(std::string_view text)
{
    if (nests_deeper_than(text, MAX_JSON_DEPTH))
        return fail(AppError::json(fmt::format("JSON nested more than {} levels deep", MAX_JSON_DEPTH)));
    return {};
}

}  // namespace orvanta::ipc
