#include "util/csv_export.hpp"

#include <string_view>

#include <fmt/core.h>

namespace orvanta {

namespace {

constexpr char const* BYTE_ORDER_MARK = "\xEF\xBB\xBF";

bool needs_quotes(std::string const& field) { return field.find_first_of(",\"\r\n") != std::string::npos; }

// "-12" or "-0.8": a negative amount, which no spreadsheet runs.
bool is_negative_number(std::string_view field)
{
    if (field.size() < 2 || field.front() != '-') return false;
    field.remove_prefix(1);
    auto point = field.find('.');
    auto whole = field.substr(0, point);
    auto fraction = point == std::string_view::npos ? std::string_view("0") : field.substr(point + 1);
    auto all_digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return all_digits(whole) && all_digits(fraction);
}

// Reviews and buyer messages come from outside: a cell that a spreadsheet
// program would read as a formula is written behind a single quote, which
// those programs take as "text follows". Plain negative numbers stay numbers.
bool reads_as_formula(std::string const& field)
{
    if (field.empty() || std::string_view("=+-@\t\r").find(field.front()) == std::string_view::npos) return false;
    return !is_negative_number(field);
}

void append_field(std::string& out, std::string const& field)
{
    if (!needs_quotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void append_record(std::string& out, std::vector<std::string> const& fields)
{
    // An empty record would be an empty line, which readers skip.
    if (fields.empty() || (fields.size() == 1 && fields.front().empty())) {
        out += "\"\"\n";
        return;
    }
    bool first = true;
    for (auto const& field : fields) {
        if (!first) out += ',';
        first = false;
        append_field(out, reads_as_formula(field) ? "'" + field : field);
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
        if (row.size() != headers.size())
            return fail(AppError::custom(fmt::format(
                "写 CSV 行失败: CSV error: found record with {} fields, but the previous record has {} fields",
                row.size(), headers.size())));
        append_record(out, row);
    }
    return out;
}

}  // namespace orvanta
