// FEN set-up: castling rook assignment, rights without rooks, clocks, side and
// en passant fields, the legality reports, file-letter castling fields, FEN
// output, and unreadable text and impossible positions refused with the
// position left untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "board_util.h"

TEST(Setup, CastlingFieldOrderDoesNotMatter) {
    must_setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KkQq -");
    PositionSnapshot a = take_snapshot();
    must_setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(snapshot_difference(a, take_snapshot()), "");
    // The value 1 is White's king side, 2 White's queen side and 12 Black's pair, so all four
    // rights make 15.
    EXPECT_EQ(castle_flags, 15);
    u64 key, pawn_key;
    // The key is computed with no rights and no en passant square, which leaves the castling part
    // as the only difference: the flags XORed in from bit 32 upwards.
    compute_keys(key, pawn_key, 0, -1);
    EXPECT_EQ(Hashkey, key ^ (u64(15) << 32));
}

// The rooks come from where they stand, not from fixed corners. Index 0 of castle_rook is White's
// queen side and index 2 White's king side. With only a rook on a1 and the king on e1, both
// entries name A1 and both rights stay.
TEST(Setup, CastlingRooksFromTheBoard) {
    struct Case {
        const char* fen;
        int rook_wq, rook_wk;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/RKR5 w KQ -", A1, C1},       // FRC: king b1 between its rooks
        {"4k3/8/8/8/8/8/8/R3K3 w KQ -", A1, A1},       // one rook serves both rights
        {"4k3/8/8/8/8/8/8/R3K2R w KQ -", A1, H1},
    };
    for (const Case& c : cases) {
        must_setboard(c.fen);
        EXPECT_EQ(castle_rook[0], c.rook_wq) << c.fen;
        EXPECT_EQ(castle_rook[2], c.rook_wk) << c.fen;
        EXPECT_EQ(castle_flags, 3) << c.fen;
    }
}

// A zero return does not have to mean that the position was refused. Here the placement is taken
// over, White's two rights are dropped because there is no white rook, and one line per dropped
// right is followed by the count.
TEST(Setup, RightsWithoutRooksAreDroppedAndReported) {
    EXPECT_EQ(setboard("r3k2r/8/8/8/8/8/8/4K3 w KQkq -"), 0);
    EXPECT_EQ(take_output(),
              "setboard - White king-side castle flag set, but rook not on designated square\n"
              "setboard - White queen-side castle flag set, but rook not on designated square\n"
              "setboard - 2 errors found\n");
    EXPECT_EQ(castle_flags, 12);
    u64 key, pawn_key;
    compute_keys(key, pawn_key, castle_flags, ep_square);
    EXPECT_EQ(Hashkey, key);
    EXPECT_EQ(board_check(), 0);
}

// The expected text also decides the expected return value: an empty one stands for an accepted
// position. The placement with rooks on h1 and h8 appears with either side to move and is illegal
// both times, since each rook attacks the other side's king. A side to move that is itself in
// check, as in the third row, is fine.
TEST(Setup, LegalityReports) {
    struct Case {
        const char* fen;
        const char* output;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/8 w - -", "setboard - Illegal position, no white king\nsetboard - 1 errors found\n"},
        {"8/8/8/8/8/8/8/4K3 b - -", "setboard - Illegal position, no black king\nsetboard - 1 errors found\n"},
        {"4k3/8/8/8/8/8/8/4K2r w - -", ""},
        {"4k2R/8/8/8/8/8/8/4K2r w - -",
         "setboard - Illegal position, white to move gives check\nsetboard - 1 errors found\n"},
        {"4k2R/8/8/8/8/8/8/4K2r b - -",
         "setboard - Illegal position, black to move gives check\nsetboard - 1 errors found\n"},
    };
    for (const Case& c : cases) {
        int ok = setboard(c.fen);
        EXPECT_EQ(take_output(), c.output) << c.fen;
        EXPECT_EQ(ok, c.output[0] == 0) << c.fen;
        EXPECT_EQ(board_check(), 0) << c.fen;
    }
}

