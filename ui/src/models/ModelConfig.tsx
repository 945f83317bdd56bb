// Model configuration of the settings page: provider accounts and their models.
export default function ModelConfig() {
  return null;
}
