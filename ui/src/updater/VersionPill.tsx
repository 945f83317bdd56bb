// Header button showing the version and the state of the automatic update.
export default function VersionPill() {
  return null;
}
