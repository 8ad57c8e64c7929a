// The time-control commands: "level", "st", "sd", "time", "otime" and "go".
#include <gtest/gtest.h>

#include "board/board.h"
#include "interface/handlers.h"
#include "search/timeman.h"
#include "shell/engine.h"

namespace {

// Calls the time-control command handlers directly, with arguments already packed as the grammar
// would deliver them, and checks the clock state they leave in the engine's globals. That state
// outlives a handler call, so the order matters: a "level" has to lay down the periods before
// "time" or "go" can use them up. "time" then turns the reported clock into a budget, while "go"
// works out the moves left from the plies played. The fixture resets only part of the globals; the
// tests set the rest through the handlers or by hand.
struct LevelCase {
    const char* name;
    // One packed value per period; when the command names a single period, all three hold the same
    // one.
    std::int32_t p1, p2, p3;
    int moves_to_go, time_left, sudden_death;
    // Seconds here, while time_left above is in milliseconds: 300 against 300000.
    int period_moves[3], period_seconds[3], period_increment[3];
};

// Values as the grammar packs them: "level 40 5 0", "level 0 2 12", "level 40 0:30 0", ...
const LevelCase level_cases[] = {
    {"level 40 5 0", pack_period(40, 300, 0), pack_period(40, 300, 0), pack_period(40, 300, 0), 40, 300000, 0,
     {40, 40, 40}, {300, 300, 300}, {0, 0, 0}},
    {"level 0 2 12", pack_period(0, 120, 12), pack_period(0, 120, 12), pack_period(0, 120, 12), 0, 120000, 1,
     {0, 0, 0}, {120, 120, 120}, {12, 12, 12}},
    {"level 40 0:30 0", pack_period(40, 30, 0), pack_period(40, 30, 0), pack_period(40, 30, 0), 40, 30000, 0,
     {40, 40, 40}, {30, 30, 30}, {0, 0, 0}},
    {"level 0 0:15 0.1 (increment cut to 0)", pack_period(0, 15, 0), pack_period(0, 15, 0), pack_period(0, 15, 0),
     0, 15000, 1, {0, 0, 0}, {15, 15, 15}, {0, 0, 0}},
    {"level 40 120 0 20 60 0 0 30 5", pack_period(40, 7200, 0), pack_period(20, 3600, 0), pack_period(0, 1800, 5),
     40, 7200000, 0, {40, 20, 0}, {7200, 3600, 1800}, {0, 0, 5}},
    {"level 0 546:07 255 (largest base)", pack_period(0, 32767, 255), pack_period(0, 32767, 255),
     pack_period(0, 32767, 255), 0, 32767000, 1, {0, 0, 0}, {32767, 32767, 32767}, {255, 255, 255}},
};

class TimeHandlers : public ::testing::Test {
  protected:
    // Depth limits start at values that "level" and "st" must overwrite (64 and 0), so a handler
    // that leaves them alone is noticed.
    void SetUp() override {
        hply = 0;
        set_side(WHITE);
        fixed_depth = 1;
        max_depth = 6;
        sudden_death = 0;
    }
};

TEST_F(TimeHandlers, LevelSetsPeriodsAndClock) {
    for (const auto& c : level_cases) {
        SCOPED_TRACE(c.name);
        // Not zero, so that tc_start_hply shows it was copied from hply and not just cleared.
        hply = 12;
        handle_level(c.p1, c.p2, c.p3);
        EXPECT_EQ(moves_to_go, c.moves_to_go);
        EXPECT_EQ(time_left, c.time_left);
        EXPECT_EQ(sudden_death, c.sudden_death);
        EXPECT_EQ(tc_period, 0);
        EXPECT_EQ(tc_start_hply, 12);
        EXPECT_EQ(max_depth, 64);
        EXPECT_EQ(fixed_depth, 0);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(time_control[i].moves, c.period_moves[i]);
            EXPECT_EQ(time_control[i].seconds, c.period_seconds[i]);
            EXPECT_EQ(time_control[i].increment, c.period_increment[i]);
        }
    }
}

