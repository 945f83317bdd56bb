#pragma once
// A restore, from the backup file to the live database: the checks a
// replacement for "app.db" must pass, the staging of a backup's database as
// "restore-staging.db" while the program runs, and the take-over of that file
// by the next start, before "app.db" is opened.

#include <filesystem>
#include <optional>
#include <string>

#include "crypto.hpp"
#include "database/db.hpp"
#include "error.hpp"
#include "state.hpp"

namespace orvanta {

inline constexpr char const* RESTORE_STAGING_FILE_NAME = "restore-staging.db";

// SQLite's own integrity check of the open database: "ok", or its first complaint.
Result<std::string> integrity_check(db::Connection& connection);

// Opens the file (creating it when missing) and answers the first line of
// "PRAGMA integrity_check": exactly "ok" for a sound file.
Result<std::string> check_db_file(std::filesystem::path const& path);

// How deep replacement_db_problem looks. Quick leaves out the comparison of
// every index with its table, which is most of the time on a large file and
// cannot fail for a file VACUUM INTO wrote (it builds every index afresh).
enum class DbCheck { Full, Quick };

// Whether a database file may replace "app.db": it must carry the SQLite
// header, pass the integrity check and hold a schema version this program
// opens (1 to the current one). Answers nothing when it may, else the reason;
// a failure of the check itself is check_db_file's error.
Result<std::optional<std::string>> replacement_db_problem(std::filesystem::path const& path,
                                                          DbCheck depth = DbCheck::Full);

// Opens a backup file and stages its database as "restore-staging.db" in
// `data_dir`, once it has passed the checks of a replacement for "app.db";
// a failed restore leaves any earlier staging file as it was.
Result<std::filesystem::path> stage_restore(CredentialVault const& vault, std::filesystem::path const& data_dir,
                                            std::filesystem::path const& backup_path);

// The next start replaces the database with a staged restore, so whatever is
// written after the staging would be lost: from then on the connection
// refuses every write, with this text. Reads, backups and further restores go on.
inline constexpr char const* RESTORE_PENDING_TEXT = "已暂存恢复，重启应用后生效；在此之前不能写入数据";
Result<void> refuse_writes_until_restart(DbMutex& db);

enum class TakeoverOutcome {
    NoStaging,  // no "restore-staging.db"
    TakenOver,  // it replaced "app.db"
    Discarded,  // it was unsound and is deleted
    SetAside,   // the rename failed; it is renamed so that no later start takes it over
    Kept,       // neither taken over nor moved: this run must take no write
};

// A staged restore is taken over by the next start or not at all: once a run
// has taken writes on the current database, a later take-over would throw
// them away. So a staging file the start could not take over does not stay
// under its name, and when it cannot be moved either, the run refuses writes.
struct Takeover {
    TakeoverOutcome outcome = TakeoverOutcome::NoStaging;
    // For a restore that did not happen: what the seller is told at start.
    std::string notice;
};

// Where a staging file that a start could not take over is set aside.
inline constexpr char const* FAILED_STAGING_FILE_NAME = "restore-staging.db.failed";
inline constexpr char const* RESTORE_FAILED_TITLE = "恢复未完成";
// Why writes are refused in a run whose staged restore is still waiting.
inline constexpr char const* STAGING_STUCK_TEXT =
    "暂存的恢复未能接管，也无法移开；为免下次启动接管它时丢失修改，本次运行不能写入数据。请排除问题后重启应用";

// Replaces "app.db" with a sound "restore-staging.db". The old "-wal" and
// "-shm" files are moved aside first and dropped only after the rename, so
// neither is applied to the restored file and a failed rename loses nothing.
// A start stopped between the two leaves them aside: the next start puts them
// back while the staging file is still there, and drops them once it is not.
// Start-up calls it before it opens "app.db"; the error is a log that cannot
// be put back, when "app.db" must not be opened.
Result<Takeover> take_over_restore_staging(std::filesystem::path const& data_dir);

}  // namespace orvanta
