// Time allocation and the clock check on a pinned clock.
#include "search_fixture.h"

namespace {

// Clock state of one allocation case.
struct ClockCase {
    const char* name;
    int sudden;            // 1: sudden death in period 0
    int seconds, moves;    // every period
    int moves_to_go, time_left, opp_time, sob, ponder, colour;
    long easy, min, max;   // expected, relative to start_time
    int opp_after;
};

constexpr ClockCase CASES[] = {
    {"sudden death", 1, 300, 0, 0, 300000, 0, 4, 0, WHITE, 5000, 3750, 17250, 0},
    {"sudden death out of book", 1, 300, 0, 0, 300000, 0, 0, 0, WHITE, 5000, 9375, 43125, 0},
    {"sudden death opponent time", 1, 300, 0, 0, 300000, 200000, 4, 0, WHITE, 5000, 16250, 67250, 0},
    {"periods", 0, 300, 40, 40, 300000, 0, 4, 0, WHITE, 750, 3750, 17250, 0},
    {"sudden death pondering", 1, 300, 0, 0, 300000, 0, 4, 1, WHITE, 5000, 3750, 17250, 0},
    {"periods pondering", 0, 300, 40, 40, 300000, 0, 4, 1, WHITE, 730, 3650, 16790, 0},
    {"st 10", 0, 10, 1, 1, 10000, 0, 4, 0, WHITE, 50, 250, 9800, 0},
    {"two moves left keep opponent time", 0, 300, 40, 2, 300000, 100000, 4, 0, WHITE, 1500, 7500, 34500, 100000},
};

// Loads one case into the time-control globals.
void load(const ClockCase& c) {
    for (auto& tc : time_control) tc = {std::int16_t(c.seconds), std::uint8_t(c.moves), 0};
    tc_period = 0;
    sudden_death = c.sudden;
    moves_to_go = c.moves_to_go;
    time_left = c.time_left;
    opp_time_left = c.opp_time;
    searches_out_of_book = c.sob;
    ponder_enabled = c.ponder;
    fixed_depth = 0;
    max_depth = 64;
    set_side(c.colour);
    hply = 0;
    start_time = 1000;
    clock_set_for_test(1000);
}

}  // namespace

class TimeTest : public SearchTest {
protected:
    void TearDown() override {
        ponder_enabled = 0;
        set_side(WHITE);
        SearchTest::TearDown();
    }
};

TEST_F(TimeTest, AllocationCases) {
    for (const ClockCase& c : CASES) {
        load(c);
        allocate_time();
        EXPECT_EQ(easy_stop_time - start_time, c.easy) << c.name;
        EXPECT_EQ(min_stop_time - start_time, c.min) << c.name;
        EXPECT_EQ(max_stop_time - start_time, c.max) << c.name;
        EXPECT_EQ(opp_time_left, c.opp_after) << c.name;
    }
}

TEST_F(TimeTest, ReportShowsNominalAndNextTime) {
    protocol = PROTOCOL_CONSOLE;
    load(CASES[3]);
    console_clear();
    allocate_time();
    const std::string out = console_text();
    EXPECT_NE(out.find("Moves Remaining:             40\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Nominal move time:         7500\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Next nominal move time:   15000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Maximal move time         17250\n"), std::string::npos) << out;
    load(CASES[0]);
    console_clear();
    allocate_time();
    EXPECT_EQ(console_text().find("Next nominal"), std::string::npos);
    load(CASES[1]);  // out of book: the factor 2.5
    console_clear();
    allocate_time();
    EXPECT_NE(console_text().find("Nominal move time:        18750\n"), std::string::npos) << console_text();
}

TEST_F(TimeTest, FixedDepthNeverExpiresAndPrintsNothing) {
    load(CASES[0]);
    fixed_depth = 1;
    max_depth = 8;
    console_clear();
    allocate_time();
    EXPECT_EQ(depth_limit, 8);
    EXPECT_EQ(easy_stop_time, 1073741824L);
    EXPECT_EQ(min_stop_time, 1073741824L);
    EXPECT_EQ(max_stop_time, 1073741824L);
    EXPECT_EQ(console_text(), "");
    fixed_depth = 0;
}

TEST_F(TimeTest, OpponentLowOnTimeClearsResignCount) {
    load(CASES[0]);
    set_side(BLACK);
    opp_time_left = 60000;  // 60000 / 39 < 2000
    resign_count = 3;
    allocate_time();
    EXPECT_EQ(resign_count, 0);
    load(CASES[0]);
    opp_time_left = 100000;  // 100000 / 40 >= 2000
    resign_count = 3;
    allocate_time();
    EXPECT_EQ(resign_count, 3);
    resign_count = 0;
}

TEST_F(TimeTest, SingleAssumedMoveWithBlackSkipsTheOpponentTest) {
    load(CASES[0]);
    engine_settings.blitzbase = 1;
    engine_settings.blitzmin = 1;
    set_side(BLACK);
    opp_time_left = 1000;
    resign_count = 2;
    allocate_time();  // N - 1 = 0: no division
    EXPECT_EQ(resign_count, 2);
    EXPECT_EQ(opp_time_left, 0);
    resign_count = 0;
}

