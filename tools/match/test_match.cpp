// The match runner: its figures against values worked out separately, its
// referee against made-up games, and whole games against a scripted engine.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game.h"
#include "openings.h"
#include "referee.h"
#include "stats.h"

namespace {

// Checks the match runner from the bottom up: the statistics on fixed pair counts, the referee on
// short games and opening files, then whole games between two scripted engines. Referee tests play
// moves through referee_play or play_all and look at the verdict or the stored move texts; game
// tests build engine commands with fake and pass two players to play_game. The referee's board is
// global and needs referee_init, which a test environment runs once before the first test. Tests
// that write files use fixed folder names under the temporary directory, so two runs at the same
// time would share them.
constexpr char START[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class RefereeEnvironment : public testing::Environment {
public:
    void SetUp() override { referee_init(); }
};
// The variable exists only so that the registration runs during static initialization, before main
// starts the tests. GoogleTest takes ownership of the environment and deletes it.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new RefereeEnvironment);

// Plays the moves; false at the first one refused.
bool play_all(RefGame& g, const std::vector<std::string>& moves) {
    // Moves accepted before the refused one stay in g.
    for (const std::string& m : moves)
        if (!referee_play(g, m)) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Figures. The expected values were computed once with a short Python
// calculation that expands the pair counts into samples
// (statistics.pvariance, math.erf), not with this code.
// ---------------------------------------------------------------------------
struct FigureCase {
    Pentanomial pairs;
    // The two hypotheses handed to sprt_llr; the fields after them are expected results, with llr
    // for the logistic model.
    double elo0, elo1;
    double elo, low, high, los, llr, llr_normalized;
};

TEST(MatchStats, EloIntervalLosAndLlrMatchReferenceValues) {
    // In the first row 230 pairs score 10 + 50 + 45 + 20 = 125, a mean of 125 / 230 = 0.543, and
    // -400 * log10(0.84) gives 30.288. The last row has a mean of exactly 0.5, so Elo is 0, the
    // interval is symmetric and los is 0.5; its ratio is still positive because H1 there is Elo 0
    // and H0 is -5.
    const FigureCase cases[] = {
        {{10, 40, 100, 60, 20}, 0, 5, 30.288286, 8.606341, 52.208446, 0.99693248, 1.140003, 0.798230},
        {{120, 700, 1500, 800, 130}, 0, 5, 6.414924, 1.180681, 11.652082, 0.99185003, 2.744797, 2.113984},
        {{30, 300, 500, 280, 40}, -5, 0, 0.0, -8.684288, 8.684288, 0.5, 0.636882, 0.238171},
    };
    for (const FigureCase& c : cases) {
        EloFigures f = elo_figures(c.pairs);
        EXPECT_NEAR(f.elo, c.elo, 1e-5);
        EXPECT_NEAR(f.low, c.low, 1e-5);
        EXPECT_NEAR(f.high, c.high, 1e-5);
        EXPECT_NEAR(f.los, c.los, 1e-7);
        EXPECT_NEAR(sprt_llr(c.pairs, c.elo0, c.elo1, SprtModel::Logistic), c.llr, 1e-5);
        EXPECT_NEAR(sprt_llr(c.pairs, c.elo0, c.elo1, SprtModel::Normalized), c.llr_normalized, 1e-5);
    }
    // Equal error rates give bounds that mirror each other: ln(0.05 / 0.95) = -2.944 and ln(0.95 /
    // 0.05) = 2.944.
    SprtBounds b = sprt_bounds(0.05, 0.05);
    EXPECT_NEAR(b.lower, -2.944439, 1e-6);
    EXPECT_NEAR(b.upper, 2.944439, 1e-6);
    EXPECT_NEAR(elo_of_score(0.75), 190.848502, 1e-5);
    // The two conversions must undo each other.
    EXPECT_NEAR(score_of_elo(elo_of_score(0.3)), 0.3, 1e-12);
}

TEST(MatchStats, EmptyAndOneSidedCountsGiveNoFalseEvidence) {
    // No pairs at all: sprt_llr has to return before it divides by the count or the variance.
    EXPECT_EQ(sprt_llr({0, 0, 0, 0, 0}, 0, 5, SprtModel::Logistic), 0);
    EXPECT_EQ(sprt_llr({0, 0, 7, 0, 0}, 0, 5, SprtModel::Logistic), 0);  // no variance yet
    // Nine pairs won 2-0 give a mean score of 1, where the formula would take the logarithm of 0;
    // elo_of_score answers with infinity.
    EloFigures f = elo_figures({0, 0, 0, 0, 9});
    EXPECT_TRUE(std::isinf(f.elo) && f.elo > 0);
}

// ---------------------------------------------------------------------------
// Referee
// ---------------------------------------------------------------------------
struct EndingCase {
    const char* name;
    const char* fen;
    std::vector<std::string> moves;
    Ending ending;
    // +1 for White, -1 for Black, 0 for a draw or a game that goes on.
    int winner;
    // Last and with a default, so that only the three-check row has to name it.
    Variant variant = Variant::Normal;
};

TEST(MatchReferee, MadeUpGamesEndAsTheRulesSay) {
    // Moves are given in both coordinate text and SAN. The two rows with a clock of 99 reach 100
    // with their single move: Ra1 draws, while Ra8 mates and wins because the verdict looks for
    // legal moves before it looks at the clock. Rows without moves judge the start position
    // itself.
    const EndingCase cases[] = {
        {"fool's mate", START, {"f2f3", "e7e5", "g2g4", "d8h4"}, Ending::Checkmate, -1},
        {"mate in SAN", START, {"e4", "e5", "Bc4", "Nc6", "Qh5", "Nf6", "Qxf7#"}, Ending::Checkmate, 1},
        {"stalemate", "7k/8/6K1/5Q2/8/8/8/8 w - - 0 1", {"Qf7"}, Ending::Stalemate, 0},
        {"threefold", START, {"Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1", "Ng8"}, Ending::Repetition, 0},
        {"twofold goes on", START, {"Nf3", "Nf6", "Ng1", "Ng8"}, Ending::None, 0},
        {"fifty moves", "8/8/8/4k3/8/8/4K3/4R3 w - - 99 80", {"Ra1"}, Ending::FiftyMoves, 0},
        {"mate on the hundredth ply", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 70", {"Ra8"}, Ending::Checkmate, 1},
        {"bare kings", "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", {"Kxd2"}, Ending::Material, 0},
        {"king and knight", "4k3/8/8/8/8/8/3r4/3NK3 w - - 0 1", {"Kxd2"}, Ending::Material, 0},
        {"bishops on one colour", "4k3/8/8/8/8/8/8/1b2KB2 w - - 0 1", {}, Ending::Material, 0},
        {"bishops of both colours", "4k3/8/8/8/8/8/8/2b1KB2 w - - 0 1", {}, Ending::None, 0},
        {"third check", START, {"e4", "e5", "Bc4", "Nc6", "Bxf7+", "Kxf7", "Qh5+", "Ke7", "Qxe5+"},
         Ending::ThreeChecks, 1, Variant::ThreeCheck},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        RefGame g{c.fen, c.variant, {}};
        // A failed ASSERT leaves the whole test, so later rows are not run; the trace names the
        // row that failed.
        ASSERT_TRUE(play_all(g, c.moves));
        Verdict v = referee_verdict(g);
        // Compared as int so that a failure prints numbers.
        EXPECT_EQ(int(v.ending), int(c.ending));
        EXPECT_EQ(v.winner, c.winner);
    }
}

TEST(MatchReferee, RefusesIllegalMovesAndKeepsTheGame) {
    RefGame g{START, Variant::Normal, {}};
    // Covers an impossible pawn step, a king move onto its own pawn in both notations, a knight
    // out of reach, blocked castling, a move of the other side, empty and meaningless text, and a
    // promotion letter on a move that does not promote.
    for (const char* bad : {"e2e5", "e1e2", "Ke2", "Nf4", "O-O", "e7e5", "", "zz", "a2a3q"}) {
        EXPECT_FALSE(referee_play(g, bad)) << bad;
        EXPECT_TRUE(g.moves.empty());
    }
    // Pinned man and a king stepping into check.
    RefGame pin{"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", Variant::Normal, {}};
    // The knight on e2 shields its king from the rook on e7. Nc3 is a proper knight move, so only
    // the check for legality can refuse it.
    EXPECT_FALSE(referee_play(pin, "Nc3"));
    RefGame check{"4k3/8/8/8/8/8/8/3rK3 w - - 0 1", Variant::Normal, {}};
    EXPECT_FALSE(referee_play(check, "e1f1"));  // the rook sees through the king's square
    // Played on the same game after the refusal, which shows that the refused move left it usable.
    EXPECT_TRUE(referee_play(check, "Kxd1"));
}

TEST(MatchReferee, NotationsInAndOut) {
    // Castling written four ways, promotion with and without "=", check marks.
    RefGame g{"r3k2r/6P1/8/8/8/8/8/R3K2R w KQkq - 0 1", Variant::Normal, {}};
    // Whichever form comes in, both are stored: uci has the king's landing square, uci960 the
    // square of its rook.
    ASSERT_TRUE(referee_play(g, "e1g1"));
    EXPECT_EQ(g.moves.back().san, "O-O");
    EXPECT_EQ(g.moves.back().uci, "e1g1");
    EXPECT_EQ(g.moves.back().uci960, "e1h1");
    ASSERT_TRUE(referee_play(g, "e8a8"));  // the king takes its own rook
    EXPECT_EQ(g.moves.back().san, "O-O-O");
    ASSERT_TRUE(referee_play(g, "gxh8=Q"));
    EXPECT_EQ(g.moves.back().uci, "g7h8q");
    // No "+" is expected: Black's rook on d8 stands between the new queen and the king on c8.
    EXPECT_EQ(g.moves.back().san, "gxh8=Q");
    RefGame c{START, Variant::Normal, {}};
    ASSERT_TRUE(play_all(c, {"e4", "e5", "Bc4", "Nc6", "Bxf7"}));
    // The text came without a check mark; the stored SAN is made afresh from the board and carries
    // it.
    EXPECT_EQ(c.moves.back().san, "Bxf7+");
    RefGame h{"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", Variant::Normal, {}};
    // Black castles here with zeros in place of letters, then White castles on the other side.
    ASSERT_TRUE(referee_play(h, "0-0"));
    ASSERT_TRUE(referee_play(h, "O-O-O"));
    EXPECT_EQ(h.moves.back().uci, "e1c1");
    // Over-specified and capture-marked SAN still names the one move.
    RefGame k{START, Variant::Normal, {}};
    // Hyphens are dropped like "x", and the origin square in "Nb8c6" only narrows the choice of
    // knight. The stored SAN is the short form.
    EXPECT_TRUE(play_all(k, {"Ng1f3", "d7-d5", "Nf3-e5", "Nb8c6", "Nxc6"}));
    EXPECT_EQ(k.moves.back().san, "Nxc6");
}

TEST(MatchReferee, FischerRandomCastlingInBothForms) {
    // King on b1, rooks a1 and h1: queen-side castling is written b1a1.
    const char* fen = "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1";
    RefGame g{fen, Variant::Fischer, {}};
    ASSERT_TRUE(referee_play(g, "b1a1"));
    EXPECT_EQ(g.moves.back().san, "O-O-O");
    EXPECT_EQ(g.moves.back().xboard, "O-O-O");
    ASSERT_TRUE(referee_play(g, "O-O-O"));  // over d8, which the rook on d1 attacks: the king does not cross it
    // The king takes its rook on a8 in one form and lands on c8 in the other. The rook goes to d8,
    // hence the "2kr" at the start of the FEN.
    EXPECT_EQ(g.moves.back().uci960, "b8a8");
    EXPECT_EQ(g.moves.back().uci, "b8c8");
    EXPECT_EQ(referee_fen(g).substr(0, 6), "2kr3r/");
}

TEST(MatchReferee, OpeningFilesAndRandomStarts) {
    const auto dir = std::filesystem::temp_directory_path() / "morvik-match-test";
    std::filesystem::create_directories(dir);
    const std::string epd = (dir / "o.epd").string(), pgn = (dir / "o.pgn").string();
    {
        std::FILE* f = std::fopen(epd.c_str(), "w");
        std::fputs("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - hmvc 0; fmvn 1; c0 \"x\";\n"
                   "7k/5Q2/6K1/8/8/8/8/8 b - -\n",  // stalemate: left out
                   f);
        std::fclose(f);
        f = std::fopen(pgn.c_str(), "w");
        // The first game mixes a comment, a side variation and a numeric annotation into its
        // moves, all of which the loader must step over; the second starts from its own FEN tag.
        std::fputs("[Event \"a\"]\n\n1. e4 {c} e5 (1... c5) 2. Nf3 $1 Nc6 *\n\n[Event \"b\"]\n[FEN \"5k2/8/8/8/8/8/8/4K2R w K - 0 1\"]\n\n1. O-O *\n",
                   f);
        std::fclose(f);
    }
    std::vector<RefGame> out;
    std::string error;
    ASSERT_TRUE(load_openings(epd, Variant::Normal, 100, out, error)) << error;
    ASSERT_EQ(out.size(), 1u);
    // The position after 1. e4 has Black to move.
    EXPECT_EQ(referee_side_to_move(out[0]), -1);
    out.clear();
    ASSERT_TRUE(load_openings(pgn, Variant::Normal, 3, out, error)) << error;
    ASSERT_EQ(out.size(), 2u);
    // The limit of 3 cuts the four main-line moves to three, and the move in the variation is not
    // counted.
    EXPECT_EQ(out[0].moves.size(), 3u);
    // Castling puts the rook on f1, facing the king on f8, so the stored move gains a "+".
    EXPECT_EQ(out[1].moves.back().san, "O-O+");
    std::filesystem::remove_all(dir);

    auto a = random_starts(20, 6, 8, 7), b = random_starts(20, 6, 8, 7);
    // The same arguments must give the same list, and changing only the last one must give
    // another.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 20u);
    EXPECT_NE(a, random_starts(20, 6, 8, 8));

    // Fischer Random: 960 distinct legal starts, number 518 the orthodox one.
    auto frc = chess960_starts();
    ASSERT_EQ(frc.size(), 960u);
    EXPECT_EQ(frc[518], "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
    EXPECT_EQ(frc[0].substr(0, 8), "bbqnnrkr");
    // A set drops duplicates, so its size shows that all the starts differ.
    EXPECT_EQ(std::set<std::string>(frc.begin(), frc.end()).size(), 960u);
    for (const std::string& fen : frc) ASSERT_TRUE(referee_valid_start(fen, Variant::Fischer)) << fen;
}

// ---------------------------------------------------------------------------
// Whole games against the scripted engine (fake_engine.cpp)
// ---------------------------------------------------------------------------
struct ProcessCase {
    const char* name;
    Protocol protocol;
    const char* white_script;
    const char* black_script;
    const char* result;
    Fault fault;
    // The side at fault, +1 White or -1 Black, and 0 when there is no fault.
    int fault_side;
    // Only a part of the reason is compared, so the rest of its wording may change.
    const char* reason_part;
    const char* tc = "10+0";  // the forfeits on a short clock
};

EngineSetup fake(Protocol p, const std::string& script, const std::string& name) {
    EngineSetup e;
    e.name = name;
    e.protocol = p;
    // The single quotes keep a script with spaces together as one shell argument, so a script must
    // not contain a single quote itself.
    e.command = std::string(MORVIK_FAKE_ENGINE) + (p == Protocol::Uci ? " uci '" : " xboard '") + script + "'";
    return e;
}

TEST(MatchGames, ScriptedEnginesEndEveryWay) {
    // Each script lists the moves of its own side in order, with words starting with @ for other
    // behaviour. In the illegal move row White's second entry, e4e6, is the fault, so the result
    // is 0-1 and fault_side 1. @sleep1200 overruns the 1+0 clock even with the 50 ms margin set
    // below. Resigning loses the game but is no fault.
    const ProcessCase cases[] = {
        {"mate, UCI", Protocol::Uci, "f2f3 g2g4", "e7e5 d8h4", "0-1", Fault::None, 0, "Black mates"},
        {"mate, xboard", Protocol::Xboard, "f2f3 g2g4", "e7e5 d8h4", "0-1", Fault::None, 0, "Black mates"},
        {"illegal move", Protocol::Uci, "e2e4 e4e6", "e7e5", "0-1", Fault::IllegalMove, 1, "illegal"},
        {"time forfeit", Protocol::Uci, "e2e4", "@hang", "1-0", Fault::TimeForfeit, -1, "on time", "1+0"},
        {"late move", Protocol::Xboard, "e2e4 @sleep1200 d2d4", "e7e5 d7d5", "0-1", Fault::TimeForfeit, 1, "on time", "1+0"},
        {"crash", Protocol::Uci, "e2e4", "@exit", "1-0", Fault::Crash, -1, "stopped answering"},
        {"false claim", Protocol::Xboard, "e2e4", "@claim", "1-0", Fault::FalseClaim, -1, "falsely"},
        {"claim after a move", Protocol::Xboard, "e2e4! d2d4", "e7e5 d7d5", "0-1", Fault::FalseClaim, 1, "falsely"},
        {"resignation", Protocol::Xboard, "e2e4", "@resign", "1-0", Fault::None, 0, "Black resigns"},
    };
    const auto dir = std::filesystem::temp_directory_path() / "morvik-match-games";
    GameSettings st;
    st.margin_ms = 50;
    for (const ProcessCase& c : cases) {
        SCOPED_TRACE(c.name);
        st.tc.parse(c.tc);
        // Both players are made anew for each row and destroyed at its end, so an engine that hung
        // or exited is not carried into the next game.
        Player white(fake(c.protocol, c.white_script, "w"), (dir / "w").string(), nullptr);
        Player black(fake(c.protocol, c.black_script, "b"), (dir / "b").string(), nullptr);
        GameResult r = play_game(RefGame{START, Variant::Normal, {}}, white, black, st);
        EXPECT_EQ(r.result, c.result) << r.reason;
        EXPECT_EQ(int(r.fault), int(c.fault)) << r.reason;
        EXPECT_EQ(r.fault_side, c.fault_side);
        EXPECT_NE(r.reason.find(c.reason_part), std::string::npos) << r.reason;
        std::string pgn = game_pgn(r, PgnTags{});
        // The PGN must carry the result and a Termination tag in every row, ordinary mates
        // included.
        EXPECT_NE(pgn.find("[Result \"" + std::string(c.result) + "\"]"), std::string::npos);
        EXPECT_NE(pgn.find("[Termination "), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

TEST(MatchGames, ScoresAgreedByBothEnginesAdjudicate) {
    // Both scripted engines report 0: a draw by score once the draw rule's
    // move is reached; here from move 3 after 2 moves each.
    const auto dir = std::filesystem::temp_directory_path() / "morvik-match-adjudication";
    GameSettings st;
    st.tc.parse("depth=1");
    // After e2e4 e7e5 d2d4 d7d5 each side has made two moves and move 3 is reached, so both
    // conditions hold after four plies. The last two moves in each script are never played; they
    // are there so that the game could go on if the rule failed to act.
    st.adjudication.draw_from_move = 3;
    st.adjudication.draw_moves = 2;
    Player white(fake(Protocol::Uci, "e2e4 d2d4 g1f3 b1c3", "w"), (dir / "w").string(), nullptr);
    Player black(fake(Protocol::Uci, "e7e5 d7d5 g8f6 b8c6", "b"), (dir / "b").string(), nullptr);
    GameResult r = play_game(RefGame{START, Variant::Normal, {}}, white, black, st);
    EXPECT_EQ(r.result, "1/2-1/2");
    EXPECT_EQ(r.termination, "adjudication");
    EXPECT_EQ(r.game.moves.size(), 4u);
    std::filesystem::remove_all(dir);
}

}  // namespace
