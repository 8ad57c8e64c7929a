// Time allocation per own move and the clock check run during the search.
#include <algorithm>
#include <cmath>

#include "search/search.h"
#include "search/strength.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/settings.h"

// Never-expiring stop time for fixed-depth searches.
constexpr long FOREVER = 1073741824L;

// Rounds a product with a decimal constant down; the tiny bias keeps
// values such as 2.3 * 7500 from landing just below the whole number.
static long floor_ms(double x) { return long(std::floor(x + 1e-7)); }

// Factor applied to the nominal time in the first searches out of book.
static double book_exit_factor(int searches) {
    switch (searches) {
    case 0: return 2.5;
    case 1: return 1.7;
    case 2: return 1.4;
    case 3: return 1.2;
    default: return 0.0;
    }
}

// Prints the allocation: console only, logged, first line time-stamped.
static void report_allocation(long nominal, long next, long corr) {
    print_message(OUT_USER, 1, 0, "Moves Remaining:         %6d\n", moves_to_go);
    print_message(OUT_USER, 1, 1, "Time Remaining:          %6d\n", time_left);
    print_message(OUT_USER, 1, 1, "Nominal move time:       %6d\n", int(nominal));
    if (next != 0) print_message(OUT_USER, 1, 1, "Next nominal move time:  %6d\n", int(next));
    print_message(OUT_USER, 1, 1, "Opponent time correction %6d\n", int(corr));
    print_message(OUT_USER, 1, 1, "Easy move time           %6d\n", int(easy_stop_time - start_time));
    print_message(OUT_USER, 1, 1, "Minimal move time        %6d\n", int(min_stop_time - start_time));
    print_message(OUT_USER, 1, 1, "Maximal move time        %6d\n", int(max_stop_time - start_time));
}

// Sudden-death allocation: a share of the clock plus the increment.
static void allocate_sudden_death(int n, long inc, double factor) {
    long nominal = time_left / n + inc;
    if (factor > 0) nominal = floor_ms(double(nominal) * factor);
    nominal = floor_ms(std::min(double(nominal), time_left / 4.6));
    long corr = 0;
    if (opp_time_left != 0) {
        int b = side == BLACK ? 1 : 0;
        // With one assumed move left and Black to move the divisor is 0: skip the test.
        if (n - b != 0 && inc + opp_time_left / (n - b) < 2000) resign_count = 0;
        corr = long(time_left) - opp_time_left;
        if (side == BLACK) corr -= nominal;
        corr = std::max(corr, 0L);
        int useotime = std::clamp(engine_settings.useotime, 0, 200);
        corr = long(static_cast<long long>(corr) * useotime / 100);
        opp_time_left = 0;
    }
    easy_stop_time = start_time + std::max(5000L, floor_ms(0.1 * nominal + double(corr / 32)));
    min_stop_time = start_time + floor_ms(0.5 * nominal + double(corr / 8));
    max_stop_time = start_time + floor_ms(2.3 * nominal + double(corr / 2));
    report_allocation(nominal, 0, corr);
}

// Allocation inside a period with a move count.
static void allocate_period(int n, long inc, double factor) {
    const TimeControl& cur = time_control[tc_period];
    long nominal, next = 0;
    if (moves_to_go > n) {
        nominal = time_left / n;
    } else {
        nominal = time_left / moves_to_go;
        int j = std::min(tc_period + 1, 2);
        const TimeControl& nx = time_control[j];
        if (nx.moves == 0 && nx.seconds == 0 && nx.increment == 0) {
            next = nominal;
        } else {
            long long t = static_cast<long long>(moves_to_go) * 1000 * (cur.increment - nx.increment) +
                          time_left + static_cast<long long>(nx.seconds) * 1000;
            next = long(t / n + nx.increment * 1000LL);
        }
        nominal = std::min(nominal, next);
    }
    if (factor > 0) nominal = floor_ms(double(nominal) * factor);
    if (ponder_enabled) nominal -= 200;
    long corr = 0;
    if (opp_time_left != 0 && moves_to_go > 2) {
        int b = side == BLACK ? 1 : 0;
        if (opp_time_left / (moves_to_go - b) + inc < 2000) resign_count = 0;
        corr = long(time_left) - opp_time_left;
        if (side == WHITE) corr -= nominal;
        corr = std::max(corr, 0L);
        opp_time_left = 0;
    }
    easy_stop_time = start_time + floor_ms(std::min(0.1 * nominal, double(time_left / 10)));
    min_stop_time = start_time + floor_ms(std::min(0.5 * nominal + double(corr / 4), double(time_left / 4)));
    if (moves_to_go <= 1)
        max_stop_time = start_time + time_left - 200;
    else
        max_stop_time = start_time + std::min(long(time_left / 2), floor_ms(2.3 * nominal + double(corr / 2)));
    report_allocation(nominal, next, corr);
}

