#include "ipc/pieces.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta::ipc {
namespace {

// Writes `count` records of `size` bytes each as a list, the way a command
// answer is written; answers the pieces sent and what finish() returned.
struct Written {
    std::vector<std::string> pieces;
    std::vector<PieceKind> kinds;
    std::optional<std::string> whole;
    size_t counted = 0;
};

// The text around the list when it is written inside an object.
constexpr std::string_view HEAD = R"({"total":3,"items":)";
constexpr std::string_view TAIL = R"(,"note":"]"})";

Written write_list(size_t count, size_t size, bool with_sink, PieceSizes sizes = {}, bool in_object = false)
{
    Written written;
    PieceSink sink;
    if (with_sink)
        sink = [&](std::string piece, PieceKind kind) {
            written.pieces.push_back(std::move(piece));
            written.kinds.push_back(kind);
            return true;
        };
    PieceWriter writer(sink, sizes);
    if (in_object) {
        writer.text() += HEAD;
        writer.open_list();
    }
    writer.text() += '[';
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) writer.text() += ',';
        writer.text() += '"' + std::string(size - 2, static_cast<char>('a' + i % 26)) + '"';
        writer.record_end();
    }
    writer.text() += ']';
    if (in_object) {
        writer.close_list();
        writer.text() += TAIL;
    }
    written.whole = writer.finish();
    written.counted = writer.pieces();
    return written;
}

std::string expected_text(size_t count, size_t size)
{
    std::string text = "[";
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += '"' + std::string(size - 2, static_cast<char>('a' + i % 26)) + '"';
    }
    return text + ']';
}

TEST(Pieces, SmallAnswersAndAnswersWithoutASinkStayWhole)
{
    for (auto [count, size, sink] :
         {std::tuple<size_t, size_t, bool>{0, 10, true}, {3, 10, true}, {900, 250, true}, {5000, 300, false}}) {
        auto written = write_list(count, size, sink);
        EXPECT_TRUE(written.pieces.empty()) << count;
        ASSERT_TRUE(written.whole);
        EXPECT_EQ(*written.whole, expected_text(count, size));
        EXPECT_EQ(written.counted, 0U);
    }
}

// Joined in order, the pieces are the answer's text; each is cut after a
// whole record, the first small and the others about one piece long.
TEST(Pieces, LargeAnswersAreCutAfterWholeRecords)
{
    PieceSizes const sizes{};
    for (auto [count, size] : {std::pair<size_t, size_t>{2000, 300}, {20000, 101}, {3, 200000}, {1, 1000000}}) {
        auto written = write_list(count, size, true, sizes);
        EXPECT_FALSE(written.whole);
        ASSERT_FALSE(written.pieces.empty());
        EXPECT_EQ(written.counted, written.pieces.size());
        std::string joined;
        for (auto const& piece : written.pieces) joined += piece;
        EXPECT_EQ(joined, expected_text(count, size)) << count;
        for (auto kind : written.kinds) EXPECT_EQ(kind, PieceKind::List);

        EXPECT_EQ(written.pieces.front().front(), '[');
        for (size_t i = 0; i + 1 < written.pieces.size(); ++i) {
            auto const& piece = written.pieces[i];
            EXPECT_EQ(piece.back(), '"') << "piece " << i << " ends inside a record";
            auto const& next = written.pieces[i + 1];
            EXPECT_TRUE(next.front() == ',' || (i + 2 == written.pieces.size() && next == "]")) << "piece " << i + 1;
            EXPECT_LT(piece.size(), (i == 0 ? sizes.first : sizes.rest) + size + 1) << "piece " << i;
        }
        EXPECT_EQ(written.pieces.back().back(), ']');
        if (size < sizes.first) {
            EXPECT_LT(written.pieces.front().size(), sizes.first + size);
        }
    }
}