TEST_F(TimeTest, UsedUpPeriodStartsTheNext) {
    load(CASES[3]);
    time_control[1] = {60, 0, 0};
    moves_to_go = 0;
    time_left = 5000;
    console_clear();
    allocate_time();
    EXPECT_EQ(tc_period, 1);
    EXPECT_EQ(sudden_death, 1);
    EXPECT_EQ(time_left, 65000);
    EXPECT_NE(console_text().find("Moves Remaining:              0\n"), std::string::npos);
}

TEST_F(TimeTest, CheckTimeGrantsTheArmedExtensionOnce) {
    // Sudden death: 0.2 of the clock.
    load(CASES[0]);
    max_stop_time = 1000;
    time_extension_armed = 1;
    clock_set_for_test(1000);
    EXPECT_NO_THROW(check_time());
    EXPECT_EQ(max_stop_time, 1000 + 60000);
    EXPECT_EQ(time_extension_armed, 0);
    // Periods: time left minus half the period budget.
    load(CASES[3]);
    max_stop_time = 1000;
    time_extension_armed = 1;
    EXPECT_NO_THROW(check_time());
    EXPECT_EQ(max_stop_time, 1000 + 150000);
}

TEST_F(TimeTest, CheckTimeAbandonsAtTheMaximalTime) {
    load(CASES[0]);
    max_stop_time = 5000;
    time_extension_armed = 0;
    search_aborted = 0;
    clock_set_for_test(4999);
    EXPECT_NO_THROW(check_time());
    clock_set_for_test(5000);
    EXPECT_THROW(check_time(), SearchAbort);
    EXPECT_EQ(search_aborted, 1);
    // An extension that is already past its new limit abandons too.
    time_extension_armed = 1;
    clock_set_for_test(1000 + 60000);
    EXPECT_THROW(check_time(), SearchAbort);
}

// The grace for an own move's first iteration: until half of the clock the
// interface shows (never closer than 100 ms to its end), or none.
TEST_F(TimeTest, FirstIterationGraceFollowsTheShownClock) {
    struct {
        int time_left, reserve, fixed, grace;  // grace relative to start_time, -1 = none
    } cases[] = {
        {0, 3000, 0, 1500},      // 3 s on the clock, all of it reserve
        {300000, 3000, 0, 151500},
        {180, 20, 0, 100},       // 0.2 s
        {135, 15, 0, 50},        // 0.15 s: 100 ms must remain
        {90, 10, 0, -1},         // 0.1 s affords nothing
        {300000, 0, 1, -1},      // fixed depth never stops on the clock
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time_left);
        load(CASES[0]);
        time_left = c.time_left;
        time_reserve = c.reserve;
        fixed_depth = c.fixed;
        grant_first_iteration();
        EXPECT_EQ(first_iteration_stop_time, c.grace < 0 ? 0 : start_time + c.grace);
    }
    time_reserve = 0;
    fixed_depth = 0;
    first_iteration_stop_time = 0;
}

// Past the maximal time an own move is abandoned only once its first
// iteration is complete or the grace has run out.
TEST_F(TimeTest, CheckTimeSparesAnIncompleteFirstIteration) {
    const int saved_state = engine_state;
    load(CASES[0]);
    time_left = 0;
    time_reserve = 3000;
    grant_first_iteration();  // until 1000 + 1500
    max_stop_time = 1000;
    time_extension_armed = 0;
    engine_state = STATE_THINK;
    first_iteration_done = 0;
    clock_set_for_test(2499);
    EXPECT_NO_THROW(check_time());
    clock_set_for_test(2500);
    EXPECT_THROW(check_time(), SearchAbort);
    clock_set_for_test(1000);
    first_iteration_done = 1;
    EXPECT_THROW(check_time(), SearchAbort);
    // Ponder and analysis searches get no grace.
    first_iteration_done = 0;
    engine_state = STATE_PONDER;
    EXPECT_THROW(check_time(), SearchAbort);
    engine_state = saved_state;
    time_reserve = 0;
    first_iteration_stop_time = 0;
}

// With nothing left above the reserve the own move still comes from a
// complete iteration, and think withdraws the grace when it returns.
TEST_F(TimeTest, ClockAtTheReserveStillSearches) {
    const int saved_state = engine_state;
    set_position("r1bq1rk1/1pp1bppp/p1p5/2n1P3/3N4/2N5/PPP2PPP/R1BQR1K1 b - -");
    load(CASES[0]);
    set_side(BLACK);
    time_left = 0;
    time_reserve = 3000;
    engine_state = STATE_THINK;
    allocate_time();
    grant_first_iteration();
    think();
    EXPECT_EQ(first_iteration_done, 1);
    EXPECT_EQ(search_out_of_time, 1);
    EXPECT_GE(td.nodes.load(), CLOCK_CHECK_NODES);  // stopped by the clock check after the first iteration
    EXPECT_EQ(first_iteration_stop_time, 0);
    ASSERT_NE(best_move, 0u);
    EXPECT_EQ(make_move(best_move), 1);
    unmake_move();
    engine_state = saved_state;
    time_reserve = 0;
}
