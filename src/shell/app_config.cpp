/*
 * Builds the shell's AppConfig from raw sources: app.json decoded as AppConfigFile,
 * capability.json as a CapabilityGate, the window icon bytes and the updater public key. The
 * checks run in order, and the first one that fails returns a JSON error naming its source, so no
 * partial config is returned.
 */
#include "shell/app_config.hpp"

#include <fmt/core.h>

#include "util/codec.hpp"

namespace orvanta::shell {

namespace {

Result<ipc::Json> parse_json(std::string_view text, std::string_view what)
{
    auto parsed = ipc::Json::parse(text, nullptr, false);
    // A parse error and a valid document that is not an object, such as an array, both give the
    // same error, labelled with `what`.
    if (parsed.is_discarded() || !parsed.is_object())
        return fail(AppError::json(fmt::format("{}: not a JSON object", what)));
    return parsed;
}

}  // namespace

Result<AppConfig> parse_app_config(ConfigSources const& sources)
{
    auto app_json = TRY(parse_json(sources.app_json, "config/app.json"));
    auto file = ipc::decode<AppConfigFile>(app_json);
    if (!file) return fail(AppError::json(fmt::format("config/app.json: {}", file.error())));
    auto capability =
        TRY(CapabilityGate::from_json(TRY(parse_json(sources.capability_json, "config/capability.json"))));

    if (file->updater.endpoints.empty()) return fail(AppError::json("config/app.json: the updater needs an endpoint"));
    for (auto const& endpoint : file->updater.endpoints)
        if (!endpoint.starts_with("https://"))
            return fail(AppError::json(fmt::format("config/app.json: updater endpoint {} is not https", endpoint)));

    std::optional<std::vector<uint8_t>> icon;
    // Empty icon bytes mean no window icon. Any other size must equal WINDOW_ICON_BYTES exactly.
    if (!sources.window_icon_rgba.empty()) {
        if (sources.window_icon_rgba.size() != WINDOW_ICON_BYTES)
            return fail(AppError::json(
                fmt::format("window icon: {} bytes, expected {}", sources.window_icon_rgba.size(), WINDOW_ICON_BYTES)));
        icon.emplace(sources.window_icon_rgba.begin(), sources.window_icon_rgba.end());
    }

    // The public key file's content is base64-encoded into the updater config.
    return AppConfig{
        .product_name = std::move(file->product_name),
        .version = std::move(file->version),
        .identifier = std::move(file->identifier),
        .window = std::move(file->window),
        .page_source = sources.page_source,
        .dev_url = std::move(file->dev_url),
        .updater = UpdaterConfig{std::move(file->updater.endpoints), base64_encode(sources.updater_pubkey_file),
                                 std::move(file->updater.release_page)},
        .package = std::move(file->package),
        .bundle_icons = std::move(file->icons),
        .window_icon = std::move(icon),
        .capability = std::move(capability),
    };
}

}  // namespace orvanta::shell
