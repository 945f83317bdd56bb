// Records of the settings page's backup commands.

// One backup file of the backup folder, newest first in `list_backups`.
export interface BackupInfo {
  name: string;
  path: string;
  sizeBytes: number;
  // Local "%Y-%m-%d %H:%M:%S", empty when the system gives no time.
  modifiedAt: string;
}
