// updater: checks the signed update feed, downloads with progress messages,
// verifies the signature before anything is kept, and replaces the program
// file. Network and disk work runs on its own threads; answers and progress
// are posted back to the main loop.

#include <map>
#include <thread>

#include "logging.hpp"
#include "shell/gtk/app.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/plugins/plugins.hpp"
#include "shell/update_install.hpp"
#include "shell/update_manifest.hpp"

namespace orvanta::shell {
namespace {

// A page channel arrives as an object whose "__orvantaChannel" key holds the channel id.
struct ChannelRef {
    int64_t id = 0;
};
struct RidArgs {
    int64_t rid = 0;
};
// `on_event` is optional; without it the download runs with no progress messages.
struct DownloadArgs {
    int64_t rid = 0;
    std::optional<ChannelRef> on_event;
};

}  // namespace
}  // namespace orvanta::shell

ORVANTA_RECORD(orvanta::shell::ChannelRef, orvanta::ipc::field("__orvantaChannel", &orvanta::shell::ChannelRef::id));
ORVANTA_RECORD(orvanta::shell::RidArgs, orvanta::ipc::field("rid", &orvanta::shell::RidArgs::rid));
ORVANTA_RECORD(orvanta::shell::DownloadArgs, orvanta::ipc::field("rid", &orvanta::shell::DownloadArgs::rid),
               orvanta::ipc::field("onEvent", &orvanta::shell::DownloadArgs::on_event));

namespace orvanta::shell {
namespace {

// The manifest is small: the whole request has the HTTP client's usual 60 s.
constexpr long CHECK_TIMEOUT_SECONDS = 60;

// One checked update, kept under its rid. `busy` lets only one download or install run on it at a
// time. `verified` is filled only after a signature check has passed, and install requires it.
struct HeldUpdate {
    Update update;
    std::optional<std::vector<uint8_t>> verified;  // the downloaded, verified program
    bool busy = false;
};

// `date` becomes null when the feed gave none. `rid` is the handle the page passes back to
// download and install.
ipc::Json update_json(int64_t rid, Update const& update)
{
    return {{"rid", rid},
            {"currentVersion", update.current_version},
            {"version", update.version},
            {"date", update.date ? ipc::Json(*update.date) : ipc::Json(nullptr)},
            {"body", update.body}};
}

class UpdaterPlugin final : public Plugin {
public:
    UpdaterPlugin() : Plugin("updater")
    {
        serve({
            row("check", [this](App& app, Reply reply) { check(app, std::move(reply)); }),
            row("download",
                [this](App& app, DownloadArgs a, Reply reply) { download(app, a, false, std::move(reply)); }),
            row("download_and_install",
                [this](App& app, DownloadArgs a, Reply reply) { download(app, a, true, std::move(reply)); }),
            row("install", [this](App& app, RidArgs a, Reply reply) { install(app, a, std::move(reply)); }),
        });
    }

private:
    void check(App& app, Reply reply)
    {
        // The endpoints and version are copied so the worker thread reads no App state.
        auto endpoints = app.config().updater.endpoints;
        auto current = app.config().version;
        std::thread([this, endpoints, current, reply] {
            // Starts as an error, so an empty endpoint list answers with it.
            Result<std::optional<Update>> found = fail(AppError::custom("no update endpoint is configured"));
            // Endpoints are tried in order. A failed fetch records its error and moves on, while
            // the first manifest that arrives decides, even when select_update fails on it. If
            // every fetch fails, the last error is the answer.
            for (auto const& endpoint : endpoints) {
                auto manifest = https_get(endpoint, CHECK_TIMEOUT_SECONDS, MANIFEST_MAX_BYTES);
                if (!manifest) {
                    found = fail(manifest.error());
                    continue;
                }
                found = select_update(
                    std::string_view(reinterpret_cast<char const*>(manifest->data()), manifest->size()), current);
                break;
            }
            // The rid is assigned and the update stored on the main loop, so m_updates and
            // m_next_rid are only touched there.
            post_to_main([this, found = std::move(found), reply] {
                if (!found) return reply(rejected(found.error().text()));
                // When there is no newer update, the call resolves with no value.
                if (!*found) return reply(resolved());
                // Each successful check gets a fresh rid; entries from earlier checks stay in the
                // map.
                int64_t rid = m_next_rid++;
                m_updates[rid] = HeldUpdate{**found, std::nullopt, false};
                reply(resolved(update_json(rid, **found)));
            });
        }).detach();
    }

