#pragma once
// A small CSV reader: comma-delimited, double-quote quoting (a doubled quote
// inside a quoted field is one quote), records ending at LF, CR or CR LF,
// empty lines skipped, a UTF-8 byte-order mark at the very start skipped.
// Records may have any number of fields.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::csv {

// Where the reader began reading a record: the byte offset (from 0) and line
// (from 1) right after the previous record's terminator, and the record's
// index (the first record is 0). Skipped empty lines belong to the next read,
// so they do not move a record's position; after a CR the LF of a CR LF pair
// is only consumed by the next read.
struct Position {
    uint64_t byte = 0;
    uint64_t line = 1;
    uint64_t record = 0;
};

struct Record {
    std::vector<std::string> fields;
    Position position;
};

enum class Trim { None, All };

// Every record of `text`; with Trim::All each field loses its surrounding
// (Unicode) white space.
std::vector<Record> read_records(std::string_view text, Trim trim = Trim::None);

}  // namespace orvanta::csv
