// Search globals shared with the move generator and the rest of the engine:
// killers and history, the principal variation, the root records, the
// statistics counters and the think driver's state.
#pragma once

#include <atomic>

#include "board/board.h"

// Score conventions: side to move's view; being mated at ply p scores -MATE + p
// (the mate threshold of 30000 is declared with the table).
constexpr int MATE = 32767;
// The main search thread looks at the clock every this many of its nodes.
constexpr long CLOCK_CHECK_NODES = 4096;

// What one node of the search owns, one record per ply: the table move, the
// move a singular test leaves out, the static score, the killers and the
// quiet moves tried so far.
struct NodeRecord {
    u32 tt_move;
    u32 excluded;  // set by a singular test of this node, read by the node it calls
    int static_eval;
    u32 killer1, killer2;
    int mate_killer1, mate_killer2;
    int picker_started;
    int quiet_count;
    u32 quiets[64];
};

// Modern profile: continuation history entries lie within +-CONT_HISTORY_LIMIT.
constexpr int CONT_HISTORY_LIMIT = 16384;

// What one search thread owns: its node records, histories and counter
// moves, principal variation and statistics. Every thread has its own.
struct SearchThread {
    NodeRecord stack[MAXPLY + 2];
    // History (cleared at the start of every search), by colour, from, to.
    int history[2][64][64];
    // Modern profile: the quiet move that last refuted each move, by the
    // colour that answers and the from and to squares of the move answered.
    u32 counter_move[2][64][64];
    // Modern profile: continuation history, by the colour to move, the piece
    // and square of an earlier move (the opponent's last one, or the mover's
    // own one before it) and the piece and square of the answer.
    std::int16_t cont_history[2][7][64][7][64];
    // The node's two rows while its moves are generated (null otherwise).
    const std::int16_t* cont_rows[2];
    // The refuting move the last search call left (the generator orders
    // moves of the man it attacks higher).
    u32 refutation_move;
    // Principal variation (triangular: row p holds the line from column p on).
    u32 pv[MAXPLY + 1][MAXPLY + 1];
    int pv_length[MAXPLY + 1];
    int seldepth;
    int first_line;
    // Recapture window (material balance range of the side to move).
    int recapture_lo, recapture_hi;
    // Statistics counters (zeroed at the start of every search); nodes is
    // read by the main thread while a helper counts.
    std::atomic<long> nodes;
    long qnodes;
    long scout_searches, scout_confirmed;
    long fail_highs, first_move_fail_highs;
    long etc_tries, etc_cutoffs;
    long tb_probes, tb_hits;
    long learn_probes, learn_hits;
};
inline thread_local SearchThread td{};

// Nodes of the running (or last) search, every thread's added up.
long search_nodes();

// Counts a node of this thread; returns the new count.
inline long count_node() {
    const long n = td.nodes.load(std::memory_order_relaxed) + 1;
    td.nodes.store(n, std::memory_order_relaxed);
    return n;
}

// History counter of a move for colour c (0 White, 1 Black).
inline int& history_entry(int c, u32 move) { return td.history[c][move_from(move) & 63][move_to(move) & 63]; }
// Forgets every ply's killers.
inline void clear_killers() {
    for (NodeRecord& n : td.stack) n.killer1 = n.killer2 = 0, n.mate_killer1 = n.mate_killer2 = 0;
}
// Weight of the continuation rows' sum in the ordering score of a quiet move.
constexpr int CONT_HISTORY_WEIGHT = 4;
inline int continuation_score(int man, int to) {
    int s = 0;
    for (const std::int16_t* row : td.cont_rows)
        if (row) s += row[man * 64 + to];
    return s * CONT_HISTORY_WEIGHT;
}

// Search profile, fixed once at start-up from the setup file: the classic
// tree, or the same search with late-move reductions and frontier pruning.
constexpr int PROFILE_CLASSIC = 0, PROFILE_MODERN = 1;
inline int search_profile = PROFILE_CLASSIC;
// Name of a profile as the setup file and the start-up message write it.
const char* profile_name(int profile);

// Depth in plies of the first iteration of every search.
constexpr int FIRST_ITERATION = 2;

inline thread_local int root_depth = 0;
inline int searches_out_of_book = 0;

inline int pv_depth = 0;

// Search state of the running search.
inline int search_start_hply = 0;
inline thread_local int learn_probe_enabled = 0;
inline int search_aborted = 0;
inline int search_out_of_time = 0;  // the clock, not a command, ended the search
inline int first_iteration_done = 0;  // 1 once an iteration of this search is complete
inline u32 expected_reply = 0;
inline int previous_score = 0;
inline int only_move = 0;
inline u32 easy_move_candidate = 0;
inline long saved_max_stop_time = 0;
inline long last_iteration_end = 0;
inline int pending_pong = -1;
inline int book_enabled = 1;
inline int position_learning = 0;

// The ply beyond which extensions are halved.
inline thread_local int extension_ply_limit = 11;

// Root move records, parallel to the move list of ply 0.
struct RootMoveRecord {
    int score;
    long nodes;
    int lost;
};
inline RootMoveRecord root_records[MAX_MOVES]{};
inline int root_move_index = 0;
inline int root_move_count = 0;
inline int first_root_move_pending = 0;


// The one exception that abandons a running search; caught only in think.
struct SearchAbort {};
[[noreturn]] void abandon_search();

// Learning pass (learn N): a short line played and re-searched into the learning table.
void learn_line(int depth);