TEST_F(TimeHandlers, TimeKeepsReserveAndCutsFiveHundredths) {
    struct {
        int moves, centiseconds, time_left;
    } cases[] = {
        {20, 800, 4987},   // 5000 / 20 = 250: 12.5 rounds to 13
        {1, 800, 4750},    // 5000 for one move: 250 off
        {30, 1000, 6988},  // 7000 / 30 = 233: 11.65 rounds to 12
        {40, 1010, 7091},  // 7100 / 40 = 177: 8.85 rounds to 9
        {0, 800, 5000},    // sudden death: nothing off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moves);
        const std::int32_t p = pack_period(c.moves, 300, 0);
        handle_level(p, p, p);
        handle_time(c.centiseconds);
        EXPECT_EQ(time_left, c.time_left);
    }
}

TEST_F(TimeHandlers, TimeStartsTheNextPeriodWhenOneIsUsedUp) {
    handle_level(pack_period(40, 7200, 0), pack_period(20, 3600, 0), pack_period(0, 1800, 0));
    hply = 81;
    moves_to_go = -1;  // one move beyond the period
    handle_time(100000);
    EXPECT_EQ(tc_period, 1);
    // Two plies after the current ply 81, not the current ply itself.
    EXPECT_EQ(tc_start_hply, 83);
    EXPECT_EQ(moves_to_go, 20);
    // The clock is divided by 20, the new period's moves, so the period must change before the cut
    // is worked out.
    EXPECT_EQ(time_left, 997000 - 2493);  // 997000 / 20 = 49850: 2492.5 rounds to 2493
    // The last period repeats.
    moves_to_go = 0;
    handle_time(100000);
    // The call above has already reached index 2; the next one must stay there and not step past
    // the third period.
    moves_to_go = 0;
    handle_time(100000);
    EXPECT_EQ(tc_period, 2);
    EXPECT_EQ(moves_to_go, 0);
}

TEST_F(TimeHandlers, OtimeIsMilliseconds) {
    // Only the unit changes, by a factor of 10; unlike "time", no reserve comes off.
    handle_otime(1500);
    EXPECT_EQ(opp_time_left, 15000);
}

// A clock beyond about twelve days is cut to the longest one kept: no
// overflow, and still a clock that allows a long search.
TEST_F(TimeHandlers, HugeClocksAreCutNotWrapped) {
    for (int moves : {0, 1, 40}) {
        for (int centiseconds : {300000000, 2147483647}) {
            SCOPED_TRACE(moves);
            SCOPED_TRACE(centiseconds);
            const std::int32_t p = pack_period(moves, 300, 0);
            handle_level(p, p, p);
            handle_time(centiseconds);
            EXPECT_GT(time_left, CLOCK_MAX_MS / 2);
            EXPECT_EQ(time_left + time_reserve, CLOCK_MAX_MS);
            handle_otime(centiseconds);
            EXPECT_EQ(opp_time_left, CLOCK_MAX_MS);
        }
    }
}

TEST_F(TimeHandlers, StSetsOneMovePerPeriodAndLiftsDepth) {
    // Gives "st" a depth limit and a fixed-depth flag to undo.
    handle_sd(8);
    EXPECT_EQ(max_depth, 8);
    EXPECT_EQ(fixed_depth, 1);
    EXPECT_EQ(time_left, 32767000);
    handle_st(10);
    EXPECT_EQ(max_depth, 64);
    EXPECT_EQ(fixed_depth, 0);
    EXPECT_EQ(time_left, 10000);
    EXPECT_EQ(moves_to_go, 1);
    for (const auto& period : time_control) {
        EXPECT_EQ(period.seconds, 10);
        EXPECT_EQ(period.moves, 1);
        EXPECT_EQ(period.increment, 0);
    }
    // "st" keeps the sudden-death flag of an earlier "level".
    handle_level(pack_period(0, 120, 12), pack_period(0, 120, 12), pack_period(0, 120, 12));
    handle_st(5);
    // So moves_to_go 1 and sudden_death 1 can hold together; the flag can't be derived from the
    // move count.
    EXPECT_EQ(sudden_death, 1);
}

TEST_F(TimeHandlers, SdSetsUnlimitedClock) {
    hply = 7;
    handle_sd(8);
    EXPECT_EQ(max_depth, 8);
    EXPECT_EQ(tc_start_hply, 7);
    EXPECT_EQ(moves_to_go, 1);
    // The last entry shows that the unlimited clock reaches every period, not just the current
    // one.
    EXPECT_EQ(time_control[2].seconds, 32767);
}

