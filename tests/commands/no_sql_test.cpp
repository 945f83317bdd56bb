// Command bodies decode arguments, take the database lock and call services;
// every SQL statement lives under src/services/. This scan keeps it so.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The text of every string literal in C++ source, comments skipped; adjacent
// literals stay separate, which is fine as a statement's keyword opens its first one.
std::vector<std::string> string_literals(std::string const& source)
{
    std::vector<std::string> literals;
    size_t i = 0;
    auto const n = source.size();
    while (i < n) {
        // A line comment jumps to its newline, which the final branch then steps over; with no
        // newline the scan ends, and a "//" inside a string is never seen here because each
        // literal is consumed whole once its opening quote is reached.
        if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            if (i == std::string::npos) break;
        } else if (source.compare(i, 2, "/*") == 0) {
            i = source.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (source[i] == '\'') {
            // A character literal; skip it so a quote character does not open a string.
            ++i;
            while (i < n && source[i] != '\'') i += source[i] == '\\' ? 2 : 1;
            // Steps over the closing quote; an escaped quote as in '\'' was jumped by two above,
            // so it does not end the literal early.
            ++i;
        } else if (source.compare(i, 2, "R\"") == 0) {
            // The delimiter is whatever lies between R" and the parenthesis: R"sql(...)sql" gives
            // "sql" and a close mark of )sql". This branch runs before the plain-quote one so that
            // a raw literal is not read as an ordinary string.
            auto open = source.find('(', i + 2);
            if (open == std::string::npos) break;
            auto close_mark = ")" + source.substr(i + 2, open - i - 2) + "\"";
            auto close = source.find(close_mark, open + 1);
            if (close == std::string::npos) break;
            // Raw contents are kept verbatim, without the surrounding parentheses.
            literals.push_back(source.substr(open + 1, close - open - 1));
            i = close + close_mark.size();
        } else if (source[i] == '"') {
            std::string text;
            ++i;
            while (i < n && source[i] != '"') {
                // A backslash is copied together with the character after it, so an escaped quote
                // does not close the literal and escapes stay as written.
                if (source[i] == '\\' && i + 1 < n) text += source[i++];
                text += source[i++];
            }
            // Steps past the closing quote; an unclosed literal still yields its text up to the
            // end of the source.
            ++i;
            literals.push_back(std::move(text));
        } else {
            // Identifiers and every other character are skipped one at a time.
            ++i;
        }
    }
    return literals;
}

bool is_sql(std::string const& literal)
{
    // A keyword matches only in the shape of a statement and in upper case. For example, "SELECT
    // id" passes through SELECT\s+[\w*(], but a bare "UPDATE" has no SET after it and does not
    // match. In "请选择 SELECT 项" the byte after the space is not an ASCII word character, so SELECT
    // does not match there either. Being static, the regex is compiled once.
    static std::regex const statement{
        R"(\b(SELECT\s+(DISTINCT\s+)?[\w*(]|INSERT\s+(OR\s+\w+\s+)?INTO\b|UPDATE\s+\w+\s+SET\b|DELETE\s+FROM\b|CREATE\s+(TEMP\s+|UNIQUE\s+)?(TABLE|INDEX|VIEW|TRIGGER)\b|PRAGMA\s+\w|REPLACE\s+INTO\b|DROP\s+(TABLE|INDEX|VIEW|TRIGGER)\b|ALTER\s+TABLE\b|WITH\s+(RECURSIVE\s+)?\w+\s+AS\b))"};
    return std::regex_search(literal, statement);
}

std::string read_file(fs::path const& path)
{
    // Binary mode keeps the bytes exactly as stored, with no newline translation.
    std::ifstream in{path, std::ios::binary};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(NoSqlInCommands, ScannerFindsStatementsAndOnlyThem)
{
    struct Case {
        std::string source;
        bool holds_sql;
    };
    // The fourth case splits its UPDATE over two adjacent literals; the first one alone already
    // reads "UPDATE app_config SET", which is enough to match.
    std::vector<Case> const cases = {
        {R"src(db::query(c, "SELECT id FROM store", {});)src", true},
        {R"src(db::execute(c, "INSERT INTO t (a) VALUES (?1)", {a});)src", true},
        {R"src(db::execute(c, "INSERT OR IGNORE INTO t (a) VALUES (?1)", {a});)src", true},
        {"db::execute(c,\n    \"UPDATE app_config SET deleted_at = 1 \"\n    \"WHERE key = ?1\", {k});", true},
        {R"src(db::execute(c, "DELETE FROM t WHERE id = ?1", {id});)src", true},
        {R"src(db::query_one(c, "PRAGMA integrity_check", {});)src", true},
        {R"src(auto s = R"sql(CREATE TABLE t (a TEXT))sql";)src", true},
        {R"src(auto s = "WITH recent AS (SELECT 1) SELECT * FROM recent";)src", true},
        // Messages, identifiers and comments are no statements.
        {R"src(fail(AppError::invalid_input("请选择 SELECT 项"));)src", false},
        {R"src(command<&delete_config>("delete_config", {"key"});)src", false},
        {"// SELECT id FROM store is what the service runs\nint x = 0;", false},
        {"/* DELETE FROM t */ auto q = '\"'; auto m = \"ok\";", false},
        {R"src(auto label = "UPDATE";)src", false},
    };
    for (auto const& [source, holds_sql] : cases) {
        auto literals = string_literals(source);
        // A source counts as holding SQL if any single literal in it matches; on a mismatch the
        // source is printed.
        EXPECT_EQ(std::any_of(literals.begin(), literals.end(), is_sql), holds_sql) << source;
    }
}

TEST(NoSqlInCommands, CommandSourcesHoldNoSql)
{
    // The root comes from a build-time macro. directory_iterator reads only this folder, not its
    // subfolders.
    auto const folder = fs::path{ORVANTA_SOURCE_DIR} / "src" / "commands";
    ASSERT_TRUE(fs::is_directory(folder)) << folder;

    size_t scanned = 0;
    for (auto const& entry : fs::directory_iterator{folder}) {
        auto const& path = entry.path();
        // Only .cpp and .hpp files are scanned and counted.
        if (path.extension() != ".cpp" && path.extension() != ".hpp") continue;
        ++scanned;
        for (auto const& literal : string_literals(read_file(path)))
            if (is_sql(literal))
                ADD_FAILURE() << path.filename().string() << " holds SQL; move it into src/services/: " << literal;
    }
    // Requiring more than ten files keeps the test from passing without checking anything when the
    // folder is wrong or emptied.
    EXPECT_GT(scanned, 10u);
}

}  // namespace
