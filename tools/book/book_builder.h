// The book builder: reads Polyglot books and PGN files on the engine's own
// board and writes the engine's two book files of position keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/board.h"

// ---------------------------------------------------------------------------
// Polyglot books (polyglot.cpp)
// ---------------------------------------------------------------------------
// One 16-byte big-endian Polyglot entry.
struct PolyglotEntry {
    u64 key;
    std::uint16_t move;
    std::uint16_t weight;
    u32 learn;
};

// Polyglot key of the position on the engine's board.
u64 polyglot_key();
// The engine move of the ply's move list that a Polyglot move names, or 0.
u32 polyglot_move_to_engine(std::uint16_t pg_move);
// Appends the whole entries of a Polyglot book held in memory and sorts them
// by key; a trailing partial entry is reported in `message` and ignored.
// Returns the number of entries read.
std::size_t polyglot_parse(const unsigned char* data, std::size_t size, std::vector<PolyglotEntry>& entries,
                           std::string& message);

// ---------------------------------------------------------------------------
// PGN files (pgn_reader.cpp)
// ---------------------------------------------------------------------------
// Games per move of a position: (Hashkey, side to move) -> move -> games.
using GameTally = std::map<std::pair<u64, int>, std::map<u32, u32>>;

struct PgnStats {
    int games = 0;       // games met in the text
    int used = 0;        // games whose moves were counted (whole or in part)
    int fen_skipped = 0; // games with a FEN tag, not counted
    int bad = 0;         // games with an unreadable move; the moves before it are counted
};

// The legal move of the ply's list named by a SAN text (suffixes !?+# allowed), or 0.
u32 san_to_move(std::string_view san);
// Reads PGN text and counts, for each position of the first `depth` plies of
// every game from the start position, the games that played each move.
// Problems go into `messages` as "<name>: ..." lines.
void pgn_parse(std::string_view text, const std::string& name, int depth, GameTally& tally, PgnStats& stats,
               std::vector<std::string>& messages);

// ---------------------------------------------------------------------------
// Walking the lines and writing the files (builder.cpp)
// ---------------------------------------------------------------------------
struct BookOptions {
    int depth = 20;          // plies from the start position
    double share = 10.0;     // percent of the position's weight (or games) an own move needs
    unsigned min_weight = 1; // Polyglot weight an own move needs
    unsigned min_games = 1;  // PGN games an own move needs
};

// A legal move of the current position with its weight or game count.
struct WeightedMove {
    u32 move;
    u32 weight;
};

// Source of the listed moves of the current position.
struct MoveSource {
    virtual ~MoveSource() = default;
    // Fills `out` with the legal moves listed for the position on the board
    // (the ply's move list generated), each once.
    virtual void moves(std::vector<WeightedMove>& out) = 0;
    // Smallest weight an own move needs.
    virtual unsigned minimum(const BookOptions& options) const = 0;
};

struct PolyglotSource : MoveSource {
    std::vector<PolyglotEntry> entries;  // sorted by key
    std::size_t illegal = 0;             // entries met whose move is not legal in their position
    void moves(std::vector<WeightedMove>& out) override;
    unsigned minimum(const BookOptions& options) const override { return options.min_weight; }
};

struct PgnSource : MoveSource {
    GameTally tally;
    void moves(std::vector<WeightedMove>& out) override;
    unsigned minimum(const BookOptions& options) const override { return options.min_games; }
};

// True when an own move of weight w out of a position total passes the filter.
bool book_move_kept(u32 weight, std::uint64_t total, unsigned minimum, double share);

// Walks the lines of `source` from the start position for the book of
// `colour` (WHITE or BLACK): that side's moves that pass the filter, every
// listed move of the other side, `options.depth` plies deep. Adds the keys
// of the positions after the kept own moves to `keys`.
void book_walk(MoveSource& source, int colour, const BookOptions& options, std::set<u64>& keys);

// Writes keys as 8-byte little-endian records (low word first); false on failure.
bool write_book_file(const std::string& path, const std::set<u64>& keys);
