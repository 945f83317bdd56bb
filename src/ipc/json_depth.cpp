#include "ipc/json_depth.hpp"

#include <fmt/core.h>

namespace orvanta::ipc {

bool nests_deeper_than(std::string_view text, size_t limit)
{
    size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
            continue;
        }
        switch (c) {
        case '"': in_string = true; break;
        case '[':
        case '{':
            if (++depth > limit) return true;
            break;
        case ']':
        case '}':
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return false;
}

Result<void> check_json_depth(std::string_view text)
{
    if (nests_deeper_than(text, MAX_JSON_DEPTH))
        return fail(AppError::json(fmt::format("JSON nested more than {} levels deep", MAX_JSON_DEPTH)));
    return {};
}

}  // namespace orvanta::ipc