TEST(Setup, SideClockAndEnPassantFields) {
    // Nonzero counts are planted first, so the zeros below can only come from setboard.
    checks_given[0] = 3;
    checks_given[1] = 1;
    must_setboard("4k3/8/8/8/8/8/8/4K3 W - -");
    EXPECT_EQ(side, WHITE);
    // A set-up position starts a game of its own: no checks given yet.
    EXPECT_EQ(checks_given[0], 0);
    EXPECT_EQ(checks_given[1], 0);
    // The letter x is read as Black, while a longer word such as white is refused as a bad side to
    // move.
    must_setboard("4k3/8/8/8/8/8/8/4K3 x - -");
    EXPECT_EQ(side, BLACK);
    EXPECT_EQ(xside, WHITE);
    must_setboard("4k3/8/8/8/8/8/8/4K3 w - - 37 60");
    EXPECT_EQ(fifty, 37);
    // Loading the shorter text after a clock of 37 shows that a missing clock field resets the
    // count and does not keep the old one.
    must_setboard("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(fifty, 0);
    // No black pawn can take on e3: the square is dropped and not keyed.
    must_setboard("4k3/8/8/8/4P3/8/8/4K3 b - e3");
    EXPECT_EQ(ep_square, -1);
    u64 key, pawn_key;
    compute_keys(key, pawn_key, 0, -1);
    EXPECT_EQ(Hashkey, key);
    // A black pawn on d4 can: the square is kept and keyed.
    must_setboard("4k3/8/8/8/3pP3/8/8/4K3 b - e3");
    EXPECT_EQ(ep_square, square("e3"));
    // The key from scratch is again taken without the square. A kept square is XORed in as its
    // plain number, in the low bits, away from the castling flags that begin at bit 32.
    compute_keys(key, pawn_key, 0, -1);
    EXPECT_EQ(Hashkey, key ^ u64(square("e3")));
    // A square without the pawn that passed over it is dropped too.
    must_setboard("4k3/8/8/8/3p4/8/8/4K3 b - e3");
    EXPECT_EQ(ep_square, -1);
}

TEST(Setup, FileLetterCastlingFields) {
    // Letters naming the outer rooks equal K, Q, k, q.
    const char* pairs[][2] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha -", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
        {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca -", "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq -"},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf -",
         "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq -"},
    };
    // The K and Q form goes first, as its snapshot is the expected value for the file-letter form.
    // In the second pair the king on b1 stands between a1 and c1, so C is the king side and A the
    // queen side.
    for (auto& p : pairs) {
        must_setboard(p[1]);
        PositionSnapshot expected = take_snapshot();
        must_setboard(p[0]);
        EXPECT_EQ(snapshot_difference(expected, take_snapshot()), "") << p[0];
    }
    // A letter can name an inner rook, which K would not.
    must_setboard("4k3/8/8/8/8/8/8/2KR3R w D -");
    // The rook on d1 stands to the right of the king on c1, so D grants the king-side right, flag
    // 1, with d1 as its rook.
    EXPECT_EQ(castle_flags, 1);
    EXPECT_EQ(castle_rook[2], D1);
    // The castling move is coded as h1 to h1 here, although the king starts on c1 and its rook on
    // d1. Code that looks moves up by their squares has to use this form.
    EXPECT_GE(find_in_list(H1, H1), 0);
    ASSERT_EQ(make_move(word("h1h1", F_CASTLE)), 1);
    EXPECT_EQ(board[G1], KING);
    EXPECT_EQ(board[F1], ROOK);
    EXPECT_EQ(board[H1], ROOK);
    EXPECT_EQ(board[D1], 0);
    EXPECT_EQ(board_check(), 0);
    must_setboard("4k3/8/8/8/8/8/8/2KR3R w K -");
    EXPECT_EQ(castle_rook[2], H1);
    // A letter naming a file without a rook is reported like K without a rook.
    EXPECT_EQ(setboard("4k3/8/8/8/8/8/8/2KR3R w G -"), 0);
    EXPECT_EQ(take_output(),
              "setboard - White king-side castle flag set, but rook not on designated square\n"
              "setboard - 1 errors found\n");
}

