#pragma once
// The sealed backup file: the vault-sealed standard base64 text of a
// VACUUM INTO snapshot, written and read a piece at a time, so memory stays
// flat whatever the size of the database.

#include <filesystem>

#include "crypto.hpp"
#include "error.hpp"
#include "util/descriptor.hpp"

namespace orvanta {

// Writes the backup file of the snapshot read from `in` to `out`: the
// snapshot's base64 text, sealed, in base64 again.
Result<void> seal_snapshot(CredentialVault const& vault, int in, int out);

// Opens a file named as a backup for reading: only a regular file no longer
// than any backup, and without waiting on a pipe or a device. Failures are
// "读取备份失败: ...".
Result<Descriptor> open_backup_file(std::filesystem::path const& path);

// Reads the backup file `in` to its end, or until it shows it is not a backup,
// and writes the snapshot inside it to `out` (none when `out` is negative).
// The fault answered is the one that opening the whole file at once would have
// answered first, and nothing of the file is quoted back. What reaches `out`
// is the snapshot only once this succeeds: the tag proves it last.
Result<void> unseal_backup(CredentialVault const& vault, int in, int out);

}  // namespace orvanta
