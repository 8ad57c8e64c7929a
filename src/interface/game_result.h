// The result of the game on the board, as a saved game records it.
#pragma once

// A result decided off the board (the "result" command, a resignation, any
// claim the engine prints): kept for the position where it was given, so a
// move, a take-back or a new game after it drops it again.
void declare_result(int result);
// The same from the text of a claim ("1-0 {...}", "0-1 ...", "1/2-1/2 ...").
void declare_claimed_result(const char* claim);

// RESULT_WHITE_WINS, RESULT_BLACK_WINS, RESULT_DRAW, or RESULT_UNKNOWN while
// the game goes on. Read from the position first (three checks, mate,
// stalemate), then the declared result, then the draw rules. Needs the move
// list of ply 0 generated.
int game_result();
// Winner of a three-check game (the side whose third check came first), or
// RESULT_UNKNOWN while neither has given three checks.
int three_check_winner();
// "1-0", "0-1", "1/2-1/2" or "*".
const char* result_text(int result);
