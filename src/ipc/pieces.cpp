#include "ipc/pieces.hpp"

#include <utility>

namespace orvanta::ipc {

namespace {

// Room beyond a piece for the record that ends it, so every piece after the
// first is written into a buffer sized once. The first starts small: most
// answers are short and never cut.
constexpr size_t SLACK = size_t{16} * 1024;

}  // namespace

char const* piece_kind_name(PieceKind kind)
{
    switch (kind) {
    case PieceKind::List: return "list";
    case PieceKind::Head: return "head";
    case PieceKind::Tail: return "tail";
    case PieceKind::Text: return "text";
    }
    return "text";
}

std::optional<size_t> send_in_pieces(std::string text, PieceSink const& sink, PieceSizes sizes)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += sizes.rest) {
        ++count;
        if (!sink(text.substr(at, sizes.rest), PieceKind::Text)) return std::nullopt;
    }
    return count;
}

PieceWriter::PieceWriter(PieceSink sink, PieceSizes sizes) : m_sink(std::move(sink)), m_sizes(sizes)
{
    m_text.reserve(SLACK);
}

void PieceWriter::send(size_t length, PieceKind kind)
{
    // Every piece leaves through here: once the sink said no, it hears no more.
    if (!m_wanted) return;
    std::string rest;
    rest.reserve(m_sizes.rest + SLACK);
    rest.append(m_text, length);
    m_text.resize(length);
    ++m_pieces;
    if (!m_sink(std::exchange(m_text, std::move(rest)), kind)) m_wanted = false;
}

void PieceWriter::record_end()
{
    if (!m_sink || !m_wanted) return;
    size_t const size = m_text.size();
    if (m_pieces == 0) {
        // Until a whole piece's worth is known the answer may still fit one
        // text; only then do the first records leave, as a small first piece.
        if (m_first_cut == 0 && size >= m_sizes.first) m_first_cut = size;
        if (size < m_sizes.rest) return;
        if (m_head > 0) {
            send(m_head, PieceKind::Head);
            m_first_cut -= m_head;
        }
        if (m_first_cut < m_text.size()) send(m_first_cut);
    }
    if (m_text.size() >= m_sizes.rest) send(m_text.size());
}

std::optional<std::string> PieceWriter::finish()
{
    if (m_pieces == 0) return std::move(m_text);
    if (!m_wanted) return std::nullopt;
    if (m_list_end) {
        send(*m_list_end);
        if (!m_text.empty()) send(m_text.size(), PieceKind::Tail);
    } else {
        send(m_text.size());
    }
    return std::nullopt;
}

}  // namespace orvanta::ipc
