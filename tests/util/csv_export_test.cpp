/*
 * Drives the export_csv command through the application fixture and checks the file it leaves in
 * the exports folder, byte for byte after the leading byte-order mark. The tests cover quoting in
 * the CSV dialect, an apostrophe prefix on cells that could be read as formulas, how a requested
 * name is cut to its last component, and which names are refused and with what payload. They also
 * cover the byte bound on names, replacement of an existing file, and failures from the CSV
 * writer, the file system and argument decoding.
 */
#include <gtest/gtest.h>

#include "support/app_fixture.hpp"
#include "util/file_io.hpp"
#include "util/text.hpp"

namespace orvanta::test {
namespace {

using commands::Json;
namespace fs = std::filesystem;

// The three bytes every exported file is expected to begin with, before the header line.
constexpr std::string_view BOM = "\xEF\xBB\xBF";

class CsvExport : public AppFixture {
protected:
    fs::path exports() const { return m_dir.path() / "exports"; }
    // A file that cannot be read yields the text "<missing>", so an absent export fails the
    // comparison with a readable value instead of stopping the test.
    std::string content(fs::path const& path) { return read_file(path).value_or("<missing>"); }
};

TEST_F(CsvExport, WritesTheDialectExactly)
{
    // A cell is quoted only when it holds a comma, quote, LF or CR, and inner quotes are doubled;
    // leading and trailing spaces, apostrophes and non-ASCII text stay bare. A record that is one
    // empty field is written as "" so its line is not blank, while two empty fields give a lone
    // comma. No headers at all gives the same "" line as one empty header.
    struct Case {
        std::string headers;
        std::string rows;
        std::string expected;  // after the byte-order mark
    };
    // Tables as JSON text: brace lists of string pairs would read as objects.
    Case const cases[] = {
        {R"(["a","b"])", R"([["x","y,z"],["1","2"]])", "a,b\nx,\"y,z\"\n1,2\n"},
        {R"(["q"])", R"([["say \"hi\""],["line\nbreak"],["cr\rhere"]])",
         "q\n\"say \"\"hi\"\"\"\n\"line\nbreak\"\n\"cr\rhere\"\n"},
        {R"([" pad ","12.50"])", R"([["  ","-3"]])", " pad ,12.50\n  ,-3\n"},
        {"[]", "[]", "\"\"\n"},
        {R"([""])", R"([[""],["x"]])", "\"\"\n\"\"\nx\n"},
        {R"(["",""])", R"([["",""]])", ",\n,\n"},
        {R"(["价格","名称"])", R"([["¥1","商品'a'"]])", "价格,名称\n¥1,商品'a'\n"},
    };
    // Every case writes t.csv, so each one replaces the file left by the case before it; the
    // answer is the written path as text.
    for (auto const& c : cases) {
        auto path = ok("export_csv",
                       {{"filename", "t.csv"}, {"headers", Json::parse(c.headers)}, {"rows", Json::parse(c.rows)}});
        EXPECT_EQ(path, text::path_text(exports() / "t.csv"));
        EXPECT_EQ(content(exports() / "t.csv"), std::string(BOM) + c.expected) << c.headers << c.rows;
    }
}

TEST_F(CsvExport, CellsThatWouldRunAsFormulasAreWrittenAsText)
{
    // A cell starting with =, +, -, @, tab or CR gets a leading apostrophe before quoting is
    // decided, so "'=HYPERLINK(...)" is then quoted for its comma and quotes, and "'\rcr" for its
    // CR. Cells read as plain numbers are kept, so "-3" and "-0.75" stay, while "-1.", "--" and
    // "-" are prefixed. An = later in a cell, as in "a=b", changes nothing, and headers follow the
    // same rule, with "=h" becoming "'=h".
    auto rows =
        Json::array({Json::array({"=HYPERLINK(\"http://x\",\"y\")", "+1+2", "-1+cmd|' /C calc'!A0", "@SUM(A1)"}),
                     Json::array({"\tlead", "\rcr", "-3", "-0.75"}), Json::array({"a=b", "--", "-", "-1."})});
    ok("export_csv", {{"filename", "f.csv"}, {"headers", {"=h", "b", "c", "d"}}, {"rows", rows}});
    EXPECT_EQ(content(exports() / "f.csv"),
              std::string(BOM) + "'=h,b,c,d\n"
                                 "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",'+1+2,'-1+cmd|' /C calc'!A0,'@SUM(A1)\n"
                                 "'\tlead,\"'\rcr\",-3,-0.75\n"
                                 "a=b,'--,'-,'-1.\n");
}

