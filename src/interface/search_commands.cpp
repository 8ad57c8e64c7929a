// Commands that arrive while the engine thinks, ponders or analyses, and the
// commands that interrupted an analysis. During a search a processor returns
// 0 when the command was handled and the search goes on, non-zero to stop
// the search; a record it leaves in the ring is met again by the idle loop.
#include "board/board.h"
#include "interface/command.h"
#include "interface/handlers.h"
#include "interface/processors.h"
#include "interface/protocol.h"
#include "search/search.h"
#include "search/threads.h"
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
        case CMD_QUIT:
            return stop_and_keep();
        case CMD_MOVE:
            report_error(cmd->arg, "It is not your turn");
            return take_and_go_on();
        case CMD_FORCE:
        case CMD_RESULT:
            computer_side = 0;
            may_ponder = 0;
            return stop_and_take();
        case CMD_MOVENOW:
            return stop_and_take();
        case CMD_NEW:
            best_move = 0;
            return stop_and_keep();
        case CMD_HARD:
            ponder_enabled = 1;
            may_ponder = 0;
            return take_and_go_on();
        case CMD_EASY:
            ponder_enabled = 0;
            return take_and_go_on();
        case CMD_POST:
        case CMD_NOPOST:
            post_thinking = cmd->code == CMD_POST;
            return take_and_go_on();
        case CMD_PING:
            if (fritz) break;
            pending_pong = cmd->num;
            return take_and_go_on();
        case CMD_FRITZ:
            if (!fritz) break;
            return take_and_go_on();
        default:
            break;
    }
    report_error(" ", "Command not accepted during search");
    return take_and_go_on();
}

// The opponent played the predicted move: the ponder search becomes the own-move search.
int ponder_hit() {
    print_message(OUT_USER, 1, 1, "Ponderhit\n");
    engine_state = STATE_THINK;
    take_command();
    allocate_time();
    start_time = clock_ms();
    grant_first_iteration();
    print_message(OUT_LOG, 1, 1, "New start_time=%d\n", int(start_time));
    if (first_root_move_pending) {
        first_root_move_pending = 0;
        time_extension_armed = 0;
    }
    // Time already spent pondering may be enough: end at the next clock check.
    const long t = last_iteration_end;
    if ((easy_move_candidate && t > easy_stop_time) || t > min_stop_time) max_stop_time = t;
    return 0;
}

// Whether a typed move names the pondered move: the same from-square, to-square
// and promotion. A pondered castling is also named, in normal chess, by the
// king's two-square step, as the move lookup of the idle processors reads it.
static bool names_pondered_move(u32 typed) {
    if (pondered_move == 0) return false;
    if (move_from(typed) == move_from(pondered_move) && move_to(typed) == move_to(pondered_move) &&
        move_promo(typed) == move_promo(pondered_move))
        return true;
    if (!(move_flags(pondered_move) & F_CASTLE) || move_promo(typed) != 0 || variant == VARIANT_FRC) return false;
    // The board stands at some node of the search: the side to move at its
    // root is the engine's, the pondered move was the other side's.
    const int root_side = (ply & 1) ? -side : side;
    const int king_home = root_side > 0 ? E8 : E1;
    const int step = move_to(pondered_move) == H1 ? 2 : -2;
    return move_from(typed) == king_home && move_to(typed) == king_home + step;
}

// Logs a command obeyed while pondering.
static void log_responding(const char* keyword) {
    print_message(OUT_LOG, 1, 0, "Responding to command: %s\n", keyword);
}

