// The idle command processors of the four dialects: console, xboard
// version 1, xboard version 2 and fritz. One table says which dialect
// handles which command; one function carries the commands out.
#include "interface/processors.h"

#include <cstring>

#include "board/board.h"
#include "eval/eval.h"
#include "interface/codes.h"
#include "interface/command.h"
#include "interface/computer_handles.h"
#include "interface/game_output.h"
#include "interface/handlers.h"
#include "interface/pgn.h"
#include "interface/protocol.h"
#include "knowledge/knowledge.h"
#include "search/search.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "shell/engine.h"
#include "shell/output.h"

namespace {

constexpr unsigned CON = DIALECT_CONSOLE, XB1 = DIALECT_XBOARD1, XB2 = DIALECT_XBOARD2, FR = DIALECT_FRITZ;
constexpr unsigned XB = CON | XB1 | XB2;  // console and both xboard versions
constexpr unsigned ALL = XB | FR;

struct IdleCommand {
    int code;
    const char* keyword;  // for the "Responding to command" log line
    unsigned dialects;    // processors that handle it
    unsigned fritz_logs;  // the fritz processor logs it too
};

constexpr IdleCommand idle_commands[] = {
    {CODE_XBOARD, "xboard", ALL, 0},      {CODE_PROTOVER, "protover", XB1 | XB2, 0},
    {CODE_ACCEPTED, "accepted", XB2, 0},  {CODE_REJECTED, "rejected", XB2, 0},
    {CODE_FRITZ, "fritz", CON | FR, 0},   {CODE_QUIT, "quit", ALL, 0},
    {CODE_NEW, "new", ALL, 0},            {CODE_FORCE, "force", ALL, 0},
    {CODE_GO, "go", ALL, 1},              {CODE_WHITE, "white", ALL, 0},
    {CODE_BLACK, "black", ALL, 1},        {CODE_PLAYOTHER, "playother", XB2, 0},
    {CODE_LEVEL, "level", ALL, 1},        {CODE_ST, "st", XB, 0},
    {CODE_SD, "sd", XB, 0},               {CODE_TIME, "time", ALL, 0},
    {CODE_OTIME, "otime", XB, 0},         {CODE_MOVE, nullptr, ALL, 0},
    {CODE_MOVENOW, "?", XB2 | FR, 0},     {CODE_DRAW, "draw", XB, 0},
    {CODE_RESULT, "result", XB, 0},       {CODE_EDIT, "edit", ALL, 0},
    {CODE_HINT, "hint", XB, 0},           {CODE_BK, "bk", XB, 0},
    {CODE_UNDO, "undo", XB, 0},           {CODE_REMOVE, "remove", XB, 0},
    {CODE_HARD, "hard", ALL, 0},          {CODE_EASY, "easy", ALL, 0},
    {CODE_POST, "post", ALL, 0},          {CODE_NOPOST, "nopost", XB, 0},
    {CODE_ANALYZE, "analyze", ALL, 0},    {CODE_NAME, "name", XB, 0},
    {CODE_RATING, "rating", XB, 0},       {CODE_RANDOM, "random", XB, 0},
    {CODE_COMPUTER, "computer", XB, 0},   {CODE_PING, "ping", XB2, 0},
    {CODE_SETBOARD, "setboard", CON | XB2, 0}, {CODE_ICS, "ics", XB2, 0},
    {CODE_VARIANT, "variant", XB, 0},     {CODE_PONDER, "ponder", FR, 1},
    {CODE_RESET, "reset", CON | FR, 0},   {CODE_BENCH, "bench", CON, 0},
    {CODE_TEST, "test", CON, 0},          {CODE_TESTPOS, "testpos", CON, 0},
    {CODE_LEARN, "learn", CON, 0},        {CODE_SAVE, "save", CON, 0},
    {CODE_DISPLAY, "d", CON, 0},          {CODE_HASH, "hash", CON, 0},
    {CODE_SHASH, "shash", CON, 0},        {CODE_HELP, "help", CON, 0},
};

constexpr const char* help_lines[] = {
    "analyze - Enter analyze mode (<exit> to quit)\n",
    "bench <level> - Run the built-in benchmark\n",
    "black - Set black to move in the current position\n",
    "bye - Exit the program \n",
    "d - Display the current board\n",
    "easy - Disable pondering\n",
    "force - Entering 2-player mode. Computer stops playing\n",
    "fritz - Switch to xboard mode with Chessbase extensions\n",
    "go - Computer plays for the side to move\n",
    "hard - Enable pondering\n",
    "hash <size> - Sets the size of the transposition hashtable in Mb\n",
    "hint - Show a hint\n",
    "level <moves> <time> <inc> - Set the time controls\n",
    "new - Start a new game\n",
    "nopost - Disable printing the principle variation\n",
    "off - Entering 2-player mode. Computer stops playing\n",
    "on - Computer plays for the side to move\n",
    "post - Show the principle variation\n",
    "quit - Exit the program\n",
    "remove - Take back a complete move\n",
    "reset - Reset hashtables\n",
    "save <filename> - Save the current game in a PGN file\n",
    "sd <depth> - Search <depth> ply per move\n",
    "setboard <fen> - Set the board position\n",
    "shash <size> - Sets the size of the evaluation hashtable in Mb\n",
    "st <time> - Search <time> seconds per move\n",
    "test <time> <filename> - Execute testsuite with <time> seconds per position\n",
    "time <time> - Set the time left on the clock (centiseconds)\n",
    "undo - Takes back a move\n",
    "white - Set white to move in the current position\n",
    "xboard - Switch to xboard mode\n",
    "Enter moves in coordinate notation, e.g., e2e4, e7e8Q\n",
};

const IdleCommand* find_idle_command(int code) {
    for (const auto& entry : idle_commands)
        if (entry.code == code) return &entry;
    return nullptr;
}

// The log line written before a command is carried out.
void log_response(const char* text) { print_message(OUT_LOG, 1, 0, "Responding to command: %s\n", text); }

// The protocol's feature list, after "protover" in xboard version 1.
void print_features() {
    print_message(OUT_ALWAYS, 1, 1, "feature analyze=1\n");
    print_message(OUT_ALWAYS, 1, 1, "feature colors=0\n");
    print_message(OUT_ALWAYS, 1, 1, "feature draw=1\n");
    print_message(OUT_ALWAYS, 1, 1, "feature ics=1\n");
    print_message(OUT_ALWAYS, 1, 1, "feature myname=\"The Morvik %s\"\n", version_string);
    print_message(OUT_ALWAYS, 1, 1, "feature ping=1\n");
    print_message(OUT_ALWAYS, 1, 1, "feature playother=1\n");
    print_message(OUT_ALWAYS, 1, 1, "feature setboard=1\n");
    print_message(OUT_ALWAYS, 1, 1, "feature time=1\n");
    print_message(OUT_ALWAYS, 1, 1, "feature usermove=0\n");
    print_message(OUT_ALWAYS, 1, 1, "feature variants=\"normal,nocastle,fischerandom\"\n");
    print_message(OUT_ALWAYS, 1, 1, "feature done=1\n");
}

void print_help() {
    int first = 1;
    for (const char* line : help_lines) {
        print_message(OUT_USER, 0, first ? 0 : 1, "%s", line);
        first = 0;
    }
}

int is_computer_handle(const char* name) {
    for (const auto& handle : computer_handles) {
        if (!handle[0]) break;
        if (std::strcmp(handle, name) == 0) return 1;
    }
    return 0;
}

// Fritz ponder order: make the predicted move and ponder on the reply.
void fritz_ponder(const Command* cmd) {
    print_message(OUT_LOG, 1, 1, "Start Pondering\n");
    // The move is looked up here, on the main thread, in the current list.
    ply = 0;
    int index = cmd->arg[0] ? find_move_text(cmd->arg) : (cmd->num == 0 ? find_move(cmd->move) : -1);
    int made = 0;
    if (index >= 0 && hply < MAX_GAME_PLIES - 1) {
        pondered_move = move_stack[index].move;
        made = make_move(pondered_move);
    }
    if (made) {
        engine_state = STATE_PONDER;
        ply = 0;
        generate_moves();
        depth_limit = 64;
        start_time = clock_ms();
        easy_stop_time = min_stop_time = max_stop_time = start_time + (1L << 30);
    } else {
        pondered_move = 0;
        report_error("ponder", "Pondermove not possible");
    }
}

// Carries out one command of the idle engine. Returns 0 to stop the engine.
int idle_processor(Command* cmd, unsigned dialect) {
    const IdleCommand* entry = find_idle_command(cmd->code);
    // A command this dialect does not handle
    if (!entry || !(entry->dialects & dialect)) {
        if (dialect == FR) return 0;
        if (dialect != XB2) report_error(" ", "Command not accepted");
        take_command();
        return 1;
    }
    // The response line in the log
    const int fritz = dialect == FR;
    if (cmd->code == CODE_MOVE) {
        if (!fritz) log_response(cmd->arg[0] ? cmd->arg : move_to_text(cmd->move));
    } else if (cmd->code == CODE_XBOARD || cmd->code == CODE_PROTOVER || cmd->code == CODE_EDIT) {
        // these write their own lines
    } else if (!fritz || entry->fritz_logs) {
        log_response(entry->keyword);
    }

    int go_on = 1;
    switch (cmd->code) {
        case CODE_XBOARD:
            if (dialect == CON) {
                protocol |= PROTOCOL_XBOARD;
                log_response("xboard");
                print_message(OUT_ALWAYS, 0, 1, "\n");
            } else if (!fritz) {
                print_message(OUT_LOG, 1, 0, "Responding to command: xboard\nAlready in winboard mode\n");
            }
            break;
        case CODE_PROTOVER:
            if (dialect == XB1) {
                log_response("protover");
                protocol = PROTOCOL_XBOARD2;
                print_features();
            } else {
                print_message(OUT_LOG, 1, 0,
                              "Responding to command: Protover\nAlready in winboard version 2 mode\n");
            }
            break;
        case CODE_ACCEPTED:
        case CODE_REJECTED:
        case CODE_RATING:
        case CODE_RANDOM:
        case CODE_COMPUTER:
            break;
        case CODE_FRITZ:
            if (dialect == CON) {
                protocol = PROTOCOL_FRITZ;
                print_message(OUT_ALWAYS, 0, 1, "\n");
            }
            break;
        case CODE_QUIT:
            if (dialect == CON) game_over = 1;
            go_on = 0;
            break;
        case CODE_NEW:
            handle_new(!fritz);
            break;
        case CODE_FORCE:
            computer_side = 0;
            may_ponder = 0;
            break;
        case CODE_GO:
            handle_go();
            break;
        case CODE_WHITE:
            handle_white();
            break;
        case CODE_BLACK:
            handle_black();
            break;
        case CODE_PLAYOTHER:
            computer_side = -side;
            may_ponder = 1;
            break;
        case CODE_LEVEL:
            handle_level(cmd->num, cmd->num2, cmd->num3);
            break;
        case CODE_ST:
            handle_st(cmd->num);
            break;
        case CODE_SD:
            handle_sd(cmd->num);
            break;
        case CODE_TIME:
            handle_time(cmd->num);
            break;
        case CODE_OTIME:
            handle_otime(cmd->num);
            break;
        case CODE_MOVE:
            handle_user_move(cmd, !fritz);
            break;
        case CODE_MOVENOW:
            if (fritz) report_error("?", "Morvik is not thinking on a move right now");
            break;
        case CODE_DRAW:
            handle_draw();
            break;
        case CODE_RESULT:
            handle_result(cmd->num);
            break;
        case CODE_EDIT:
            return edit_mode(dialect);
        case CODE_HINT:
            handle_hint();
            break;
        case CODE_BK:
            handle_bk();
            break;
        case CODE_UNDO:
            handle_undo();
            break;
        case CODE_REMOVE:
            handle_remove();
            break;
        case CODE_HARD:
            ponder_enabled = fritz ? 0 : 1;
            if (!fritz) may_ponder = 0;
            break;
        case CODE_EASY:
            ponder_enabled = 0;
            break;
        case CODE_POST:
            post_thinking = 1;
            break;
        case CODE_NOPOST:
            post_thinking = 0;
            break;
        case CODE_ANALYZE:
            computer_side = 0;
            engine_state = STATE_ANALYZE;
            if (!fritz) may_ponder = 0;
            break;
        case CODE_NAME:
            if (dialect == XB2 && is_computer_handle(cmd->arg)) opponent_is_computer = 1;
            break;
        case CODE_PING:
            print_message(OUT_ALWAYS, 1, 1, "pong %d\n", int(cmd->num));
            break;
        case CODE_SETBOARD:
            setboard(cmd->arg);
            may_ponder = 0;
            if (dialect == CON) computer_side = -side;
            break;
        case CODE_ICS:
            ics_mode = std::strcmp(cmd->arg, "-") != 0 ? 1 : 0;
            break;
        case CODE_VARIANT:
            go_on = handle_variant(cmd->num);
            break;
        case CODE_PONDER:
            fritz_ponder(cmd);
            break;
        case CODE_RESET:
            hash_clear();
            break;
        case CODE_BENCH:
            computer_side = 0;
            run_benchmark(cmd->num);
            handle_new(1);
            engine_state = STATE_IDLE;
            break;
        case CODE_TEST:
            run_test_suite(cmd->num, cmd->arg);
            break;
        case CODE_TESTPOS:
            print_message(OUT_USER, 1, 0, "Evaluation score=%d\n", evaluate());
            break;
        case CODE_LEARN:
            computer_side = 0;
            learn_line(cmd->num);
            engine_state = STATE_IDLE;
            break;
        case CODE_SAVE:
            save_game(cmd->arg);
            break;
        case CODE_DISPLAY:
            display_board();
            break;
        case CODE_HASH:
            hash_set_size(cmd->num);
            break;
        case CODE_SHASH:
            pawn_hash_set_size(cmd->num);
            break;
        case CODE_HELP:
            print_help();
            break;
        default:
            break;
    }
    take_command();
    return go_on;
}

// Routes a record by the engine's state: searches and edit mode have their own processors.
int process(Command* cmd, unsigned dialect) {
    switch (engine_state) {
        case STATE_THINK:
            return thinking_processor(cmd, dialect);
        case STATE_PONDER:
            return ponder_processor(cmd);
        case STATE_ANALYZE:
            return analysis_processor(cmd, dialect);
        case STATE_ANALYZE_COMMAND:
            return analysis_command_processor(cmd, dialect);
        case STATE_EDIT:
            return edit_command(cmd, dialect);
        default:
            return idle_processor(cmd, dialect);
    }
}

}  // namespace

int console_processor(Command* cmd) { return process(cmd, DIALECT_CONSOLE); }
int xboard_processor(Command* cmd) { return process(cmd, DIALECT_XBOARD1); }
int xboard2_processor(Command* cmd) { return process(cmd, DIALECT_XBOARD2); }
int fritz_processor(Command* cmd) { return process(cmd, DIALECT_FRITZ); }