TEST_F(CsvExport, NamesAreCutToTheirLastComponentInsideExports)
{
    // A name keeps only its last component, with trailing slashes and "." components dropped
    // first. So "./x/./d.csv/." becomes d.csv and "../../evil.csv" lands inside exports, while
    // spaces inside a name are kept as given.
    std::pair<std::string, std::string> const cases[] = {
        {"../../evil.csv", "evil.csv"}, {"/tmp/abs.csv", "abs.csv"},      {"a/b/c.csv/", "c.csv"},
        {"./x/./d.csv/.", "d.csv"},     {" spaced .csv", " spaced .csv"},
    };
    for (auto const& [name, expected] : cases) {
        auto path = ok("export_csv", {{"filename", name}, {"headers", {"h"}}, {"rows", Json::array()}});
        EXPECT_EQ(path, text::path_text(exports() / expected)) << name;
        EXPECT_EQ(content(exports() / expected), std::string(BOM) + "h\n");
    }
    // evil.csv must not appear beside the exports folder either, only inside it.
    EXPECT_FALSE(fs::exists(m_dir.path() / "evil.csv"));

    // Names with no usable last component are refused as illegal, while empty or whitespace-only
    // names get their own message about being empty.
    for (auto name : {".", "..", "/", "a/..", "//"})
        EXPECT_EQ(err("export_csv", {{"filename", name}, {"headers", {"h"}}, {"rows", Json::array()}}),
                  payload("INVALID_INPUT", "参数无效: 非法文件名"))
            << name;
    for (auto name : {"", " \t\n"})
        EXPECT_EQ(err("export_csv", {{"filename", name}, {"headers", {"h"}}, {"rows", Json::array()}}),
                  payload("INVALID_INPUT", "参数无效: 导出文件名不能为空"));
}

TEST_F(CsvExport, ControlCharactersInTheNameAreRefused)
{
    // "x.csv\0.ovbak" would write "x.csv" while answering another name.
    std::string const names[] = {std::string("x.csv\0.ovbak", 12), "a\nb.csv", "tab\t.csv", "del\x7f.csv",
                                 "c1\xc2\x9f.csv", "\x1b[31m.csv",
                                 // Characters that hide or reorder what the name shows.
                                 "report_\u202evsc.exe", "line\u2028break.csv", "zero\u200bwidth.csv", "\ufeffbom.csv",
                                 "arabic\u061c.csv", "isolate\u2066x.csv"};
    // Each name is refused with the same illegal-name payload: ASCII control bytes including the
    // embedded NUL and DEL, a C1 control, and the listed format and separator characters.
    for (auto const& name : names)
        EXPECT_EQ(err("export_csv", {{"filename", name}, {"headers", {"h"}}, {"rows", Json::array()}}),
                  payload("INVALID_INPUT", "参数无效: 非法文件名"))
            << name;
    EXPECT_FALSE(fs::exists(exports() / "x.csv"));
    // Other non-ASCII text is a name like any other.
    EXPECT_EQ(ok("export_csv", {{"filename", "报表\xc2\xa0.csv"}, {"headers", {"h"}}, {"rows", Json::array()}}),
              text::path_text(exports() / "报表\xc2\xa0.csv"));
}

