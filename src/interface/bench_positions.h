// The ten middle-game positions of the benchmark and the moves shown with them.
#pragma once

// Pairs a position with a move that run_benchmark prints before searching it when post_thinking is
// set; the move is display text and is not compared with the search's result.
struct BenchPosition {
    const char* fen;
    const char* shown_move;
};

// Each FEN stops after the en passant field, without move counters. Changing a position changes
// the node totals, so results are comparable only over the same list.
constexpr BenchPosition BENCH_POSITIONS[10] = {
    {"r3kn1r/pp2bpp1/2p1bn1p/q2p4/3P3B/2NBP2P/PPQ1NPP1/1K1R3R w kq -", "f2f3"},
    {"2kr2nr/ppp2ppp/2b1pq2/8/1b1PP3/2NBBPP1/PP5P/R2QK2R b KQ -", "b4a5"},
    {"2rq1rk1/pb3ppp/1p2p3/n7/3PP3/3B1N2/P2Q1PPP/3RR1K1 w - -", "d4d5"},
    {"r1bqr1kb/pp5p/4ppp1/2pPP3/2P2P2/8/P2QB1PP/1RB1K2R w K -", "f4f5"},
    {"1r2q1k1/p1rn3p/1pp1pp2/P2n4/1P1P4/Q4N2/5PPP/2RR1BK1 w - -", "b4b5"},
    {"r2q1rk1/pppnb1pp/8/3P1p2/N1PQ4/8/PP2B1PP/R4RK1 b - -", "b7b5"},
    {"r3rbk1/1bqn1ppp/pp1ppn2/8/2PNP3/2N1BP2/PP1Q2PP/2RR1BK1 w - -", "b2b4"},
    {"r1bq1rk1/1pp1bppp/p1p5/2n1P3/3N4/2N5/PPP2PPP/R1BQR1K1 b - -", "f7f5"},
    {"r2qr1k1/pp3pbp/n5p1/2pP1b2/2Q1nB2/2N2N2/PP2BPPP/3R1RK1 w - -", "c3b5"},
    {"r3k2r/pp1bb1pp/1q2pn2/3pB3/1P6/2PB4/P4PPP/RN1Q1RK1 w kq -", "b1d2"},
};
