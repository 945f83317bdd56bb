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
    std::optional<std::string> whole;
    size_t counted = 0;
};

Written write_list(size_t count, size_t size, bool with_sink, PieceSizes sizes = {})
{
    Written written;
    PieceSink sink;
    if (with_sink)
        sink = [&](std::string piece) {
            written.pieces.push_back(std::move(piece));
            return true;
        };
    PieceWriter writer(sink, sizes);
    writer.text() += '[';
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) writer.text() += ',';
        writer.text() += '"' + std::string(size - 2, static_cast<char>('a' + i % 26)) + '"';
        writer.record_end();
    }
    writer.text() += ']';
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
    PieceSink two = [&](std::string piece) {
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

    got.clear();
    EXPECT_EQ(send_in_pieces(std::string(1000, 'y'), two, sizes), 2U);
    EXPECT_EQ(got.size(), 2U);
}

}  // namespace
}  // namespace orvanta::ipc