// The bound counts the bytes of the file's own name ("报" is three), not of folders before it.
TEST_F(CsvExport, NamesLongerThanTheBoundAreRefusedInWords)
{
    // 193 bytes of 'a', three for "报" and four for ".csv" make exactly 200 bytes, the longest name
    // accepted.
    std::string const longest = std::string(193, 'a') + "报.csv";
    auto export_named = [&](std::string const& name) {
        return call("export_csv", {{"filename", name}, {"headers", {"h"}}, {"rows", Json::array()}});
    };
    EXPECT_EQ(export_named(longest).json(), text::path_text(exports() / longest));
    // The 100-byte folder is dropped with the rest of the path, so the same 200-byte name is
    // written again.
    EXPECT_EQ(export_named(std::string(100, 'd') + "/" + longest).json(), text::path_text(exports() / longest));

    // These are 201, 300 and 300 bytes long: one byte over the bound is enough for the refusal,
    // whatever the name ends with.
    for (auto const& name : {"b" + longest, std::string(300, 'a'), std::string(296, 'a') + ".csv"}) {
        auto answer = export_named(name);
        EXPECT_FALSE(answer.ok) << name.size();
        EXPECT_EQ(answer.json(), payload("INVALID_INPUT", "参数无效: 文件名过长，最多 200 字节")) << name.size();
    }
    // Only the one accepted file exists, written twice, so none of the refused names left a file.
    EXPECT_EQ(std::distance(fs::directory_iterator(exports()), fs::directory_iterator()), 1);
}

TEST_F(CsvExport, SecondExportReplacesTheFirst)
{
    ok("export_csv",
       {{"filename", "r.csv"}, {"headers", {"a", "b"}}, {"rows", Json::parse(R"([["1","2"],["3","4"]])")}});
    // The second export replaces r.csv instead of appending to it, so only its own header line
    // remains.
    ok("export_csv", {{"filename", "r.csv"}, {"headers", {"z"}}, {"rows", Json::array()}});
    EXPECT_EQ(content(exports() / "r.csv"), std::string(BOM) + "z\n");
}

TEST_F(CsvExport, FieldCountMismatchWritesNothing)
{
    // The header counts as the first record, so a one-field row after two-field records fails in
    // the writer, and its message follows the command's prefix.
    EXPECT_EQ(err("export_csv",
                  {{"filename", "m.csv"}, {"headers", {"a", "b"}}, {"rows", Json::parse(R"([["1","2"],["3"]])")}}),
              payload("INTERNAL",
                      "写 CSV 行失败: CSV error: found record with 1 fields, but the previous record has 2 fields"));
    // Even an empty header list fixes the field count at zero, so a one-field row fails.
    EXPECT_EQ(
        err("export_csv", {{"filename", "m.csv"}, {"headers", Json::array()}, {"rows", Json::parse(R"([["x"]])")}}),
        payload("INTERNAL",
                "写 CSV 行失败: CSV error: found record with 1 fields, but the previous record has 0 fields"));
    EXPECT_FALSE(fs::exists(exports() / "m.csv"));
}

TEST_F(CsvExport, FileSystemObstaclesAreIoErrors)
{
    // A non-empty directory at the target name cannot be replaced by the file, so the error
    // carries the system's text for a directory.
    fs::create_directories(exports() / "taken.csv" / "inner");
    auto rejected = err("export_csv", {{"filename", "taken.csv"}, {"headers", {"h"}}, {"rows", Json::array()}});
    EXPECT_EQ(rejected, payload("IO_ERROR", "IO 错误: Is a directory (os error 21)"));

    fs::remove_all(exports());
    // With exports itself a regular file, the folder cannot be used; only the error code is
    // compared.
    write_file(exports(), "a file where the folder goes").value();
    rejected = err("export_csv", {{"filename", "x.csv"}, {"headers", {"h"}}, {"rows", Json::array()}});
    EXPECT_EQ(rejected["code"], "IO_ERROR");
}

TEST_F(CsvExport, CellsMustBeTextsAndTheDataDirectoryMustBeKnown)
{
    // Cell types are checked when the arguments are decoded, and that error is a bare JSON string
    // naming the argument, not a coded payload.
    EXPECT_EQ(err("export_csv", {{"filename", "x.csv"}, {"headers", {"h"}}, {"rows", Json::parse("[[1]]")}}),
              Json("invalid args `rows` for command `export_csv`: invalid type: integer `1`, expected a string"));
    // Without a data directory the export fails with IO_ERROR, and the exports folder is never
    // made.
    m_context.app.data_dir.reset();
    auto rejected = err("export_csv", {{"filename", "x.csv"}, {"headers", {"h"}}, {"rows", Json::array()}});
    EXPECT_EQ(rejected["code"], "IO_ERROR");
    EXPECT_TRUE(rejected["message"].get<std::string>().starts_with("获取数据目录失败: ")) << rejected;
    EXPECT_FALSE(fs::exists(exports()));
}

}  // namespace
}  // namespace orvanta::test