    HeldUpdate* held(int64_t rid)
    {
        auto it = m_updates.find(rid);
        return it == m_updates.end() ? nullptr : &it->second;
    }

    void download(App& app, DownloadArgs const& a, bool then_install, Reply reply)
    {
        auto* update = held(a.rid);
        if (!update) return reply(rejected("update not found: check for updates first"));
        if (update->busy) return reply(rejected("this update is already being downloaded or installed"));
        // Set here on the main loop and cleared only in the posted completion, so a second
        // download or install of the same rid is refused in the meantime.
        update->busy = true;
        auto channel = a.on_event ? std::optional<int64_t>(a.on_event->id) : std::nullopt;
        // Events are posted to the main loop before they reach the channel. With no channel they
        // are dropped.
        auto send = [&app, channel](ipc::Json event) {
            if (channel) post_to_main([&app, id = *channel, event = std::move(event)] { app.send_channel(id, event); });
        };
        // The update, public key and program path are copied into the thread, which never reads
        // m_updates.
        std::thread([this, rid = a.rid, info = update->update, pubkey = app.config().updater.pubkey,
                     program = app.executable_path(), send, then_install, reply] {
            DownloadCallbacks callbacks{
                .started =
                    [&](std::optional<uint64_t> length) {
                        ipc::Json data = ipc::Json::object();
                        if (length) data["contentLength"] = *length;
                        // contentLength is present only when the server announced a length.
                        send({{"event", "Started"}, {"data", data}});
                    },
                .progress =
                    [&](size_t chunk) {
                        // One Progress event per received chunk, carrying that chunk's size rather
                        // than a running total.
                        send({{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}});
                    },
            };
            auto bytes = https_get(info.url, 0, PROGRAM_MAX_BYTES, callbacks);
            // Verification runs over the whole download before anything is kept or installed. A
            // failed fetch becomes a failed outcome.
            Result<void> outcome =
                bytes ? verify_update(pubkey, info.signature, *bytes, info.version) : Result<void>(fail(bytes.error()));
            // Finished is sent once verification passes, so in download_and_install it comes
            // before the installation.
            if (outcome) send({{"event", "Finished"}});
            // In download_and_install the program file is replaced right away, still on the worker
            // thread.
            if (outcome && then_install) outcome = install_program_file(program, *bytes);
            post_to_main(
                [this, rid, outcome, bytes = outcome ? std::move(*bytes) : std::vector<uint8_t>(), reply]() mutable {
                    auto* update = held(rid);
                    // The entry is looked up again by rid because this runs later. A missing entry
                    // still gets its reply.
                    if (update) {
                        update->busy = false;
                        // The verified bytes are kept after download_and_install as well, so
                        // install can write them again.
                        if (outcome) update->verified = std::move(bytes);
                    }
                    if (!outcome) {
                        log::target(log::TARGET_LIB).warn("更新失败: {}", outcome.error().text());
                        return reply(rejected(outcome.error().text()));
                    }
                    reply(resolved());
                });
        }).detach();
    }

    void install(App& app, RidArgs const& a, Reply reply)
    {
        auto* update = held(a.rid);
        // Needs a download that passed verification. A rid whose download failed or never ran is
        // refused.
        if (!update || !update->verified)
            return reply(rejected("no verified download of this update: download it first"));
        if (update->busy) return reply(rejected("this update is already being downloaded or installed"));
        update->busy = true;
        // The verified bytes are copied into the thread, so the stored copy stays available for
        // another install.
        std::thread([this, rid = a.rid, bytes = *update->verified, program = app.executable_path(), reply] {
            auto outcome = install_program_file(program, bytes);
            post_to_main([this, rid, outcome, reply] {
                if (auto* update = held(rid)) update->busy = false;
                if (!outcome)
                    return reply(rejected(fmt::format("installing the update failed: {}", outcome.error().text())));
                reply(resolved());
            });
        }).detach();
    }

    std::map<int64_t, HeldUpdate> m_updates;
    // Rids start at 1 and only grow.
    int64_t m_next_rid = 1;
};

}  // namespace

std::unique_ptr<Plugin> updater_plugin() { return std::make_unique<UpdaterPlugin>(); }

}  // namespace orvanta::shell
