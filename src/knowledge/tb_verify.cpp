// Checks of the tables against the engine's own move generator: a table
// position set up on the board, and the one-ply consistency of a probe with
// the probes of all successors.
#include <cstdio>
#include <string>

#include "knowledge/knowledge.h"
#include "knowledge/tb_format.h"
#include "knowledge/tb_verify.h"

// Sets up index idx of table t with side s to move on the board (colours
// exchanged and the board turned upside down when swap is set); 0 when the
// index holds no legal position.
int tb_setup_index(int t, int s, tb_u32 idx, int swap) {
    const TbMaterial& m = TB_TABLES[t - 1];
    int sq[TB_MEN_MAX];
    tb_unpack(m, idx, sq);
    if (tb_pack(m, sq) != idx) return 0;
    char grid[64];
    for (char& c : grid) c = '.';
    int ep = -1;
    for (int i = 0; i < m.men; ++i) {
        int q = sq[i];
        const int c = m.code[i];
        const int rank = q >> 3;
        if ((c == 1 && rank == 0) || (c == -1 && rank == 7)) {
            if (ep >= 0 || !m.both_pawns) return 0;
            ep = c == 1 ? 16 + (q & 7) : 40 + (q & 7);
            q = c == 1 ? 24 + (q & 7) : 32 + (q & 7);
        }
        const char* letters = "?pnbrqk";
        char ch = letters[c > 0 ? c : -c];
        const bool white = (c > 0) != (swap != 0);
        if (white) ch = static_cast<char>(ch - 'a' + 'A');
        if (swap) q ^= 56;
        if (grid[q ^ 56] != '.') return 0;
        grid[q ^ 56] = ch;  // grid runs a8..h1
    }
    std::string fen;
    for (int r = 0; r < 8; ++r) {
        int empty = 0;
        for (int f = 0; f < 8; ++f) {
            const char c = grid[r * 8 + f];
            if (c == '.') {
                ++empty;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (r < 7) fen += '/';
    }
    const int white_to_move = (s == 0) != (swap != 0);
    fen += white_to_move ? " w - " : " b - ";
    if (ep >= 0) {
        const int e = swap ? ep ^ 56 : ep;
        fen += static_cast<char>('a' + (e & 7));
        fen += static_cast<char>('1' + (e >> 3));
    } else {
        fen += '-';
    }
    fen += " 0 1";
    return setboard(fen.c_str());
}

// The kit's value of the board, with a bare pair of kings a draw.
static int value_here() { return piece_count == 2 ? 0 : tb_probe(); }

// Why the value of the board disagrees with its successors, or nullptr.
const char* tb_one_ply_problem() {
    static char why[160];
    const int v = value_here();
    if (v == TB_NO_RESULT) return "no value";
    int legal = 0, best_loss = -1, draws = 0, longest_win = -1;
    bool child_unknown = false;
    generate_moves();
    const int end = first_move[ply + 1];
    for (int i = first_move[ply]; i < end; ++i) {
        if (!make_move(move_stack[i].move)) continue;
        ++legal;
        const int c = value_here();
        unmake_move();
        if (c == TB_NO_RESULT) {
            child_unknown = true;
        } else if (c == 0) {
            ++draws;
        } else if (c < 0) {
            const int own = c + 32766;  // moves until the child's mover is mated
            if (best_loss < 0 || own < best_loss) best_loss = own;
        } else {
            const int mate = 32767 - c;
            if (mate > longest_win) longest_win = mate;
        }
    }
    if (child_unknown) return "a successor has no value";
    if (v > 0) {
        const int mate = 32767 - v;
        if (best_loss != mate - 1) {
            std::snprintf(why, sizeof why, "win in %d but the fastest losing successor needs %d", mate, best_loss);
            return why;
        }
    } else if (v < 0) {
        const int own = v + 32766;
        if (own == 0) {
            if (legal != 0 || !in_check) return "mated but not checkmate";
        } else if (best_loss >= 0 || draws > 0 || longest_win != own) {
            std::snprintf(why, sizeof why, "loss after %d, successors: loss %d, %d draws, longest win %d", own,
                          best_loss, draws, longest_win);
            return why;
        }
    } else {
        if (best_loss >= 0) return "draw with a winning move";
        if (draws == 0 && (legal != 0 || in_check)) return "draw without a drawing move";
    }
    return nullptr;
}
