/*
 * Builds a CSV document as one UTF-8 string: a byte order mark, the header record, then each row,
 * every record ended by a single newline. A field holding a comma, double quote, CR or LF is
 * wrapped in quotes with each inner quote doubled, so a"b is written as "a""b". Rows must have as
 * many fields as the header.
 */
#include "services/csv_export.hpp"

#include <fmt/core.h>

namespace orvanta {

namespace {

constexpr char const* BYTE_ORDER_MARK = "\xEF\xBB\xBF";

bool needs_quotes(std::string const& field) { return field.find_first_of(",\"\r\n") != std::string::npos; }

void append_record(std::string& out, std::vector<std::string> const& fields)
{
    // An empty record would be an empty line, which readers skip.
    if (fields.empty() || (fields.size() == 1 && fields.front().empty())) {
        // Written as one quoted empty field so the record still occupies a line.
        out += "\"\"\n";
        return;
    }
    bool first = true;
    for (auto const& field : fields) {
        if (!first) out += ',';
        first = false;
        if (!needs_quotes(field)) {
            out += field;
            continue;
        }
        out += '"';
        for (char c : field) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    out += '\n';
}

}  // namespace

Result<std::string> csv_document(std::vector<std::string> const& headers,
                                 std::vector<std::vector<std::string>> const& rows)
{
    std::string out = BYTE_ORDER_MARK;
    append_record(out, headers);
    for (auto const& row : rows) {
        // A row of another width fails the whole document; no partial text is returned.
        if (row.size() != headers.size())
            return fail(AppError::custom(
                fmt::format("写 CSV 行失败: CSV error: found record with {} fields, but the previous record has {} fields",
                            row.size(), headers.size())));
        append_record(out, row);
    }
    return out;
}

}  // namespace orvanta
