// Walking the book lines from the start position and writing the book files.
#include <cstdio>
#include <map>

#include "book_builder.h"

// True when an own move of weight w out of a position total passes the filter.
bool book_move_kept(u32 weight, std::uint64_t total, unsigned minimum, double share) {
    if (weight < minimum || weight == 0) return false;
    return double(weight) * 100.0 >= share * double(total);
}

namespace {

// State of one walk: the source, the filter and the deepest remaining depth
// each position has been walked with (transpositions are walked once).
struct Walk {
    MoveSource& source;
    int colour;
    const BookOptions& options;
    std::set<u64>& keys;
    std::map<std::pair<u64, int>, int> walked;
};

}  // namespace

// Walks the position on the board with `left` plies to go.
static void walk_position(Walk& w, int left) {
    if (left <= 0) return;
    auto [place, fresh] = w.walked.try_emplace({Hashkey, side}, left);
    if (!fresh) {
        if (place->second >= left) return;
        place->second = left;
    }
    generate_moves();
    std::vector<WeightedMove> listed;
    w.source.moves(listed);
    if (listed.empty()) return;
    std::uint64_t total = 0;
    for (const WeightedMove& m : listed) total += m.weight;
    const bool own = side == w.colour;
    const unsigned minimum = w.source.minimum(w.options);
    for (const WeightedMove& m : listed) {
        if (own && !book_move_kept(m.weight, total, minimum, w.options.share)) continue;
        if (!make_move(m.move)) continue;
        if (own) w.keys.insert(Hashkey);
        walk_position(w, left - 1);
        unmake_move();
    }
}

// Walks the lines of a source for the book of one colour from the start position.
void book_walk(MoveSource& source, int colour, const BookOptions& options, std::set<u64>& keys) {
    setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    ply = 0;
    int depth = options.depth;
    if (depth > MAXPLY - 4) depth = MAXPLY - 4;
    Walk w{source, colour, options, keys, {}};
    walk_position(w, depth);
}

// Writes keys as 8-byte little-endian records (low word first); false on failure.
bool write_book_file(const std::string& path, const std::set<u64>& keys) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    for (u64 key : keys) {
        unsigned char record[8];
        for (int i = 0; i < 8; i++) record[i] = static_cast<unsigned char>(key >> (8 * i));
        ok = ok && std::fwrite(record, 1, sizeof record, f) == sizeof record;
    }
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}
