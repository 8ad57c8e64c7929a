// The command pump: the main thread's way to the records of the command ring.
#include "board/board.h"
#include "interface/command.h"
#include "interface/processors.h"
#include "interface/protocol.h"
#include "interface/uci.h"
#include "shell/engine.h"
#include "shell/output.h"

// What "nothing happened" means to the caller in the current state: go on
// waiting (1) in the idle states, go on searching (0) in the search states.
static int state_answer() {
    switch (engine_state) {
    case STATE_EDIT:
    case STATE_ANALYZE_COMMAND:
    case STATE_IDLE:
        return 1;
    default:
        return 0;
    }
}

// Main thread: hands the record at the read index to the current protocol's
// processor. Idle callers stop the engine on 0; a search stops on non-zero.
int command_pump() {
    // Reading the index under the lock also makes the record's contents,
    // written before the input thread released the lock, visible here.
    lock_enter(command_lock);
    Command* cmd = &command_ring[command_read_index];
    lock_leave(command_lock);

    // 1. A blank line.
    if (cmd->code == CMD_EMPTY) {
        take_command();
        return state_answer();
    }
    // 2. Log the line; show a parse error's message. From the first line on
    // the protocol is known, and a console session shows its prompt.
    prompt_allowed = 1;
    print_message(OUT_LOG, 1, 0, "%s", cmd->text);
    if (cmd->code == CMD_PARSE_ERROR) {
        if (cmd->arg[0]) print_message(OUT_ALWAYS, 1, 1, "%s", cmd->arg);
        take_command();
        return state_answer();
    }
    // 3. The fritz ponder order names a move of the current position.
    if (cmd->code == CMD_PONDER) {
        int index = find_move_text(cmd->arg);
        // A castling may be named by the king's two-square step.
        if (index < 0) index = find_move(cmd->move);
        cmd->num = index >= 0 ? 0 : -1;
        cmd->num2 = index >= 0 ? index : 0;
        cmd->move = index >= 0 ? move_stack[index].move : 0;
    }
    // 4. The "uci" that opened the session switches to the UCI dialect.
    if (cmd->code == CMD_UCI && cmd->num == 1 && protocol == PROTOCOL_CONSOLE) protocol = PROTOCOL_UCI;
    // 5. The processor of the current protocol decides whether it takes the record.
    switch (protocol) {
    case 0:
        return console_processor(cmd);
    case 0x10:
    case 0x11:
        return xboard_processor(cmd);
    case 0x12:
        return xboard2_processor(cmd);
    case 0x111:
        return fritz_processor(cmd);
    case PROTOCOL_UCI:
        return uci_processor(cmd);
    default:
        return 0;
    }
}
