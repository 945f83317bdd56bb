/*
 * Reader splits text into records with a character-at-a-time state machine that tracks the byte
 * offset, line and record count. read_records runs it to the end and can trim each field.
 */
#include "util/csv.hpp"

#include "util/text.hpp"

namespace orvanta::csv {

namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

enum class State { StartField, InField, InQuoted, AfterQuote };

bool is_terminator(char c) { return c == '\n' || c == '\r'; }

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text)
    {
        // The mark is skipped only at offset 0, so a mark later in the text stays field content.
        if (m_text.starts_with(UTF8_BOM)) m_at = UTF8_BOM.size();
    }

    // Reads the next record; false at the end of the text.
    bool next(Record& record)
    {
        record.fields.clear();
        record.position = {m_at, m_line, m_records};
        // Empty lines and the LF of a CR LF pair come before the record.
        while (m_at < m_text.size() && is_terminator(m_text[m_at])) consume();
        // Text that is only line breaks, or that ends with one, yields no extra empty record.
        if (m_at >= m_text.size()) return false;

        std::string field;
        State state = State::StartField;
        while (m_at < m_text.size()) {
            char c = m_text[m_at];
            consume();
            switch (state) {
            case State::AfterQuote:
                // A doubled quote inside quotes is one literal quote, so the input "a""b" reads as
                // a"b.
                if (c == '"') {
                    field += '"';
                    state = State::InQuoted;
                    break;
                }
                // Anything else ends the quoted part as an unquoted character
                // would; text after a closing quote is kept as it stands.
                [[fallthrough]];
            case State::StartField:
            case State::InField:
                // A quote opens quoting only at the start of a field; anywhere else it is kept as
                // a character.
                if (state == State::StartField && c == '"') {
                    state = State::InQuoted;
                } else if (c == ',') {
                    record.fields.push_back(std::move(field));
                    field.clear();
                    state = State::StartField;
                } else if (is_terminator(c)) {
                    return finish(record, field);
                } else {
                    field += c;
                    state = State::InField;
                }
                break;
            case State::InQuoted:
                if (c == '"') state = State::AfterQuote;
                else field += c;
                break;
            }
        }
        // Text that ends without a terminator, even inside an open quote, still gives a last
        // record.
        return finish(record, field);
    }

private:
    void consume()
    {
        if (m_text[m_at] == '\n') ++m_line;
        ++m_at;
    }

    bool finish(Record& record, std::string& field)
    {
        // The last field is always pushed, so a trailing comma adds an empty field.
        record.fields.push_back(std::move(field));
        ++m_records;
        return true;
    }

    std::string_view m_text;
    uint64_t m_at = 0;
    uint64_t m_line = 1;
    uint64_t m_records = 0;
};

}  // namespace

std::vector<Record> read_records(std::string_view text, Trim trim)
{
    std::vector<Record> records;
    Reader reader(text);
    Record record;
    while (reader.next(record)) {
        // Trimming runs after parsing, so spaces inside quotes are trimmed too.
        if (trim == Trim::All)
            for (auto& field : record.fields) field = text::trim(field);
        // next() clears the fields first, so the moved-from record can be filled again.
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace orvanta::csv
