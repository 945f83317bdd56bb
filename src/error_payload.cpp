/*
 * Turns an AppError into an ordered JSON object, with its code before its display message.
 */
#include "error_payload.hpp"

#include <string>

namespace orvanta {

nlohmann::ordered_json serialize_error_payload(AppError const& error)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["code"] = std::string(error.code());
    object["message"] = error.display();
    return object;
}

}  // namespace orvanta