// Turns the clock state into the easy, minimal and maximal stop times.
void allocate_time() {
    int blitzbase = std::max(engine_settings.blitzbase, 1);
    int blitzmin = std::max(engine_settings.blitzmin, 1);
    int n = std::max(blitzbase - hply / 4, blitzmin);
    // A depth limit below the first iteration still gets that one: an own
    // move is always searched.
    depth_limit = std::max(max_depth, FIRST_ITERATION);
    if (fixed_depth) {
        easy_stop_time = min_stop_time = max_stop_time = FOREVER;
        return;
    }
    // A used-up period hands over to the next one.
    if (sudden_death == 0 && moves_to_go <= 0) {
        tc_period = std::min(tc_period + 1, 2);
        const TimeControl& p = time_control[tc_period];
        moves_to_go = p.moves;
        time_left += p.seconds * 1000;
        tc_start_hply = hply;
        if (p.moves == 0) sudden_death = 1;
    }
    long inc = time_control[tc_period].increment * 1000L;
    double factor = book_exit_factor(searches_out_of_book);
    if (sudden_death)
        allocate_sudden_death(n, inc, factor);
    else
        allocate_period(n, inc, factor);
}

// Sets the grace for an own-move search that starts at start_time: its first
// iteration may run on past the stop times, up to half of the clock the
// interface shows but never closer than 100 ms to its end. A clock of 100 ms
// or less affords no grace. Without it a clock whose budget is used up by the
// reserve would make the engine play an unsearched move.
void grant_first_iteration() {
    const long clock = long(time_left) + time_reserve;
    first_iteration_stop_time = 0;
    if (fixed_depth || clock <= 100) return;
    first_iteration_stop_time = start_time + std::min(clock - 100, clock / 2);
}

// Leaves the search for good: marks it aborted and unwinds to think.
[[noreturn]] void abandon_search() {
    search_aborted = 1;
    throw SearchAbort{};
}

// Clock check: abandons the search at max_stop_time unless the armed
// extension may grant the first root move of the iteration more time.
void check_time() {
    const long searched = search_nodes();
    if (node_limit > 0 && searched >= node_limit) abandon_search();
    // A limited strength's budget, once there is a move to play.
    if (searched >= strength_stop_nodes && first_iteration_done) abandon_search();
    long t = clock_ms();
    if (t < max_stop_time) return;
    // An own move keeps searching until its first iteration is complete
    // while the clock can afford it.
    if (!first_iteration_done && engine_state == STATE_THINK && t < first_iteration_stop_time) return;
    if (time_extension_armed == 0) {
        search_out_of_time = 1;
        abandon_search();
    }
    time_extension_armed = 0;
    const TimeControl& p = time_control[tc_period];
    if (sudden_death || p.moves == 0) {
        max_stop_time = start_time + floor_ms(0.2 * time_left);
    } else {
        long long budget = static_cast<long long>(p.seconds) * 1000 * moves_to_go / p.moves +
                           static_cast<long long>(p.increment) * 1000 * moves_to_go;
        max_stop_time = start_time + time_left - long(budget / 2);
        print_message(OUT_LOG, 1, 0, "Adding more time to finish the ply. New max_stop_time=%ld\n",
                      max_stop_time);
        if (max_stop_time < start_time)
            print_message(OUT_LOG, 1, 1, "Wrong max_stop_time. Earlier than start_time\n");
        if (max_stop_time > start_time + time_left)
            print_message(OUT_LOG, 1, 1, "Wrong max_stop_time. Later than end of time-control\n");
    }
    if (t >= max_stop_time) {
        search_out_of_time = 1;
        abandon_search();
    }
}

// Stop times of searches without a clock lie this far after their start:
// they are never reached.
constexpr long UNLIMITED_MS = 1L << 30;

// Search settings of a search without a clock (pondering, analysis).
void set_unlimited_search() {
    depth_limit = 64;
    start_time = clock_ms();
    easy_stop_time = min_stop_time = max_stop_time = start_time + UNLIMITED_MS;
    hash_new_search();
}