// Think driver (results in globals: best_move, expected_reply, root_score).
void think();
int select_ponder_move();
// First aspiration window (-40000, beta1) and the widening after a fail high.
void aspiration_window(int previous, int& beta1, int& widening);
// Time management.
void allocate_time();
void grant_first_iteration();
void check_time();

// Root search and the principal-variation store.
int search_root(int alpha, int beta, int depth);
void store_pv(int d, int score);

// Full-width search, null move and repetition rules.
int search(int alpha, int beta, int depth);
int is_repetition(int& count);
int null_move_allowed(int was_in_check, int threat, int null_allowed, int beta);
int child_repeats(u64 key);

// Quiescence search with its own generator; qply counts its plies below the horizon.
int quiesce(int alpha, int beta, int qply = 0);
void generate_qsearch_moves();
void add_qsearch_move(int from, int to, u32 flags);
void add_qsearch_promotion(int from, int to, u32 flags);
inline thread_local int no_exchange_filter = 0;

// Move picker, internal iterative deepening, history and killers.
// With `defer` set, a move that frontier_unmade lets wait comes back unmade
// (`made` cleared) so that the caller can prune it without playing it.
u32 next_move(int& score, int alpha, int beta, int depth, bool defer, bool& made);
// Gives the current ply's generated moves (promotions aside) their ordering
// scores: mate killers, captures by exchange, killers, castling, escapes from
// pawn attacks, history and continuation, the man the last refutation hit.
void score_moves();
// Index of a move in the current ply's list, or -1.
int find_in_list(u32 move);
// Sorts the current ply's list by descending score, the hash move (if listed) first.
void sort_with_hash_move_first();
// The same sort a step at a time, for lists often cut off after a move or two:
// the hash move to the front (returns where the sorted part begins), then
// each entry from there on chosen just before it is tried.
int hash_move_to_front();
void select_best(int i);
u32 iid_order(int alpha, int beta, int depth, int& score);
void update_history_and_killers(u32 move, int score, int depth);
void add_root_history(u32 move, int p);
void penalise_quiet_moves(const u32* moves, int n, u32 cutoff_move, int depth);

// Steps of the modern profile (each returns "no" in the classic profile).
// Static score of a quiet scout node for the modern tests, or -MATE when the
// node does not qualify (in check, a principal-variation node, mate bounds).
int frontier_eval(int alpha, int beta, int was_in_check, int threat);
// Stand-pat score of a quiescence node not in check (modern: lazy above beta).
int stand_pat_score(int beta);
// Whether the null move is worth trying: the static score reaches beta.
int null_move_hopeful(int eval, int beta);
// Plies (in 1/256) the null move's search is shallower than the node's children.
int null_move_reduction(int depth, int eval, int beta);
// Reverse futility: the score a frontier node returns at once because its
// static score beats beta by a margin per remaining ply, or -MATE.
int reverse_futility(int eval, int beta, int depth);
// Whether the node scans its children's table entries (enhanced
// transposition cutoffs): classic only.
int etc_wanted();
// Iterations beyond a mate's length before the search stops on it: the
// modern profile's pruning can hide a shorter mate at the depth where a
// longer one shows first.
inline int mate_confirm_plies() { return search_profile == PROFILE_MODERN ? 2 : 0; }
// Whether the quiescence search at qply plies below the horizon reads and
// writes the transposition table.
int quiesce_uses_table(int qply);
// Plies from the root at which quiet moves are ordered by their static
// exchange (the classic first half of the nominal depth; none in modern).
inline int quiet_exchange_plies() { return search_profile == PROFILE_MODERN ? -1 : root_depth >> 1; }
// Generates the moves of a search node; in the modern profile the quiet
// moves' order includes their continuation history.
void generate_search_moves();
// Modern profile: a quiet cutoff move gains continuation history, the quiet
// moves tried before it lose as much.
void credit_continuation(u32 cutoff_move, const u32* quiets, int n, int depth);
// Whether a quiet move late in the list is skipped at a frontier node.
int prune_late_quiet(int eval, int a, int depth, int count);
// Depth taken off a quiet move late in the list before its scout search.
int late_move_reduction(int depth, int new_depth, int count, int was_in_check, int alpha, int beta, u32 move,
                        int order_score);
// Whether a made move is quiet: no capture, promotion or check, no extension,
// and ordered below the killers.
int quiet_late_move(u32 move, int order_score, int extension);
// Whether the picker may hand over quiet moves unmade: a frontier node with
// a static score and no extension for its moves.
int frontier_defers(int eval, int depth, int e);
// What the picker does at such a node with a move before making it: 1 lets
// it wait unmade (legal, quiet, no check, no extension, below the killers),
// -1 drops it (illegal), 0 makes it as usual.
int frontier_unmade(u32 move, int order_score);
// Depth taken off a modern scout node without a table move, and whether the
// picker orders a node without one by internal iterative deepening.
int iterative_reduction(int alpha, int beta, int depth, int was_in_check);
int iid_wanted(int alpha, int beta);
int singular_wanted(int depth, int tt_draft, int tt_bound, int tt_score, int was_in_check);
int singular_bound(int tt_score, int depth);
// Counter moves: the quiet move that refuted the opponent's last move is
// ordered just below the killers; a quiet cutoff move is recorded.
void order_counter_move();
void record_counter_move(u32 move);

// Extensions and enhanced transposition cutoffs.
void set_child_window(int lo, int hi);
int move_extension(int depth, int e, u32 move, int score, int lo, int hi);
int root_extension(u32 move);
int passed_pawn_extension(u32 move);
// The same for a pawn move of the side to move that is not yet made.
int passed_pawn_extension_unmade(u32 move);
int etc_scan(int alpha, int beta, int depth, int e);
