#pragma once
// The scale benchmark's data: a seller with many stores and about the same
// number of rows in every business table, written in one transaction into a
// database the program's own start-up created. Deterministic: the same
// options give the same file content.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvanta::bench {

struct ScaleOptions {
    int64_t rows_per_table = 100'000;
    int64_t stores = 20;
    int64_t listing_drafts_per_store = 50;  // long texts; not one of the bulk tables
    uint64_t seed = 20261214;
};

struct ScaleData {
    std::vector<std::string> store_ids;  // in creation order
    int64_t rows_written = 0;
};

// Writes the data into "<data_dir>/app.db" (created and migrated by the
// program's start-up first). Aborts the process with a message on failure.
ScaleData generate_scale_data(std::filesystem::path const& data_dir, ScaleOptions const& options);

// The store ids the generator gives for `options` (without touching a file).
std::vector<std::string> scale_store_ids(ScaleOptions const& options);

// A deterministic product-cost CSV of `lines` rows (plus the header) for
// SKUs that are not in the generated data.
std::string scale_cost_csv(int64_t lines, uint64_t seed);

}  // namespace orvanta::bench
