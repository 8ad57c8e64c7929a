// Syzygy tables in the search: probes after captures and pawn moves, and
// the root moves that keep a table win (or draw) within the fifty-move rule.
#include "search/syzygy_search.h"

#include "knowledge/syzygy.h"
#include "search/probe.h"
#include "search/search.h"
#include "search/tt.h"
#include "shell/settings.h"

// Score of a probe result at the current ply; with the fifty-move rule a
// win or loss that the rule spoils is a draw, a hair from zero.
static int wdl_score(int wdl) {
    const bool rule50 = engine_settings.syzygy_50_move_rule != 0;
    switch (wdl) {
        case SYZYGY_WIN: return SYZYGY_WIN_SCORE - ply;
        case SYZYGY_CURSED_WIN: return rule50 ? 1 : SYZYGY_WIN_SCORE - ply;
        case SYZYGY_BLESSED_LOSS: return rule50 ? -1 : -SYZYGY_WIN_SCORE + ply;
        case SYZYGY_LOSS: return -SYZYGY_WIN_SCORE + ply;
        default: return 0;
    }
}

int syzygy_node(int depth, int& score) {
    if (fifty != 0 || !syzygy_covers() || depth < 256 * engine_settings.syzygy_probe_depth ||
        variant == VARIANT_3CHECK)
        return 0;
    ++td.tb_probes;
    const int wdl = syzygy_probe_wdl();
    if (wdl == SYZYGY_FAILED) return 0;
    ++td.tb_hits;
    score = wdl_score(wdl);
    // A win is at least this much, a loss at most, as the hash table keeps
    // them; the node ends here all the same, so mates beyond a capture or a
    // pawn move into the tables are not looked for.
    const int bound = score > 1 ? BOUND_LOWER : score < -1 ? BOUND_UPPER : BOUND_EXACT;
    const int draft = depth + 6 * 256 < 32000 ? depth + 6 * 256 : 32000;
    store_here(score, draft, NOMOVE, bound, 0);
    if (ply > td.seldepth) td.seldepth = ply;
    return 1;
}

// Whether a position since the last irreversible move occurred twice.
static bool repeated_since_zeroing() {
    for (int i = hply; i >= 0 && i >= hply - fifty; --i) {
        const u64 key = i == hply ? Hashkey : game_history[i].hashkey;
        for (int j = i - 2; j >= 0 && j >= hply - fifty; j -= 2)
            if (game_history[j].hashkey == key) return true;
    }
    return false;
}

void syzygy_filter_root() {
    syzygy_root_score = SYZYGY_ROOT_NONE;
    if (!syzygy_covers() || variant == VARIANT_3CHECK) return;
    static SyzygyRootMove ranked[MAX_MOVES];
    const int n = syzygy_rank_root(ranked, engine_settings.syzygy_50_move_rule != 0, repeated_since_zeroing());
    if (n == 0) return;
    int best = ranked[0].rank;
    for (int i = 0; i < n; ++i)
        if (ranked[i].move == NOMOVE) return;  // the lists disagree: leave the root alone
        else if (ranked[i].rank > best) best = ranked[i].rank;
    int kept = first_move[0];
    for (int i = first_move[0]; i < first_move[1]; ++i) {
        const u32 m = move_stack[i].move;
        int rank = best - 1;
        for (int k = 0; k < n; ++k)
            if (ranked[k].move == m) rank = ranked[k].rank;
        if (rank == best)
            move_stack[kept++] = move_stack[i];
        else if (m == easy_move_candidate)
            easy_move_candidate = NOMOVE;
    }
    if (kept == first_move[0]) return;
    first_move[1] = kept;
    // A win that the fifty-move rule would spoil shows the search's own score.
    const bool rule50 = engine_settings.syzygy_50_move_rule != 0;
    const int win = rule50 ? SYZYGY_RANK_WIN : 1, loss = rule50 ? SYZYGY_RANK_LOSS : -1;
    syzygy_root_score = best >= win    ? SYZYGY_WIN_SCORE
                        : best <= loss ? -SYZYGY_WIN_SCORE
                        : best == SYZYGY_RANK_DRAW ? 0
                                                   : SYZYGY_ROOT_NONE;
}

int syzygy_shown_score(int score) {
    if (syzygy_root_score == SYZYGY_ROOT_NONE || score > MATE_THRESHOLD || score < -MATE_THRESHOLD) return score;
    // The search's own table scores are one ply or more nearer the root's.
    if (syzygy_root_score != 0 && (score > SYZYGY_WIN_SCORE - MAXPLY || score < -SYZYGY_WIN_SCORE + MAXPLY))
        return score;
    return syzygy_root_score;
}
