#pragma once
// The half-written backup files in a backup folder: how they are named, and
// the cleaning of what stopped backups left there.
//
// A backup is written under a temporary name and renamed when it is whole.
// The name has no ".ovbak" extension, so a half-written file is never listed.
// Programs of several data folders may share one backup folder: the name
// carries a tag of the data folder whose program writes it (then the process
// and a random part), and the writer holds a lock on the file, so that each
// program removes only its own partial files that nobody is writing.

#include <filesystem>
#include <string>

#include "database/db.hpp"

namespace orvanta {

// The start of the names of the half-written backup files that the program
// of `data_dir` writes into a backup folder, which other data folders may share.
std::string partial_backup_prefix(std::filesystem::path const& data_dir);

// A fresh name for the half-written file of a backup, starting with `own_prefix`.
std::string partial_backup_name(std::string const& own_prefix);

// Removes what interrupted backups left in the backup folder `dir`: the
// half-written files of `own_prefix` that no backup is writing, and the plain
// snapshots earlier versions took there. Best effort: a leftover that cannot
// go stays harmless to the backup being made.
void remove_backup_leftovers(std::filesystem::path const& dir, std::string const& own_prefix);

// Removes the half-written backup files of `data_dir`'s program that backups
// stopped part-way left in the backup folder. Start-up calls it once the
// database is open; best effort.
void remove_stale_partial_backups(db::Connection& connection, std::filesystem::path const& data_dir);

}  // namespace orvanta
