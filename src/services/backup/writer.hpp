#pragma once
// Making a backup: its name, the snapshot of the database, and the sealed
// file placed in the backup folder without ever replacing one.

#include <filesystem>
#include <optional>
#include <string>

#include "crypto.hpp"
#include "error.hpp"
#include "state.hpp"

namespace orvanta {

// The stem of a backup named `name` (absent or blank: "orvanta_" and the
// local time): the name without one trailing ".ovbak". A name with a "/",
// a control, format or separator character, or that is "." or "..", is refused.
Result<std::string> backup_stem(std::optional<std::string> const& name);

// Writes "<stem>.ovbak" into `dir` (created when missing), or "<stem>_2.ovbak"
// and so on when the name is taken, and answers its path. The database lock
// is taken for the copy of the database only, not while the copy is sealed and
// written. The plain copy (in `data_dir`'s work folder) is removed on every
// way out.
Result<std::filesystem::path> write_backup(DbMutex& db, CredentialVault const& vault,
                                           std::filesystem::path const& data_dir, std::filesystem::path const& dir,
                                           std::string const& stem);

}  // namespace orvanta
