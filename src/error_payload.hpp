#pragma once
// The rejection value of a failed command, in the page's JSON form.

#include <nlohmann/json.hpp>

#include "error.hpp"

namespace orvanta {

// {"code", "message"}, code first: the error's code and its display text.
nlohmann::ordered_json serialize_error_payload(AppError const& error);

}  // namespace orvanta