// Search on the opponent's time.
int ponder_processor(Command* cmd) {
    switch (cmd->code) {
        case CMD_MOVE: {
            print_message(OUT_LOG, 1, 0, "Responding to command: %s\n", cmd->arg);
            if (cmd->num == -1) {
                report_error(cmd->arg, "Move not possible");
                return take_and_go_on();
            }
            if (names_pondered_move(cmd->move)) return ponder_hit();
            may_ponder = 0;
            return stop_and_keep();
        }
        case CMD_DRAW:
            log_responding("draw");
            opponent_offers_draw = 1;
            return take_and_go_on();
        case CMD_FORCE:
            log_responding("force");
            may_ponder = 0;
            computer_side = 0;
            return stop_and_take();
        case CMD_LEVEL:
            log_responding("level");
            handle_level(cmd->num, cmd->num2, cmd->num3);
            return take_and_go_on();
        case CMD_ST:
            log_responding("st");
            handle_st(cmd->num);
            return take_and_go_on();
        case CMD_SD:
            log_responding("sd");
            handle_sd(cmd->num);
            return take_and_go_on();
        case CMD_TIME:
            log_responding("time");
            handle_time(cmd->num);
            return take_and_go_on();
        case CMD_OTIME:
            log_responding("otime");
            handle_otime(cmd->num);
            return take_and_go_on();
        case CMD_MOVENOW:
            report_error("?", "Not my turn");
            return take_and_go_on();
        case CMD_QUIT:
            game_over = 1;
            return stop_and_keep();
        case CMD_HARD:
            ponder_enabled = 1;
            may_ponder = 0;
            return take_and_go_on();
        case CMD_EASY:
            ponder_enabled = 0;
            may_ponder = 0;
            return stop_and_take();
        case CMD_POST:
        case CMD_NOPOST:
            post_thinking = cmd->code == CMD_POST;
            return take_and_go_on();
        case CMD_RANDOM:
        case CMD_NAME:
        case CMD_RATING:
        case CMD_COMPUTER:
            return take_and_go_on();
        case CMD_PING:
            print_message(OUT_ALWAYS, 1, 0, "pong %d\n", int(cmd->num));
            return take_and_go_on();
        case CMD_GO: case CMD_TEST: case CMD_SAVE: case CMD_FRITZ: case CMD_RESET:
        case CMD_XBOARD: case CMD_WHITE: case CMD_BLACK: case CMD_RESULT: case CMD_EDIT:
        case CMD_NEW: case CMD_BK: case CMD_UNDO: case CMD_REMOVE: case CMD_ANALYZE:
        case CMD_SETBOARD:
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
        print_message(OUT_ALWAYS, 1, 1, "stat01: %ld %ld %d %d %d %s\n", centiseconds, search_nodes(), root_depth,
                      root_move_count - root_move_index - 1, root_move_count, move);
    } else {
        print_message(OUT_ALWAYS, 1, 1, "stat01: %ld %ld %d %d %d", centiseconds, search_nodes(), root_depth,
                      root_move_count - root_move_index, root_move_count);
        print_message(OUT_ALWAYS, 1, 1, "\n");
    }
}

// Analysis: commands that change the position stop it and are handled outside the search.
int analysis_processor(Command* cmd, unsigned dialect) {
    const int version2 = dialect == DIALECT_XBOARD2;
    switch (cmd->code) {
        case CMD_QUIT: case CMD_MOVE: case CMD_RESULT: case CMD_EDIT: case CMD_EXIT:
        case CMD_NEW: case CMD_BK: case CMD_UNDO: case CMD_REMOVE: case CMD_SETBOARD:
            print_message(OUT_LOG, 1, 0, "Interrupting analysis for handling a command\n");
            engine_state = STATE_ANALYZE_COMMAND;
            return stop_and_keep();
        case CMD_RANDOM: case CMD_FORCE: case CMD_OTIME: case CMD_NAME: case CMD_RATING:
        case CMD_COMPUTER:
            return take_and_go_on();
        case CMD_EASY:
            ponder_enabled = 0;
            return take_and_go_on();
        case CMD_HARD:
            ponder_enabled = 1;
            may_ponder = 0;
            return take_and_go_on();
        case CMD_HINT:
            print_message(OUT_LOG, 1, 0, "Responding to command: hint\n");
            handle_hint();
            return take_and_go_on();
        case CMD_POST:
        case CMD_NOPOST:
            post_thinking = cmd->code == CMD_POST;
            return take_and_go_on();
        case CMD_HASH:
            // The helpers read the table being replaced: the main thread
            // goes on alone.
            stop_helpers();
            hash_set_size(cmd->num);
            return take_and_go_on();
        case CMD_SHASH:
            pawn_hash_set_size(cmd->num);
            return take_and_go_on();
        case CMD_HELP:
            print_message(OUT_LOG, 1, 0, "Responding to command: help\n");
            print_message(OUT_USER, 1, 1, "You're in Analyze mode. Type 'exit' to return to normal mode\n");
            return take_and_go_on();
        case CMD_DOT:
            analysis_status(version2);
            return take_and_go_on();
        case CMD_PING:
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
        case CMD_BK:
            print_message(OUT_LOG, 1, 0, "Responding to command: bk\n");
            handle_bk();
            break;
        case CMD_EDIT:
            return edit_mode(dialect);
        case CMD_EXIT:
            computer_side = 0;
            may_ponder = 0;
            engine_state = STATE_IDLE;
            break;
        case CMD_MOVE:
            handle_user_move(cmd, 0);
            break;
        case CMD_NEW:
            handle_new(1);
            break;
        case CMD_QUIT:
            print_message(OUT_LOG, 1, 0, "Responding to command: quit\n");
            game_over = 1;
            take_command();
            return 0;
        case CMD_REMOVE:
            if (hply >= 2) {
                ply = 2;
                unmake_move();
                unmake_move();
                ply = 0;
                generate_moves();
            }
            break;
        case CMD_UNDO:
            if (hply != 0) {
                ply = 1;
                unmake_move();
                computer_side = 0;
                ply = 0;
                generate_moves();
            }
            break;
        case CMD_RESULT:
            may_ponder = 0;
            break;
        case CMD_SETBOARD:
            setboard(cmd->arg);
            break;
        default:
            break;
    }
    take_command();
    return 1;
}
