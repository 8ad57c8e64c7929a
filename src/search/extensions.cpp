// Search extensions (checks, mate threats, single replies, recaptures,
// passed pawns, pawn endings) and enhanced transposition cutoffs.
#include <cstdlib>
#include <utility>

#include "eval/eval.h"
#include "search/extension_tables.h"
#include "search/probe.h"
#include "search/search.h"
#include "shell/settings.h"

// Ordering score of a capture that does not lose more than 15 by exchange.
constexpr int GOOD_CAPTURE = 100663296;

// Sets the recapture window of the children of a node whose window is (lo, hi).
void set_child_window(int lo, int hi) {
    const int t = RECAPTURE_NARROWING[ply < 10 ? ply : 10];
    td.recapture_lo = t - hi;
    td.recapture_hi = -(t + lo);
}

// Squares ahead of a pawn of the given colour on its own and the adjacent files.
static u64 front_span(int sq, int colour) {
    const int f = file_of(sq), r = row_of(sq);
    u64 files = 0x0101010101010101ULL << f;
    if (f > 0) files |= 0x0101010101010101ULL << (f - 1);
    if (f < 7) files |= 0x0101010101010101ULL << (f + 1);
    u64 rows;
    if (colour == WHITE)
        rows = (1ULL << (8 * r)) - 1;
    else
        rows = r == 7 ? 0 : ~((1ULL << (8 * (r + 1))) - 1);
    return files & rows;
}

// Extension for a pawn of colour `mover` that is passed on arriving at `to`.
static int passed_pawn_arrival(int to, int mover) {
    const u64 enemy_pawns = mover == WHITE ? Blackpawns : Whitepawns;
    if (front_span(to, mover) & enemy_pawns) return 0;
    const int rank = mover == WHITE ? 8 - row_of(to) : row_of(to) + 1;
    if (rank < 4 || rank > 7) return 0;
    const int phase = king_phase[mover == WHITE ? 0 : 1];
    return PASSED_PAWN_EXTENSION[phase & 3][7 - rank];
}

// Extension for a pawn (just moved, opponent to move) that is passed on arrival.
int passed_pawn_extension(u32 move) {
    const int to = move_to(move);
    if (board[to] != PAWN * -side) return 0;
    return passed_pawn_arrival(to, -side);
}

// The same before the pawn move of the side to move is made: a quiet move
// changes neither the enemy pawns nor the phase.
int passed_pawn_extension_unmade(u32 move) {
    return passed_pawn_arrival(move_to(move), side);
}

// Reduced extension of a root move (already made): checks and passed pawns.
int root_extension(u32 move) {
    int x = in_check ? 256 : 0;
    if (move_flags(move) & F_PAWN) x += passed_pawn_extension(move);
    return x > 256 ? 256 : x;
}

// Extension of one move (already made) at a node of depth d with base e.
int move_extension(int depth, int e, u32 move, int score, int lo, int hi) {
    const u32 flags = move_flags(move);
    // 1. The children's recapture window
    set_child_window(lo, hi);

    // 2. Check part (not for a checking capture that loses material)
    int c = (in_check && !((flags & F_CAPTURE) && score < GOOD_CAPTURE)) ? e + 256 : e;

    // 3. Recapture and passed-pawn part
    int o = 0;
    if (hply >= 2) {
        const u32 prev = game_history[hply - 2].move;
        if ((flags & F_CAPTURE) && (move_flags(prev) & F_CAPTURE) && !(prev & (u32(F_NULL) << 24)) &&
            score > GOOD_CAPTURE + 15 && move_to(move) == move_to(prev)) {
            const int captured = std::abs(int(game_history[hply - 1].captured));
            const int x = (score - GOOD_CAPTURE) - piece_value[captured] + evaluate_base() * side;
            if (td.recapture_lo <= x && x <= td.recapture_hi)
                o += depth <= 768 ? 256 : 256 - (256 * depth - 196608) / depth;
        }
    }
    if (flags & F_PAWN) o += passed_pawn_extension(move);

    // 4. Scaling and cap at one ply
    c = c * engine_settings.extensions / 100;
    if (o > 256) {
        o = 256;
        c = 0;
    } else if (c + o > 256) {
        c = 256 - o;
    }

    // 5. Halved beyond the extension ply limit
    if (ply > extension_ply_limit) {
        const int h = (c + o) / 2;
        c = h - o;
    }

    // 6. Capture into a pawn ending: probe whether it stays level
    const int captured = std::abs(int(game_history[hply - 1].captured));
    if ((flags & F_CAPTURE) && captured > PAWN && piece_mat[EVAL_LIGHT] == 0 && piece_mat[EVAL_DARK] == 0) {
        set_child_window(lo, hi);
        const int v = -search(-300, 300, depth - 768 + c);
        if (v > -300 && v < 300) c = 768;
    }
    return c + o;
}

// Index of a move in the current node's list, or -1.
static int list_index(u32 move) {
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i)
        if (move_stack[i].move == move) return i;
    return -1;
}

// Entry of the position after a move, probed with the other side to move.
static HashEntry* probe_child(u64 key) {
    side = -side;
    HashEntry* h = hash_probe(u32(key), u32(key >> 32));
    side = -side;
    return h;
}

// Child entry's score from this node, mates converted.
static int child_score(const HashEntry* h) {
    const int s = -h->score;
    if (s > MATE_THRESHOLD) return s - ply - 1;
    if (s < -MATE_THRESHOLD) return s + ply + 1;
    return s;
}

// Scans the children's table entries before the move loop. Returns 1 when
// a repeating child gives the node a sufficient draw score.
int etc_scan(int alpha, int beta, int depth, int e) {
    const int need = depth - 256 + e;
    auto usable = [need](const HashEntry* h) {
        return h && ((h->draft >= need && h->bound != BOUND_LOWER) || h->bound == BOUND_SOLVED);
    };
    u64 key;

    // 1. A hash move whose child already refutes: nothing to scan
    if (td.stack[ply].tt_move && list_index(td.stack[ply].tt_move) >= 0) {
        key_after_move(td.stack[ply].tt_move, key);
        const HashEntry* h = probe_child(key);
        if (usable(h) && child_score(h) >= beta) return 0;
    }

    // 2. Best-scored move to the front
    ++td.etc_tries;
    const int first = first_move[ply], last = first_move[ply + 1];
    if (last <= first) return 0;
    int top = first;
    for (int i = first + 1; i < last; ++i)
        if (move_stack[i].score > move_stack[top].score) top = i;
    std::swap(move_stack[first], move_stack[top]);

    // 3. Children that repeat or whose entries beat the window
    for (int i = first; i < last; ++i) {
        const u32 m = move_stack[i].move;
        if (m == td.stack[ply].tt_move) continue;
        key_after_move(m, key);
        bool repeats = false;
        if (child_repeats(key)) {
            if (beta <= 0) {
                ++td.etc_cutoffs;
                return 1;
            }
            repeats = true;
        }
        const HashEntry* h = probe_child(key);
        if (!usable(h)) continue;
        if (-h->score > alpha) move_stack[i].score += ETC_BONUS;
        if (child_score(h) >= beta && (!repeats || beta <= 0)) {
            td.stack[ply].tt_move = m;
            ++td.etc_cutoffs;
            return 0;
        }
    }
    return 0;
}
