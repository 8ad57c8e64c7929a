// The quiescence generator: exchange filter, victims, quiet candidates from
// the third iteration on, contact checks.
#include "eval/eval.h"
#include "search_fixture.h"

namespace {

// Generates the quiescence candidates of a position at iteration depth d.
void candidates(const char* fen, int d) {
    set_position(fen);
    root_depth = d;
    evaluate();  // leaves the pin sets the generator reads
    generate_qsearch_moves();
}

// Ordering score of a candidate given as text, or -100000 when absent.
int candidate_score(const char* text) {
    for (int i = first_move[0]; i < first_move[1]; ++i)
        if (move_to_text(move_stack[i].move) == std::string(text)) return move_stack[i].score;
    return -100000;
}

constexpr int ABSENT = -100000;

}  // namespace

TEST_F(SearchTest, QuiescenceDropsLosingCapturesOnly) {
    // Queen takes a pawn defended by a pawn: exchange -787, dropped.
    // Knight takes an undefended pawn: kept at the victim's value.
    candidates("6kq/8/4p3/1p1p4/8/2N5/8/3QK3 w - - 0 1", 1);
    EXPECT_EQ(candidate_score("d1d5"), ABSENT);
    EXPECT_EQ(candidate_score("c3b5"), 100);
    EXPECT_EQ(no_exchange_filter, 0);
    // With the opponent down to a rook, captures are not exchange-tested.
    candidates("6k1/r7/4p3/1p1p4/8/2N5/8/3QK3 w - - 0 1", 1);
    EXPECT_EQ(no_exchange_filter, 1);
    EXPECT_EQ(candidate_score("d1d5"), 100);
}

TEST_F(SearchTest, QuietCandidatesFromTheThirdIteration) {
    // A free passed pawn on h5 and an en passant capture on d6.
    const char* fen = "6k1/8/8/3pP2P/8/8/8/4K3 w - d6 0 1";
    candidates(fen, 2);
    EXPECT_EQ(candidate_score("h5h6"), ABSENT);
    EXPECT_EQ(candidate_score("e5d6"), ABSENT);
    candidates(fen, 3);
    EXPECT_EQ(candidate_score("h5h6"), 0);
    EXPECT_EQ(candidate_score("e5d6"), 0);
    EXPECT_EQ(candidate_score("e5e6"), 0);  // e5 is passed too: the d-pawn is beside it, not ahead
}

TEST_F(SearchTest, ContactChecksByQueenNotByRookDiagonally) {
    // Black keeps a queen so that the exchange test applies.
    // Rook: f8 beside the king on its rank (covered by the h6 bishop) is a
    // candidate; f7, diagonally next to the king, never is.
    candidates("q3k3/8/7B/8/8/8/8/K4R2 w - - 0 1", 3);
    EXPECT_EQ(candidate_score("f1f8"), 0);
    EXPECT_EQ(candidate_score("f1f7"), ABSENT);
    // Queen: f7 is a candidate when covered (by the g5 knight), not when the king takes it.
    candidates("q3k3/8/8/6N1/8/8/8/K4Q2 w - - 0 1", 3);
    EXPECT_EQ(candidate_score("f1f7"), 0);
    candidates("q3k3/8/8/8/8/8/8/K4Q2 w - - 0 1", 3);
    EXPECT_EQ(candidate_score("f1f7"), ABSENT);
}

// The modern quiescence search reads and writes the table at the horizon node
// only; the classic one at every node it visits.
TEST_F(SearchTest, ModernQuiescenceUsesTheTableAtItsFirstPlyOnly) {
    // A run of captures on d5 and e5 for both sides.
    const char* fen = "3r2k1/4q3/2n2n2/3pp3/3PP3/2N2N2/4Q3/3R2K1 w - - 0 1";
    for (int profile : {PROFILE_CLASSIC, PROFILE_MODERN}) {
        search_profile = profile;
        set_position(fen);
        root_depth = 1;
        hash_probes = 0;
        td.nodes = 1;  // no clock check on the way
        const long before = td.qnodes;
        quiesce(-MATE, MATE);
        ASSERT_GT(td.qnodes - before, 2) << profile;
        if (profile == PROFILE_MODERN) {
            EXPECT_EQ(hash_probes, 1u);
        } else {
            EXPECT_EQ(long(hash_probes), td.qnodes - before + 1);
        }
    }
    search_profile = PROFILE_CLASSIC;
}