// Moves played are hply / 2, taken off period by period. At ply 90 that is 45: 40 fill the first
// period, 5 fall in the second, and 35 remain. At ply 100 with a sudden-death second period the
// count is 40 - 100 / 4 = 15.
TEST_F(TimeHandlers, GoCountsMovesLeftFromThePliesPlayed) {
    struct {
        const char* name;
        int moves1, moves2, moves3, hply, moves_to_go, period, sudden;
    } cases[] = {
        {"40 moves, 10 played", 40, 40, 40, 20, 30, 0, 0},
        {"40 moves, 45 played: second period", 40, 40, 40, 90, 35, 1, 0},
        {"40 then 20, 70 played: third period", 40, 20, 20, 140, 10, 2, 0},
        {"40 then rest of game, 50 played", 40, 0, 0, 100, 15, 1, 1},
        {"40 then rest of game, 150 played: at least 10", 40, 0, 0, 300, 10, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "level" records the current ply as the period's start, so it has to run at ply 0, before
        // the row's own ply is set.
        hply = 0;
        handle_level(pack_period(c.moves1, 300, 0), pack_period(c.moves2, 300, 0), pack_period(c.moves3, 300, 0));
        hply = c.hply;
        handle_go();
        EXPECT_EQ(computer_side, WHITE);
        EXPECT_EQ(moves_to_go, c.moves_to_go);
        EXPECT_EQ(tc_period, c.period);
        // In the last two rows "level" leaves the flag at 0, since the first period has 40 moves;
        // "go" raises it on entering the second.
        EXPECT_EQ(sudden_death, c.sudden);
    }
    // Sudden death from the start: 40 - hply / 4, at least 10.
    hply = 0;
    handle_level(pack_period(0, 300, 0), pack_period(0, 300, 0), pack_period(0, 300, 0));
    hply = 60;
    handle_go();
    EXPECT_EQ(moves_to_go, 25);
}

}  // namespace

// Under 3 s a tenth of the clock stays in reserve, so the budget stays
// positive; from 3 s on the reserve is 3 s, except that the budget never
// falls below the 2.7 s that a clock of 3 s leaves (up to 5.7 s). The
// budget never shrinks as the clock grows. time_left + time_reserve is
// always the clock the interface reported.
TEST_F(TimeHandlers, ShortClockKeepsATenthInReserve) {
    struct {
        int moves, centiseconds, time_left;
    } cases[] = {
        {0, 1000, 7000},  // 3 s off
        {0, 600, 3000},   // 3 s off
        {0, 570, 2700},   // 3 s off, the budget of a 3 s clock
        {0, 400, 2700},   // held at 2.7 s
        {0, 301, 2700},   // held at 2.7 s
        {0, 300, 2700},   // at the boundary: 300 ms off
        {0, 299, 2691},   // below: a tenth (299 ms) off
        {0, 200, 1800},   // 2 s
        {0, 100, 900},    // 1 s
        {0, 20, 180},     // 0.2 s
        {0, 0, 0},        // flag fallen
        {20, 200, 1795},  // 1800 / 20 = 90: 4.5 rounds to 5
        {1, 100, 855},    // 900 for one move: 45 off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.centiseconds);
        const std::int32_t p = pack_period(c.moves, 10, 0);
        handle_level(p, p, p);
        EXPECT_EQ(time_reserve, 0);
        handle_time(c.centiseconds);
        EXPECT_EQ(time_left, c.time_left);
        EXPECT_GT(time_left, c.centiseconds == 0 ? -1 : 0);
        EXPECT_EQ(time_left + time_reserve, c.centiseconds * 10);
    }
    // A sudden-death clock from 0 to 12 s, a hundredth at a time.
    const std::int32_t p = pack_period(0, 10, 0);
    handle_level(p, p, p);
    int previous = -1;
    for (int cs = 0; cs <= 1200; ++cs) {
        handle_time(cs);
        ASSERT_GE(time_left, previous) << cs;
        previous = time_left;
    }
}
