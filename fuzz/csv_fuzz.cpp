// The CSV reader and the cost-row decoder on any text: records are read in
// order without going past the text, and every data row decodes against the
// first record as header or answers an error.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "util/cost_csv.hpp"
#include "util/csv.hpp"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    for (auto trim : {orvanta::csv::Trim::None, orvanta::csv::Trim::All}) {
        auto const records = orvanta::csv::read_records(text, trim);
        uint64_t previous = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            auto const& position = records[i].position;
            if (position.record != i || position.byte > size || position.byte < previous) std::abort();
            previous = position.byte;
        }
        if (records.empty()) continue;
        for (size_t i = 1; i < records.size(); ++i) {
            auto row = orvanta::decode_cost_row(records.front().fields, records[i]);
            if (!row && row.error().empty()) std::abort();
        }
    }
    orvanta::parse_finite_decimal(text);
    return 0;
}
