#pragma once
// The CSV dialect of exported tables: comma separated, LF after every
// record, fields quoted only when they must be, UTF-8 with a byte-order mark.

#include <string>
#include <vector>

#include "error.hpp"

namespace orvanta {

inline constexpr char const* EXPORTS_DIR_NAME = "exports";

// The byte-order mark and the header record, then every row. Every row must
// have as many fields as the header; the first that does not is the error
// "写 CSV 行失败: ..." and nothing is produced.
Result<std::string> csv_document(std::vector<std::string> const& headers,
                                 std::vector<std::vector<std::string>> const& rows);

}  // namespace orvanta
