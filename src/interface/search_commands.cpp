// Commands that arrive while the engine thinks, ponders or analyses, and the
// commands that interrupted an analysis. During a search a processor returns
// 0 when the command was handled and the search goes on, non-zero to stop
// the search; a record it leaves in the ring is met again by the idle loop.
#include "board/board.h"
#include "interface/codes.h"
#include "interface/command.h"
#include "interface/handlers.h"
#include "interface/processors.h"
#include "interface/protocol.h"
#include "search/search.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "shell/engine.h"
#include "shell/output.h"

// Stops the search and leaves the record for the idle processor.
static int stop_and_keep() {
    search_aborted = 1;
    return 1;
}

// Stops the search; the record's work is done by stopping.
static int stop_and_take() {
    search_aborted = 1;
    take_command();
    return 1;
}

static int take_and_go_on() {
    take_command();
    return 0;
}

// Own-move search: only stopping, pondering and output switches are obeyed.
int thinking_processor(Command* cmd, unsigned dialect) {
    const int fritz = dialect == DIALECT_FRITZ;
    switch (cmd->code) {
        case CODE_QUIT:
            return stop_and_keep();
        case CODE_MOVE:
            report_error(cmd->arg, "It is not your turn");
            return take_and_go_on();
        case CODE_FORCE:
        case CODE_RESULT:
            computer_side = 0;
            may_ponder = 0;
            return stop_and_take();
        case CODE_MOVENOW:
            return stop_and_take();
        case CODE_NEW:
            best_move = 0;
            return stop_and_keep();
        case CODE_HARD:
            ponder_enabled = 1;
            may_ponder = 0;
            return take_and_go_on();
        case CODE_EASY:
            ponder_enabled = 0;
            return take_and_go_on();
        case CODE_POST:
        case CODE_NOPOST:
            post_thinking = cmd->code == CODE_POST;
            return take_and_go_on();
        case CODE_PING:
            if (fritz) break;
            pending_pong = cmd->num;
            return take_and_go_on();
        case CODE_FRITZ:
            if (!fritz) break;
            return take_and_go_on();
        default:
            break;
    }
    report_error(" ", "Command not accepted during search");
    return take_and_go_on();
}

// The opponent played the predicted move: the ponder search becomes the own-move search.
static int ponder_hit() {
    print_message(OUT_USER, 1, 1, "Ponderhit\n");
    engine_state = STATE_THINK;
    take_command();
    allocate_time();
    start_time = clock_ms();
    print_message(OUT_LOG, 1, 1, "New start_time=%d\n", int(start_time));
    return 0;
}

// Search on the opponent's time.
int ponder_processor(Command* cmd) {
    switch (cmd->code) {
        case CODE_MOVE: {
            print_message(OUT_LOG, 1, 0, "Responding to command: %s\n", cmd->arg);
            if (cmd->num == -1) {
                report_error(cmd->arg, "Move not possible");
                return take_and_go_on();
            }
            const u32 same = 0x00FFFFFF;  // from, to and promotion
            if (pondered_move && (cmd->move & same) == (pondered_move & same)) return ponder_hit();
            may_ponder = 0;
            return stop_and_keep();
        }
        case CODE_DRAW:
            print_message(OUT_LOG, 1, 0, "Responding to command: draw\n");
            opponent_offers_draw = 1;
            return take_and_go_on();
        case CODE_FORCE:
            print_message(OUT_LOG, 1, 0, "Responding to command: force\n");
            may_ponder = 0;
            computer_side = 0;
            return stop_and_take();
        case CODE_LEVEL:
            handle_level(cmd->num, cmd->num2, cmd->num3);
            return take_and_go_on();
        case CODE_ST:
            handle_st(cmd->num);
            return take_and_go_on();
        case CODE_SD:
            handle_sd(cmd->num);
            return take_and_go_on();
        case CODE_TIME:
            handle_time(cmd->num);
            return take_and_go_on();
        case CODE_OTIME:
            handle_otime(cmd->num);
            return take_and_go_on();
        case CODE_MOVENOW:
            report_error("?", "Not my turn");
            return take_and_go_on();
        case CODE_QUIT:
            game_over = 1;
            return stop_and_keep();
        case CODE_HARD:
            ponder_enabled = 1;
            may_ponder = 0;
            return take_and_go_on();
        case CODE_EASY:
            ponder_enabled = 0;
            may_ponder = 0;
            return stop_and_take();
        case CODE_POST:
        case CODE_NOPOST:
            post_thinking = cmd->code == CODE_POST;
            return take_and_go_on();
        case CODE_RANDOM:
        case CODE_NAME:
        case CODE_RATING:
        case CODE_COMPUTER:
            return take_and_go_on();
        case CODE_PING:
            print_message(OUT_ALWAYS, 1, 0, "pong %d\n", int(cmd->num));
            return take_and_go_on();
        case CODE_GO: case CODE_TEST: case CODE_SAVE: case CODE_FRITZ: case CODE_RESET:
        case CODE_XBOARD: case CODE_WHITE: case CODE_BLACK: case CODE_RESULT: case CODE_EDIT:
        case CODE_NEW: case CODE_BK: case CODE_UNDO: case CODE_REMOVE: case CODE_ANALYZE:
        case CODE_SETBOARD:
            may_ponder = 0;
            return stop_and_keep();
        default:
            report_error(" ", "Command not accepted");
            return take_and_go_on();
    }
}

