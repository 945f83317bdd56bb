#pragma once
// A large list answer leaves in pieces cut after whole records, so the first
// records reach the page while the rest are still being read, and no single
// step, here or on the main loop, carries the whole text. Joined in order,
// the pieces are exactly the answer's text: the first starts with '[', each
// later one with ',' (or, when the list ended at a cut, is the closing ']').
// Answers shorter than one piece keep to one text. An object around one long
// list leaves the same way, its list cut after whole records, with the text
// before the list (its head) and after it (its tail) as pieces of their own.
// Any other large answer leaves as plain pieces of its text, which the page
// joins before it reads them. Each piece goes with its kind, so the page
// never guesses the form from the text.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace orvanta::ipc {

// What one piece holds.
enum class PieceKind {
    List,  // records of a list: the first piece starts with '[', the others with ','; the last ends with ']'
    Head,  // an object's text up to the list it holds (ending with the list's key and ':')
    Tail,  // an object's text after that list, to its end
    Text,  // a plain piece of a text, read only once all are joined
};

// The name the page knows a kind by.
char const* piece_kind_name(PieceKind kind);

// Receives each piece as it is cut, in order (from the thread that encodes);
// answers false once nobody wants the rest of the answer (its page went away
// or dropped the request): the writer then stops, and the sink is handed
// nothing more of that answer.
using PieceSink = std::function<bool(std::string piece, PieceKind kind)>;

struct PieceSizes {
    size_t first = size_t{32} * 1024;  // small, so the first rows arrive early
    size_t rest = size_t{256} * 1024;
};

// Sends a text of at least one piece's length as pieces of that length;
// answers how many went out, or nothing once the sink stopped wanting them
// (the answer is cut).
std::optional<size_t> send_in_pieces(std::string text, PieceSink const& sink, PieceSizes sizes = {});

class PieceWriter {
public:
    // Without a sink nothing is cut: the whole text stays in one piece.
    explicit PieceWriter(PieceSink sink, PieceSizes sizes = {});

    // The text being written; append whole records only between record_end calls.
    std::string& text() { return m_text; }

    // Marks the end of a whole record: a cut may follow it.
    void record_end();

    // For an object around one list: call open_list before the list's '['
    // (what was written so far is the head) and close_list after its ']'
    // (what follows is the tail). Records are marked inside the list only.
    void open_list() { m_head = m_text.size(); }
    void close_list() { m_list_end = m_text.size(); }

    // Ends the answer. Answers its whole text when it was never cut; else
    // sends the rest as the last piece and answers nothing.
    std::optional<std::string> finish();

    // How many pieces went out.
    size_t pieces() const { return m_pieces; }

    // False once the sink wanted no more: stop writing, the answer is abandoned.
    bool wanted() const { return m_wanted; }

private:
    void send(size_t length, PieceKind kind = PieceKind::List);

    PieceSink m_sink;
    PieceSizes m_sizes;
    std::string m_text;
    size_t m_first_cut = 0;            // end of the first record past the first piece's size, while nothing was sent
    size_t m_head = 0;                 // length of the head of an object around the list (none: 0)
    std::optional<size_t> m_list_end;  // where that object's list ended, once it has
    size_t m_pieces = 0;
    bool m_wanted = true;
};

}  // namespace orvanta::ipc
