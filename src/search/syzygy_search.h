// Syzygy tables in the search: the win/draw/loss probe of a node, the
// root moves that keep the tables' best outcome, and the score shown for a
// root position in the tables.
#pragma once

// Table wins score this minus the ply: above every evaluation, below the
// mate scores, so that a mate found by the search still counts for more.
constexpr int SYZYGY_WIN_SCORE = 29000;

// The root position's outcome by the tables while its search runs.
constexpr int SYZYGY_ROOT_NONE = -99;
inline int syzygy_root_score = SYZYGY_ROOT_NONE;

// Probes the node when its fifty-move counter is zero, it has few enough
// men and depth (1/256 ply) reaches the probe depth. Returns 1 with score
// set when the tables answer (stored in the hash table then).
int syzygy_node(int depth, int& score);

// Keeps only the root moves (ply-0 list, illegal moves already dropped)
// that preserve the tables' best outcome; sets syzygy_root_score.
void syzygy_filter_root();

// The score to show for a root score: the tables' outcome for a root in
// the tables unless the search found a mate.
int syzygy_shown_score(int score);
