// Helper search threads and the node count of all threads.
#include "search/threads.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/nnue.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/tt.h"
#include "shell/settings.h"

namespace {

struct Pool {
    std::mutex lock;
    std::condition_variable wake, idle;
    std::vector<std::thread> threads;
    std::vector<SearchThread*> records;  // every helper's record, registered at its start
    int generation = 0;                  // bumped for every search the helpers join
    int searching = 0;                   // helpers not yet back from the current search
    bool quit = false;
    std::unique_ptr<PositionCopy> root;  // the main thread's position at the search's start
    std::uint64_t tables_epoch = 0;      // bumped when the main thread's tables are cleared
    ~Pool() { end_threads(); }
    void end_threads() {
        {
            std::lock_guard<std::mutex> g(lock);
            quit = true;
        }
        wake.notify_all();
        for (std::thread& t : threads) t.join();
        threads.clear();
        records.clear();
        quit = false;
    }
};

Pool pool;

// The helper's pawn table follows the main thread's size; both tables keep
// scores of the weights they were made with, so they are emptied with the
// main thread's.
void fit_pawn_table(std::uint64_t& epoch_seen, int& kbytes_seen) {
    if (kbytes_seen != engine_settings.shash) {
        kbytes_seen = engine_settings.shash;
        pawn_hash_alloc_quiet(engine_settings.shash);
        epoch_seen = pool.tables_epoch;
    } else if (epoch_seen != pool.tables_epoch) {
        pawn_table_clear();
        epoch_seen = pool.tables_epoch;
    }
}

// One iteration of a helper over the root list: a principal-variation search
// that keeps the best move at the front.
int helper_root(int alpha, int beta, int depth) {
    count_node();
    const int m = evaluate_base() * side;
    const int lo = m - 500, hi = m + 500;
    td.first_line = 1;
    int a = alpha, best = -MATE, legal = 0;
    const int first = first_move[0];
    for (int i = first; i < first_move[1]; ++i) {
        const u32 move = move_stack[i].move;
        if (!make_move(move)) continue;
        ++legal;
        const int child_depth = depth - 256 + root_extension(move);
        int score;
        if (legal > 1) {
            set_child_window(lo, hi);
            score = -search(-a - 1, -a, child_depth);
            if (score > a && score < beta) {
                set_child_window(lo, hi);
                score = -search(-beta, -a, child_depth);
            }
        } else {
            set_child_window(lo, hi);
            score = -search(-beta, -a, child_depth);
        }
        unmake_move();
        if (score > best) {
            best = score;
            if (i > first) std::swap(move_stack[first], move_stack[i]);
            if (score > a) {
                a = score;
                if (score >= beta) break;
            }
        }
    }
    return legal == 0 ? (in_check ? -MATE : 0) : best;
}

// The helper's iterative deepening: every other helper starts a ply deeper,
// so that the threads spread over two depths. Only the stop flag ends it.
void helper_deepen(int id) {
    std::memset(td.history, 0, sizeof td.history);
    std::memset(td.counter_move, 0, sizeof td.counter_move);
    std::memset(td.cont_history, 0, sizeof td.cont_history);
    clear_killers();
    for (int d = 2 + (id & 1); d < MAXPLY - 1; ++d) {
        root_depth = d;
        extension_ply_limit = std::max(engine_settings.extensionlimit, d);
        td.seldepth = 0;
        helper_root(-40000, 40000, d * 256 + 64);
    }
}

void helper_main(int id) {
    helper_thread = id;
    std::uint64_t epoch_seen = ~std::uint64_t(0);
    int kbytes_seen = -1;
    int seen = 0;
    {
        std::lock_guard<std::mutex> g(pool.lock);
        pool.records[id - 1] = &td;
        seen = pool.generation;
    }
    pool.idle.notify_all();
    for (;;) {
        {
            std::unique_lock<std::mutex> g(pool.lock);
            pool.wake.wait(g, [&] { return pool.quit || pool.generation != seen; });
            if (pool.quit) break;
            seen = pool.generation;
            load_position(*pool.root);
            fit_pawn_table(epoch_seen, kbytes_seen);
        }
        // The network or the evaluation may have changed since the last
        // search: this thread's accumulators and cache start afresh.
        nnue_reset();
        eval_cache_clear();
        reset_thread_counters();
        try {
            helper_deepen(id);
        } catch (const SearchAbort&) {
        }
        while (ply > 0) unmake_move();
        {
            std::lock_guard<std::mutex> g(pool.lock);
            --pool.searching;
        }
        pool.idle.notify_all();
    }
    pawn_hash_release();
}

}  // namespace

int search_threads() { return int(pool.threads.size()) + 1; }

void set_search_threads(int n) {
    n = std::clamp(n, 1, MAX_SEARCH_THREADS);
    if (n == search_threads()) return;
    stop_helpers();
    pool.end_threads();
    std::unique_lock<std::mutex> g(pool.lock);
    pool.records.assign(n - 1, nullptr);
    for (int id = 1; id < n; ++id) pool.threads.emplace_back(helper_main, id);
    // Each helper registers its record before the first search can start.
    pool.idle.wait(g, [] {
        for (SearchThread* r : pool.records)
            if (!r) return false;
        return true;
    });
}

void start_helpers() {
    stop_helpers();
    // A limited strength searches its node budget alone.
    if (pool.threads.empty() || strength_stop_nodes != LONG_MAX) return;
    if (!pool.root) pool.root = std::make_unique<PositionCopy>();
    save_position(*pool.root);
    helpers_stop.store(false);
    {
        std::lock_guard<std::mutex> g(pool.lock);
        pool.searching = int(pool.threads.size());
        ++pool.generation;
    }
    pool.wake.notify_all();
}

void stop_helpers() {
    helpers_stop.store(true);
    std::unique_lock<std::mutex> g(pool.lock);
    pool.idle.wait(g, [] { return pool.searching == 0; });
}

void note_tables_cleared() {
    std::lock_guard<std::mutex> g(pool.lock);
    ++pool.tables_epoch;
}

void set_table_memory(int mbytes) {
    const long long kbytes = 1024LL * mbytes - 1LL * engine_settings.shash * search_threads();
    engine_settings.hash = int(std::clamp<long long>(kbytes, HASH_MIN_KBYTES, 1LL << 30));
    hash_set_size(engine_settings.hash);
}

void reset_thread_counters() {
    td.nodes = 0;
    td.qnodes = 0;
    td.scout_searches = td.scout_confirmed = 0;
    td.fail_highs = td.first_move_fail_highs = 0;
    td.etc_tries = td.etc_cutoffs = 0;
    td.tb_probes = td.tb_hits = 0;
    td.learn_probes = td.learn_hits = 0;
    hash_probes = hash_hits = 0;
    pawn_probes = pawn_hits = 0;
    eval_count = 0;
}

void clear_helper_counts() {
    std::lock_guard<std::mutex> g(pool.lock);
    for (SearchThread* r : pool.records)
        if (r) r->nodes.store(0, std::memory_order_relaxed);
}

long search_nodes() {
    long n = td.nodes.load(std::memory_order_relaxed);
    if (helper_thread) return n;
    std::lock_guard<std::mutex> g(pool.lock);
    for (const SearchThread* r : pool.records)
        if (r) n += r->nodes.load(std::memory_order_relaxed);
    return n;
}
