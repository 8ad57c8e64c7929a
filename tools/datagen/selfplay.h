// One self-play game of the engine at a node budget per move, started from a
// few random plies and adjudicated, with its quiet positions as records.
#pragma once

#include <cstdint>
#include <vector>

#include "record.h"

struct SelfPlayOptions {
    long nodes = 5000;         // budget per move: no iteration starts beyond it
    long movetime = 0;         // milliseconds per move instead of the budget (0: nodes)
    int random_plies = 8;      // random moves before play (one more on odd draws)
    long start_nodes = 1000;   // budget of the search that screens the start
    int start_window = 300;    // a start scored beyond this is drawn again
    int resign_score = 1000;   // a side scored this far behind ...
    int resign_plies = 6;      // ... for this many plies in a row loses
    int draw_score = 10;       // a score this close to 0 ...
    int draw_plies = 10;       // ... for this many plies in a row ...
    int draw_after = 80;       // ... after this many plies of play is a draw
    int max_plies = 400;       // plies of play after which the game is drawn
    // Match between the evaluations: the colour (1 White, -1 Black) that plays
    // with the network, the other with the hand-written evaluation; the start
    // is screened with the hand-written one and each search begins with an
    // empty table. 0: both sides as the engine is set.
    int network_colour = 0;
};

// Plays game `index` of `seed` from a cleared engine (the same two numbers
// always give the same game) and appends its records; returns the result
// from White's view (1, 0, -1).
int play_game(std::uint64_t seed, std::uint64_t index, const SelfPlayOptions& options,
              std::vector<PackedPosition>& out);
// Nodes and searches of this process's games so far.
inline long long selfplay_nodes = 0, selfplay_searches = 0;
// Start-up of the engine state self-play needs (tables, modern profile with
// the network when `network` is set, else the hand-written evaluation, no
// book, no learning, messages swallowed).
void selfplay_startup(int hash_kbytes, bool network = false);
