// Board edit mode: men are placed and removed square by square, then the
// position is checked and accepted with ".".
#include "board/board.h"
#include "interface/command.h"
#include "interface/processors.h"
#include "interface/protocol.h"
#include "shell/engine.h"
#include "shell/output.h"

static int state_before_edit = STATE_IDLE;

// Enters edit mode and runs its command loop until the mode is left.
int edit_mode(unsigned dialect) {
    if (dialect != DIALECT_FRITZ) print_message(OUT_LOG, 1, 0, "Responding to command: edit\n");
    take_command();
    edit_color = WHITE;
    state_before_edit = engine_state;
    engine_state = STATE_EDIT;
    while (engine_state == STATE_EDIT) {
        wait_for_command(1);
        command_pump();
    }
    return 1;
}

// Castling rights that the placement allows: king and rook on their home squares.
static int castling_from_placement() {
    int flags = 0;
    if (board[E1] == KING && board[H1] == ROOK) flags |= 1;
    if (board[E1] == KING && board[A1] == ROOK) flags |= 2;
    if (board[E8] == -KING && board[H8] == -ROOK) flags |= 4;
    if (board[E8] == -KING && board[A8] == -ROOK) flags |= 8;
    return flags;
}

// One command inside edit mode. Always returns non-zero (go on).
int edit_command(Command* cmd, unsigned dialect) {
    const int logs = dialect != DIALECT_FRITZ;
    switch (cmd->code) {
        case CMD_EDITCHANGE:
            if (logs) print_message(OUT_LOG, 1, 0, "Responding to command: c\n");
            edit_color = -edit_color;
            break;
        case CMD_EDITPIECE:
            if (logs)
                print_message(OUT_LOG, 1, 0, "Responding to command: piece %d on square %d for side %d\n",
                              int(cmd->num), int(cmd->num2), edit_color);
            if (cmd->num >= PAWN && cmd->num <= KING && cmd->num2 >= 0 && cmd->num2 < 64)
                board[cmd->num2] = cmd->num * edit_color;
            break;
        case CMD_CLEARPIECE:
            if (logs) print_message(OUT_LOG, 1, 0, "Responding to command: x(%d)\n", int(cmd->num));
            if (cmd->num >= 0 && cmd->num < 64) board[cmd->num] = EMPTY;
            break;
        case CMD_EDITCLEAR:
            if (logs) print_message(OUT_LOG, 1, 0, "Responding to command: #\n");
            for (int& square : board) square = EMPTY;
            break;
        case CMD_DOT:
            if (logs)
                print_message(OUT_LOG, 1, 0,
                              "Responding to command: . (checking position and leaving edit mode)\n");
            take_command();
            ep_square = -1;
            castle_flags = std::uint8_t(castling_from_placement());
            position_finish();
            generate_moves();
            if (position_check("edit")) {
                if (logs) print_message(OUT_LOG, 1, 1, "Leaving edit mode\n");
                engine_state = state_before_edit;
            } else if (logs) {
                print_message(OUT_LOG, 1, 1, "Remaining in edit mode\n");
            }
            return 1;
        case CMD_QUIT:
            // The record stays in the ring in every dialect, so the engine then
            // stops: no input is read after "quit", and an engine that only left
            // edit mode would wait for ever.
            engine_state = state_before_edit;
            return 1;
        default:
            break;
    }
    take_command();
    return 1;
}
