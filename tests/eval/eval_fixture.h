// Shared helpers of the evaluation tests: one-time start-up, positions from
// FEN, the colour mirror of a FEN, and the positions of short perft walks.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "interface/protocol.h"
#include "search/tt.h"
#include "shell/output.h"
#include "shell/settings.h"

namespace evaltest {

// Board tables, evaluation masks and both hash tables, once per process.
inline void startup() {
    static bool done = false;
    if (done) return;
    done = true;
    board_startup();
    init_eval_tables();
    engine_settings.log_enabled = 0;
    hash_set_size(256);
    pawn_hash_set_size(64);
}

// Sets up a position or fails the test.
inline void set_fen(const std::string& fen) {
    startup();
    ASSERT_EQ(setboard(fen.c_str()), 1) << fen;
}

// The position flipped top to bottom with the colours and the side to move exchanged.
inline std::string mirror_fen(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, stm, castle = "-", ep = "-", rest;
    in >> placement >> stm >> castle >> ep;
    std::getline(in, rest);
    std::vector<std::string> ranks;
    std::string cur;
    for (char ch : placement) {
        if (ch == '/') {
            ranks.push_back(cur);
            cur.clear();
        } else {
            cur += std::isupper(static_cast<unsigned char>(ch)) ? char(std::tolower(ch)) : char(std::toupper(ch));
        }
    }
    ranks.push_back(cur);
    std::string out;
    for (int i = int(ranks.size()) - 1; i >= 0; i--) {
        out += ranks[i];
        if (i) out += '/';
    }
    out += stm == "w" ? " b " : " w ";
    std::string c2;
    if (castle == "-") {
        c2 = "-";
    } else {
        std::string upper, lower;
        for (char ch : castle) {
            if (std::isupper(static_cast<unsigned char>(ch))) lower += char(std::tolower(ch));
            else upper += char(std::toupper(ch));
        }
        c2 = upper + lower;
    }
    out += c2 + " ";
    if (ep == "-" || ep.size() != 2) out += "-";
    else out += std::string(1, ep[0]) + char('1' + ('8' - ep[1]));
    return out;
}

// Column 2 (FEN) of a tab-separated reference file, each FEN once.
inline std::vector<std::string> fens_of_tsv(const std::string& path) {
    std::vector<std::string> fens;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream cols(line);
        std::string name, fen;
        std::getline(cols, name, '\t');
        std::getline(cols, fen, '\t');
        if (!fen.empty() && (fens.empty() || fens.back() != fen)) fens.push_back(fen);
    }
    return fens;
}

// The "setboard" positions of a test-suite file.
inline std::vector<std::string> fens_of_suite(const std::string& path) {
    std::vector<std::string> fens;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("setboard ", 0) == 0) fens.push_back(line.substr(9));
    }
    return fens;
}

// Appends the FEN of every position of a legal walk of the given depth.
inline void walk(int depth, std::vector<std::string>& out) {
    out.push_back(board_to_fen());
    if (depth == 0) return;
    generate_moves();
    const int end = first_move[ply + 1];
    for (int i = first_move[ply]; i < end; i++) {
        if (!make_move(move_stack[i].move)) continue;
        walk(depth - 1, out);
        unmake_move();
    }
}

// Path of a reference file; the environment variable MORVIK_SHARED overrides
// the shared folder beside the source tree.
inline std::string shared(const char* name) {
    const char* dir = std::getenv("MORVIK_SHARED");
    return std::string(dir && *dir ? dir : MORVIK_SHARED_DIR) + "/" + name;
}

// Evaluation of a FEN from the side to move.
inline int eval_of(const std::string& fen) {
    set_fen(fen);
    return evaluate();
}

// White's view of the full evaluation of a FEN, after the base score.
inline int full_of(const std::string& fen) {
    set_fen(fen);
    pinned_pieces = pinning_pieces = discovered_check_candidates = 0;
    return full_evaluation(evaluate_base());
}

}  // namespace evaltest
