#include "selfplay.h"

#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "eval/eval.h"
#include "eval/nnue.h"
#include "search/search.h"
#include "search/thinking.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/settings.h"
#include "interface/handlers.h"
#include "interface/protocol.h"

namespace {

constexpr long FOREVER = 1073741824L;
constexpr int MATE_BOUND = 30000;

struct Random {
    std::uint64_t state;
    std::uint64_t next() {  // splitmix64
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
};

// Legal moves of the side to move at ply 0.
int legal_moves(u32* moves) {
    ply = 0;
    generate_moves();
    int n = 0;
    for (int i = first_move[0]; i < first_move[1]; ++i)
        if (make_move(move_stack[i].move)) {
            unmake_move();
            moves[n++] = move_stack[i].move;
        }
    return n;
}

// Searches the current position within `budget` nodes; the move found and
// its score from the side to move's view.
// With movetime > 0 the search runs for that many milliseconds instead.
int search_position(long budget, u32& move, long movetime = 0) {
    ply = 0;
    generate_moves();
    start_time = clock_ms();
    // A timed search starts no iteration after half its time.
    easy_stop_time = min_stop_time = start_time + (movetime > 0 ? movetime / 2 : FOREVER);
    max_stop_time = start_time + (movetime > 0 ? movetime : FOREVER);
    // The clock check's extension for an unfinished iteration is a fifth of
    // the clock: the move's own time here.
    time_left = int(movetime > 0 ? movetime : FOREVER);
    sudden_death = 1;
    depth_limit = 64;
    soft_node_limit = movetime > 0 ? 0 : budget;
    // Checked every 16384 nodes: a cap on an iteration that explodes.
    node_limit = movetime > 0 ? 0 : 4 * budget;
    searches_out_of_book = 100;
    engine_state = STATE_THINK;
    hash_new_search();
    think();
    selfplay_nodes += search_nodes();
    selfplay_searches++;
    engine_state = STATE_IDLE;
    move = best_move;
    return root_score;
}

// Result by the rules, from White's view, or 2 while the game goes on.
int rules_result(int legal) {
    if (legal == 0) return in_check ? -side : 0;
    if (fifty >= 100 || count_repetitions() >= 2 || win_chances() == 0) return 0;
    return 2;
}

}  // namespace

void selfplay_startup(int hash_kbytes, bool network) {
    engine_settings.log_enabled = 0;
    engine_settings.learning = 0;
    static std::FILE* sink = std::fopen("/dev/null", "w");
    output_set_console(sink);
    open_log(nullptr);
    init_engine_tables();
    search_profile = engine_settings.search_profile = PROFILE_MODERN;
    engine_settings.use_nnue = network ? 1 : 0;
    nnue_select(1);
    hash_set_size(hash_kbytes);
    book_enabled = 0;
    post_thinking = 0;
}

int play_game(std::uint64_t seed, std::uint64_t index, const SelfPlayOptions& options,
              std::vector<PackedPosition>& out) {
    Random rng{seed * 0x2545F4914F6CDD1DULL ^ (index + 1) * 0x9E3779B97F4A7C15ULL};
    u32 moves[MAX_MOVES];
    // The start: random plies, drawn again until a short search finds it playable.
    for (;;) {
        new_game();
        hash_clear();
        eval_cache_clear();
        const int plies = options.random_plies + int(rng.next() & 1);
        bool ok = true;
        for (int i = 0; i < plies && ok; ++i) {
            const int n = legal_moves(moves);
            if (n == 0) ok = false;
            else make_move(moves[rng.next() % u64(n)]);
        }
        if (!ok || legal_moves(moves) == 0) continue;
        u32 move = NOMOVE;
        if (options.network_colour) nnue_select(0);
        const int score = search_position(options.start_nodes, move);
        if (move != NOMOVE && std::abs(score) <= options.start_window) break;
    }
    hash_clear();
    const int start_hply = hply;
    const size_t first = out.size();
    int result = 2, winning_run = 0, losing_run = 0, quiet_run = 0;
    while (result == 2) {
        const int legal = legal_moves(moves);
        result = rules_result(legal);
        if (result != 2) break;
        const int played = hply - start_hply;
        if (played >= options.max_plies) {
            result = 0;
            break;
        }
        u32 move = NOMOVE;
        if (options.network_colour) {
            nnue_select(side == options.network_colour);
            hash_clear();
        }
        const int score = search_position(options.nodes, move, options.movetime);
        if (move == NOMOVE) move = moves[0];
        const int white = side == WHITE ? score : -score;
        if (std::abs(score) >= MATE_BOUND) {
            result = white > 0 ? 1 : -1;
            break;
        }
        const bool quiet = !in_check && !(move_flags(move) & (F_CAPTURE | F_PROMO));
        if (quiet) out.push_back(pack_position(white));
        winning_run = white >= options.resign_score ? winning_run + 1 : 0;
        losing_run = white <= -options.resign_score ? losing_run + 1 : 0;
        quiet_run = std::abs(white) <= options.draw_score ? quiet_run + 1 : 0;
        if (winning_run >= options.resign_plies) result = 1;
        else if (losing_run >= options.resign_plies) result = -1;
        else if (played >= options.draw_after && quiet_run >= options.draw_plies) result = 0;
        ply = 0;
        if (!make_move(move)) {
            std::fprintf(stderr, "self-play: illegal move %s\n", move_to_text(move));
            std::exit(1);
        }
    }
    for (size_t i = first; i < out.size(); ++i) out[i].result = std::int8_t(result);
    return result;
}