// An object around a list: its head and tail leave as pieces of their own,
// the list between them cut as a list is, so the page reads records as they
// come; a small one stays whole.
TEST(Pieces, AnObjectAroundAListLeavesAsHeadListPiecesAndTail)
{
    PieceSizes const exact{.first = 100, .rest = 100};
    for (auto [count, size, sizes] : {std::tuple<size_t, size_t, PieceSizes>{3, 10, {}},
                                      {5000, 300, {}},
                                      {2000, 37, {.first = 1024, .rest = 4096}},
                                      {3, 100, exact}}) {
        auto written = write_list(count, size, true, sizes, true);
        std::string const list = expected_text(count, size);
        if (list.size() < sizes.rest) {
            EXPECT_TRUE(written.pieces.empty());
            ASSERT_TRUE(written.whole);
            EXPECT_EQ(*written.whole, std::string(HEAD) + list + std::string(TAIL));
            continue;
        }
        EXPECT_FALSE(written.whole) << count;
        ASSERT_GE(written.pieces.size(), 4U) << count;
        EXPECT_EQ(written.counted, written.pieces.size());
        EXPECT_EQ(written.kinds.front(), PieceKind::Head);
        EXPECT_EQ(written.pieces.front(), HEAD);
        EXPECT_EQ(written.kinds.back(), PieceKind::Tail);
        EXPECT_EQ(written.pieces.back(), TAIL);
        std::string records;
        for (size_t i = 1; i + 1 < written.pieces.size(); ++i) {
            EXPECT_EQ(written.kinds[i], PieceKind::List) << i;
            auto const& piece = written.pieces[i];
            EXPECT_EQ(piece.front(), i == 1 ? '[' : piece == "]" ? ']' : ',') << "piece " << i;
            // Each ends after a whole record, or with the list's end.
            EXPECT_TRUE(piece.back() == '"' || piece.back() == ']') << "piece " << i;
            records += piece;
        }
        EXPECT_EQ(records, list) << count;
        EXPECT_EQ(written.pieces[written.pieces.size() - 2].back(), ']');
    }
}

TEST(Pieces, AListEndingAtACutEndsWithTheClosingBracketAlone)
{
    // Records of exactly one piece's length: every record is cut after.
    PieceSizes const sizes{.first = 100, .rest = 100};
    auto written = write_list(3, 100, true, sizes);
    ASSERT_EQ(written.pieces.size(), 4U);
    EXPECT_EQ(written.pieces.back(), "]");
    std::string joined;
    for (auto const& piece : written.pieces) joined += piece;
    EXPECT_EQ(joined, expected_text(3, 100));
}

// A sink that stops wanting pieces gets no further one, from a list or from
// a plain text, and the writer says so, so its caller stops reading rows.
TEST(Pieces, NothingMoreIsSentOnceTheSinkStopsWanting)
{
    PieceSizes const sizes{.first = 100, .rest = 100};
    std::vector<std::string> got;
    PieceSink two = [&](std::string piece, PieceKind /*kind*/) {
        got.push_back(std::move(piece));
        return got.size() < 2;
    };

    PieceWriter writer(two, sizes);
    writer.text() += '[';
    for (int i = 0; i < 10 && writer.wanted(); ++i) {
        if (i > 0) writer.text() += ',';
        writer.text() += '"' + std::string(150, 'x') + '"';
        writer.record_end();
    }
    EXPECT_FALSE(writer.wanted());
    writer.text() += ']';
    EXPECT_FALSE(writer.finish());
    EXPECT_EQ(got.size(), 2U);
    EXPECT_EQ(writer.pieces(), 2U);

    // A cut text answers no count, a whole one how many pieces it took.
    got.clear();
    EXPECT_EQ(send_in_pieces(std::string(1000, 'y'), two, sizes), std::nullopt);
    EXPECT_EQ(got.size(), 2U);
    PieceSink const all = [](std::string /*piece*/, PieceKind /*kind*/) { return true; };
    EXPECT_EQ(send_in_pieces(std::string(1000, 'y'), all, sizes), 10U);
}

// Whichever piece the sink refuses, it is handed nothing after that, even by
// a writer whose caller goes on writing records. A first short record and
// then one longer than a piece once made the first piece and the long record
// leave in one step, the second after the sink had said no.
TEST(Pieces, ASinkThatSaidNoIsHandedNothingMore)
{
    PieceSizes const sizes{.first = 100, .rest = 400};
    for (bool const in_object : {false, true}) {
        char const* form = in_object ? "object" : "list";
        // Refuses the first piece, then the second, ... until every piece was taken.
        for (size_t refused = 1;; ++refused) {
            size_t calls = 0;
            size_t after_no = 0;
            PieceSink sink = [&](std::string /*piece*/, PieceKind /*kind*/) {
                if (calls >= refused) ++after_no;
                return ++calls < refused;
            };
            PieceWriter writer(sink, sizes);
            if (in_object) {
                writer.text() += HEAD;
                writer.open_list();
            }
            writer.text() += '[';
            bool first = true;
            for (size_t size : {150, 1000, 30, 1000}) {
                if (!first) writer.text() += ',';
                first = false;
                writer.text() += '"' + std::string(size - 2, 'r') + '"';
                writer.record_end();
            }
            writer.text() += ']';
            if (in_object) {
                writer.close_list();
                writer.text() += TAIL;
            }
            EXPECT_FALSE(writer.finish());
            if (calls < refused) {
                // All pieces taken: a list of four, an object of six with its head and tail.
                EXPECT_EQ(calls, in_object ? 6U : 4U) << form;
                EXPECT_TRUE(writer.wanted());
                break;
            }
            EXPECT_EQ(after_no, 0U) << form << ", piece " << refused << " refused";
            EXPECT_FALSE(writer.wanted());
        }
    }
}

}  // namespace
}  // namespace orvanta::ipc
