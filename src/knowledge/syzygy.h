// Syzygy endgame tables (.rtbw win/draw/loss, .rtbz distance to zeroing),
// probed through the Fathom library: the folders, the board in the
// library's terms, the probe made in the search and the ranking of the
// root moves.
#pragma once

#include "board/board.h"

// Largest number of men (kings included) that the registered tables cover;
// 0 when no table is registered and nothing is probed.
inline int syzygy_max_men = 0;

// Results of a probe, from the side to move's view (the library's classes).
constexpr int SYZYGY_LOSS = 0, SYZYGY_BLESSED_LOSS = 1, SYZYGY_DRAW = 2, SYZYGY_CURSED_WIN = 3,
              SYZYGY_WIN = 4, SYZYGY_FAILED = -1;

// Registers the tables of the folders in paths (':' or ';' between them;
// empty drops every table). Folders that do not exist and files that are
// not table files are reported, each message starting with prefix.
// Returns syzygy_max_men.
int syzygy_init(const char* paths, const char* prefix);

// Whether the current position may be probed: few enough men, no castling.
inline bool syzygy_covers() { return syzygy_max_men > 0 && piece_count <= syzygy_max_men && castle_flags == 0; }

// Win/draw/loss of the current position, whose fifty-move counter the
// library takes as zero; SYZYGY_FAILED when there is no answer.
int syzygy_probe_wdl();

// One root move as the distance-to-zeroing tables rank it: higher ranks are
// better outcomes for the side to move; moves of the best rank keep the
// best outcome, with the fifty-move rule when rule50 is set.
struct SyzygyRootMove {
    u32 move;  // the engine's move word (NOMOVE when it is not in the list)
    int rank;
};

// Ranks the legal moves of the current position (the root list of ply 0 is
// generated); fills out with up to MAX_MOVES entries and returns their
// number, or 0 when the tables cannot rank them all. Uses the distance
// tables, or the win/draw/loss tables alone when those are missing.
int syzygy_rank_root(SyzygyRootMove* out, bool rule50, bool repeated);

// Ranks of the root moves: from SYZYGY_RANK_WIN on the move wins within the
// fifty-move rule (1000 when it does so with room to spare, lower the
// longer the way to zeroing is); any rank above 0 wins without the rule.
// Losses mirror them; 0 draws.
constexpr int SYZYGY_RANK_WIN = 900, SYZYGY_RANK_DRAW = 0, SYZYGY_RANK_LOSS = -900;
