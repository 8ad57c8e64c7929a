// Board edit mode: men are placed and removed square by square, then the
// position is checked and accepted with ".".
#include <cstring>

#include "board/board.h"
#include "interface/codes.h"
#include "interface/command.h"
#include "interface/processors.h"
#include "interface/protocol.h"
#include "shell/engine.h"
#include "shell/output.h"

static int state_before_edit = STATE_IDLE;
// The board as it was on entering edit mode, restored when the edit is abandoned.
static int board_before_edit[64];
static std::uint8_t castle_before_edit;
static int ep_before_edit;
// Set once "." has derived a position from the edited board.
static int position_rebuilt;

// Enters edit mode and runs its command loop until the mode is left.
int edit_mode(unsigned dialect) {
    if (dialect != DIALECT_FRITZ) print_message(OUT_LOG, 1, 0, "Responding to command: edit\n");
    take_command();
    edit_color = WHITE;
    state_before_edit = engine_state;
    std::memcpy(board_before_edit, board, sizeof board);
    castle_before_edit = castle_flags;
    ep_before_edit = ep_square;
    position_rebuilt = 0;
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
        case CODE_EDITCHANGE:
            if (logs) print_message(OUT_LOG, 1, 0, "Responding to command: c\n");
            edit_color = -edit_color;
            break;
        case CODE_EDITPIECE:
            if (logs)
                print_message(OUT_LOG, 1, 0, "Responding to command: piece %d on square %d for side %d\n",
                              int(cmd->num), int(cmd->num2), edit_color);
            if (cmd->num >= PAWN && cmd->num <= KING && cmd->num2 >= 0 && cmd->num2 < 64)
                board[cmd->num2] = cmd->num * edit_color;
            break;
        case CODE_CLEARPIECE:
            if (logs) print_message(OUT_LOG, 1, 0, "Responding to command: x(%d)\n", int(cmd->num));
            if (cmd->num >= 0 && cmd->num < 64) board[cmd->num] = EMPTY;
            break;
        case CODE_EDITCLEAR:
            if (logs) print_message(OUT_LOG, 1, 0, "Responding to command: #\n");
            for (int& square : board) square = EMPTY;
            break;
        case CODE_DOT:
            if (logs)
                print_message(OUT_LOG, 1, 0,
                              "Responding to command: . (checking position and leaving edit mode)\n");
            take_command();
            position_rebuilt = 1;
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
        case CODE_QUIT:
            // Abandoned edit: the position on the board stays the one before "edit".
            std::memcpy(board, board_before_edit, sizeof board);
            if (position_rebuilt) {
                castle_flags = castle_before_edit;
                ep_square = ep_before_edit;
                position_finish();
                generate_moves();
            }
            engine_state = state_before_edit;
            if (dialect == DIALECT_FRITZ) take_command();
            return 1;
        default:
            break;
    }
    take_command();
    return 1;
}