TEST(Setup, FenOutput) {
    must_setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    ASSERT_EQ(make_move(word("e2e4", F_PAWN | F_DOUBLE)), 1);
    EXPECT_STREQ(board_to_fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    const char* fens[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                          "4k3/8/8/8/3pP3/8/8/4K3 b - e3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"};
    for (const char* fen : fens) {
        must_setboard(fen);
        EXPECT_STREQ(board_to_fen(), fen);
    }
}

TEST(Setup, StartPosition) {
    must_setboard("4k3/8/8/8/8/8/8/4K3 b - -");
    checks_given[0] = 2;
    start_position();
    EXPECT_STREQ(board_to_fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(checks_given[0], 0);
    EXPECT_EQ(hply, 0);
    // The list for ply 0 is already there without a call to generate_moves: 16 pawn moves and 4
    // knight moves.
    EXPECT_EQ(first_move[1] - first_move[0], 20);
    EXPECT_EQ(take_output(), "");
}

// Unreadable text is refused under the title "setboard" and changes nothing.
TEST(Setup, UnreadableTextIsRefused) {
    std::string long_text(400, '8');
    struct Case {
        const char* fen;
        const char* report;
    } cases[] = {
        {"", "Illegal FEN, no board"},
        {"   ", "Illegal FEN, no board"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -", "Illegal FEN, fewer than 8 ranks"},
        {"rnbqkbnr/pppp", "Illegal FEN, fewer than 8 ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq -", "Illegal FEN, more than 8 ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -", "Illegal FEN, more than 8 ranks"},
        {"rnbqkbnr/pppppppp//8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Illegal FEN, empty rank"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "Illegal FEN, side to move missing"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR white KQkq -", "Illegal FEN, bad side to move"},
        {"rnbqkbnr/pppp#ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Illegal FEN, bad character in board"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB.R w KQkq -", "Illegal FEN, bad character in board"},
        {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "BAD FEN!"},
        {"8p/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "BAD FEN!"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e33", "Illegal FEN, bad en passant square"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq z9", "Illegal FEN, bad en passant square"},
        {long_text.c_str(), "Illegal FEN, text too long"},
    };
    must_setboard("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    ASSERT_EQ(make_move(word("e1g1", F_CASTLE)), 1);
    PositionSnapshot before = take_snapshot();
    for (const Case& c : cases) {
        EXPECT_EQ(setboard(c.fen), 0) << c.fen;
        EXPECT_EQ(take_output(), std::string("setboard - ") + c.report + "\n") << c.fen;
        EXPECT_EQ(snapshot_difference(before, take_snapshot()), "") << c.fen;
    }
    EXPECT_EQ(setboard(nullptr), 0);
    EXPECT_EQ(take_output(), "setboard - Illegal FEN, no text\n");
    EXPECT_EQ(snapshot_difference(before, take_snapshot()), "");
}

// Positions no game can reach are refused like unreadable text: each problem
// reported, then the count, and the position on the board kept. The cases
// without a report are their legal neighbours.
TEST(Setup, ImpossiblePositionsAreRefused) {
    // A null reports field marks a position that must be accepted. Otherwise it holds the text
    // after the first prefix, and a further problem carries its own prefix after a line break. The
    // limit on men also covers pawns: nine pawns and a king are only 10 men but refused, while
    // eight pawns, three knights and a king pass. With queens the edge is the total: 16 and a king
    // are refused, 15 and a king accepted.
    struct Case {
        const char* fen;
        const char* reports;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4KK2 w - -", "more than one white king"},
        {"4k3/8/8/8/8/8/8/3kK3 b - -", "more than one black king"},
        {"4k3/8/8/8/8/8/8/8 b - -", "no white king"},
        {"8/8/8/8/8/8/8/8 w - -", "no white king\nsetboard - Illegal position, no black king"},
        {"P3k3/8/8/8/8/8/8/4K3 w - -", "pawn on the first or last rank"},
        {"4k3/8/8/8/8/8/8/p3K3 w - -", "pawn on the first or last rank"},
        {"4k3/8/8/8/8/8/8/P3K2p w - -", "pawn on the first or last rank"},
        {"4k3/8/8/8/8/PPPPPPPP/P7/4K3 w - -", "too many white men"},
        {"4k3/8/8/8/8/PPPPPPPP/NNN5/4K3 w - -", nullptr},
        {"4k3/pppppppp/p7/8/8/8/8/4K3 w - -", "too many black men"},
        {"4k3/pppppppp/8/8/8/8/8/4K3 w - -", nullptr},
        {"4k3/8/8/8/8/QQQQQQQQ/QQQQQQQQ/4K3 b - -", "too many white men"},
        {"4k3/8/8/8/8/QQQQQQQQ/QQQQQQQ1/4K3 b - -", nullptr},
        {"4k2R/8/8/8/8/8/8/4K2r w - -", "white to move gives check"},
        {"4k3/8/8/8/8/8/8/4K2r w - -", nullptr},
        {"4k3/8/8/8/8/8/3p4/4K3 b - -", "black to move gives check"},
        {"4k3/3P4/8/8/8/8/8/4K3 w - -", "white to move gives check"},
        {"4k3/8/8/8/8/5n2/8/4K3 b - -", "black to move gives check"},
        {"4k3/8/8/8/8/8/8/4K1n1 b - -", nullptr},
        {"4k3/8/2B5/8/8/8/8/4K3 w - -", "white to move gives check"},
        {"4k3/8/2B5/8/8/8/8/4K3 b - -", nullptr},
        {"4k3/3p4/2B5/8/8/8/8/4K3 w - -", nullptr},
        {"4k3/8/8/8/8/8/4R3/4K3 w - -", "white to move gives check"},
        {"4k3/4n3/8/8/8/8/4R3/4K3 w - -", nullptr},
        {"3k4/8/8/8/8/8/8/2K4Q w - -", nullptr},
        {"3k4/4K3/8/8/8/8/8/8 w - -", "white to move gives check"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", nullptr},
    };
    for (const Case& c : cases) {
        // Set up anew for every row, because an accepted row replaces the position the next one
        // would be compared with.
        must_setboard("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
        ASSERT_EQ(make_move(word("e1g1", F_CASTLE)), 1);
        PositionSnapshot before = take_snapshot();
        const int ok = setboard(c.fen);
        const std::string output = take_output();
        if (c.reports == nullptr) {
            EXPECT_EQ(ok, 1) << c.fen;
            EXPECT_EQ(output, "") << c.fen;
            continue;
        }
        // One error per line: the board without kings has one line break in its reports, giving 2
        // errors found.
        const int lines = 1 + int(std::count(c.reports, c.reports + std::strlen(c.reports), '\n'));
        EXPECT_EQ(ok, 0) << c.fen;
        EXPECT_EQ(output, std::string("setboard - Illegal position, ") + c.reports + "\nsetboard - " +
                              std::to_string(lines) + " errors found\n")
            << c.fen;
        EXPECT_EQ(snapshot_difference(before, take_snapshot()), "") << c.fen;
    }
}

// Mutated FEN texts never crash and always leave a consistent position.
TEST(Setup, MutatedTextNeverBreaksThePosition) {
    const std::string seeds[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                                 "rnbqkbnr/pp1p1ppp/8/2pPp3/8/8/PPP1PPPP/RNBQKBNR w HAha c6 0 4",
                                 "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"};
    const char alphabet[] = "pnbrqkPNBRQKabcdefghABCDEFGH0123456789/ -wW\t#\x01\xff";
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; i++) {
        std::string fen = seeds[i % 3];
        int edits = 1 + int(rng() % 4);
        // Erasing could empty the text, and the modulo by its size would then divide by zero.
        for (int e = 0; e < edits && !fen.empty(); e++) {
            size_t at = rng() % fen.size();
            // The subtraction leaves out the closing zero of the array, which would otherwise cut
            // the text short when drawn.
            char ch = alphabet[rng() % (sizeof alphabet - 1)];
            switch (rng() % 3) {
                case 0: fen[at] = ch; break;
                case 1: fen.erase(at, 1); break;
                default: fen.insert(at, 1, ch); break;
            }
        }
        int ok = setboard(fen.c_str());
        if (i % 200 == 0) take_output();
        // Checked for refused texts too, since the position left on the board must be consistent
        // either way.
        ASSERT_EQ(board_check(), 0) << fen << "\n" << take_output();
        // Only an accepted position is walked. The count is not compared; the call runs move
        // generation, make and unmake on odd set-ups.
        if (ok) perft(2);
    }
    // Left-over reports would otherwise end up in a later test's take_output.
    take_output();
}