// The "." status line of an analysis.
static void analysis_status(int version2) {
    print_message(OUT_LOG, 1, 0, "Responding to command: .\n");
    long centiseconds = (clock_ms() - start_time) / 10;
    if (version2) {
        const char* move = root_move_index < root_move_count && root_move_index >= 0
                               ? move_to_text(move_stack[first_move[0] + root_move_index].move)
                               : "";
        print_message(OUT_ALWAYS, 1, 1, "stat01: %ld %ld %d %d %d %s\n", centiseconds, long(nodes), root_depth,
                      root_move_count - root_move_index - 1, root_move_count, move);
    } else {
        print_message(OUT_ALWAYS, 1, 1, "stat01: %ld %ld %d %d %d", centiseconds, long(nodes), root_depth,
                      root_move_count - root_move_index, root_move_count);
        print_message(OUT_ALWAYS, 1, 1, "\n");
    }
}

// Analysis: commands that change the position stop it and are handled outside the search.
int analysis_processor(Command* cmd, unsigned dialect) {
    const int version2 = dialect == DIALECT_XBOARD2;
    switch (cmd->code) {
        case CODE_QUIT: case CODE_MOVE: case CODE_RESULT: case CODE_EDIT: case CODE_EXIT:
        case CODE_NEW: case CODE_BK: case CODE_UNDO: case CODE_REMOVE: case CODE_SETBOARD:
            print_message(OUT_LOG, 1, 0, "Interrupting analysis for handling a command\n");
            engine_state = STATE_ANALYZE_COMMAND;
            return stop_and_keep();
        case CODE_RANDOM: case CODE_FORCE: case CODE_OTIME: case CODE_NAME: case CODE_RATING:
        case CODE_COMPUTER:
            return take_and_go_on();
        case CODE_EASY:
            ponder_enabled = 0;
            return take_and_go_on();
        case CODE_HARD:
            ponder_enabled = 1;
            may_ponder = 0;
            return take_and_go_on();
        case CODE_HINT:
            print_message(OUT_LOG, 1, 0, "Responding to command: hint\n");
            handle_hint();
            return take_and_go_on();
        case CODE_POST:
        case CODE_NOPOST:
            post_thinking = cmd->code == CODE_POST;
            return take_and_go_on();
        case CODE_HASH:
            hash_set_size(cmd->num);
            return take_and_go_on();
        case CODE_SHASH:
            pawn_hash_set_size(cmd->num);
            return take_and_go_on();
        case CODE_HELP:
            print_message(OUT_LOG, 1, 0, "Responding to command: help\n");
            print_message(OUT_USER, 1, 1, "You're in Analyze mode. Type 'exit' to return to normal mode\n");
            return take_and_go_on();
        case CODE_DOT:
            analysis_status(version2);
            return take_and_go_on();
        case CODE_PING:
            if (!version2) break;
            print_message(OUT_LOG, 1, 0, "Responding to command: ping\n");
            print_message(OUT_ALWAYS, 1, 1, "pong %d\n", int(cmd->num));
            return take_and_go_on();
        default:
            break;
    }
    if (!version2) report_error(" ", "Command not accepted");
    return take_and_go_on();
}

// A command that interrupted an analysis, carried out outside the search.
// Returns 0 to stop the engine.
int analysis_command_processor(Command* cmd, unsigned dialect) {
    switch (cmd->code) {
        case CODE_BK:
            print_message(OUT_LOG, 1, 0, "Responding to command: bk\n");
            handle_bk();
            break;
        case CODE_EDIT:
            return edit_mode(dialect);
        case CODE_EXIT:
            computer_side = 0;
            may_ponder = 0;
            engine_state = STATE_IDLE;
            break;
        case CODE_MOVE:
            handle_user_move(cmd, 0);
            break;
        case CODE_NEW:
            handle_new(1);
            break;
        case CODE_QUIT:
            print_message(OUT_LOG, 1, 0, "Responding to command: quit\n");
            game_over = 1;
            take_command();
            return 0;
        case CODE_REMOVE:
            if (hply >= 2) {
                ply = 2;
                unmake_move();
                unmake_move();
                ply = 0;
                generate_moves();
            }
            break;
        case CODE_UNDO:
            if (hply != 0) {
                ply = 1;
                unmake_move();
                computer_side = 0;
                ply = 0;
                generate_moves();
            }
            break;
        case CODE_RESULT:
            may_ponder = 0;
            break;
        case CODE_SETBOARD:
            setboard(cmd->arg);
            break;
        default:
            break;
    }
    take_command();
    return 1;
}
