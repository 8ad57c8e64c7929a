// The result of the game on the board. The position decides what it can
// (mate, stalemate, a third check, the draw rules); a result given off the
// board holds only while the game stands where it was given.
#include "interface/game_result.h"

#include <cstring>

#include "board/board.h"
#include "interface/command.h"
#include "interface/game_output.h"
#include "interface/protocol.h"

namespace {

struct DeclaredResult {
    int result = RESULT_UNKNOWN;
    unsigned game = 0;
    int at_ply = -1;
    u64 key = 0;
};
DeclaredResult declared;

}  // namespace

int three_check_winner() {
    for (int i = 0; i <= hply; i++) {
        const int white = i < hply ? game_history[i].checks_given0 : checks_given[0];
        const int black = i < hply ? game_history[i].checks_given1 : checks_given[1];
        if (white >= 3) return RESULT_WHITE_WINS;
        if (black >= 3) return RESULT_BLACK_WINS;
    }
    return RESULT_UNKNOWN;
}

void declare_result(int result) {
    declared.result = result;
    declared.game = setup_count;
    declared.at_ply = hply;
    declared.key = Hashkey;
}

void declare_claimed_result(const char* claim) {
    if (std::strncmp(claim, "1-0", 3) == 0) declare_result(RESULT_WHITE_WINS);
    else if (std::strncmp(claim, "0-1", 3) == 0) declare_result(RESULT_BLACK_WINS);
    else if (std::strncmp(claim, "1/2-1/2", 7) == 0) declare_result(RESULT_DRAW);
}

int game_result() {
    // 1. Three checks end a three-check game at once.
    if (variant == VARIANT_3CHECK) {
        const int winner = three_check_winner();
        if (winner != RESULT_UNKNOWN) return winner;
    }
    // 2. Mate and stalemate (not to be told once the game history is full,
    // as no move can be made there).
    if (hply < MAX_GAME_PLIES - 1 && !has_legal_move()) return !in_check ? RESULT_DRAW : side == WHITE ? RESULT_BLACK_WINS : RESULT_WHITE_WINS;
    // 3. A result given in this very position.
    if (declared.result != RESULT_UNKNOWN && declared.game == setup_count && declared.at_ply == hply &&
        declared.key == Hashkey)
        return declared.result;
    // 4. The draw rules the engine claims.
    if (count_repetitions() >= 2 || fifty >= 100 || insufficient_material()) return RESULT_DRAW;
    return RESULT_UNKNOWN;
}

const char* result_text(int result) {
    switch (result) {
        case RESULT_WHITE_WINS: return "1-0";
        case RESULT_BLACK_WINS: return "0-1";
        case RESULT_DRAW: return "1/2-1/2";
        default: return "*";
    }
}
