// The idle command processors of the four dialects: console, xboard
// version 1, xboard version 2 and fritz. One table says which dialect
// handles which command; one function carries the commands out.
#include "interface/processors.h"

#include <algorithm>
#include <cstring>

#include "board/board.h"
#include "eval/eval.h"
#include "interface/bench.h"
#include "interface/command.h"
#include "interface/computer_handles.h"
#include "interface/game_output.h"
#include "interface/handlers.h"
#include "interface/pgn.h"
#include "interface/protocol.h"
#include "knowledge/knowledge.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/settings.h"

namespace {

// Takes one parsed command record and carries it out for whichever of the four protocol dialects
// it came through. The four entry points at the end add their dialect bit and call process(),
// which picks a handler by engine_state; idle records go to idle_processor(). There the table is
// asked first whether the dialect has the command, then a log line is written, then the switch
// acts, mostly by calling a handler or setting shared engine globals. A case that changes
// engine_state decides which processor gets the next record. Each record must be taken once, early
// if the command itself runs a search.
constexpr unsigned CON = DIALECT_CONSOLE, XB1 = DIALECT_XBOARD1, XB2 = DIALECT_XBOARD2, FR = DIALECT_FRITZ;
// With the header's bits 1, 2, 4 and 8, XB is 7 and ALL is 15. A row marked CON | XB2 is 5, so
// testing it against DIALECT_XBOARD1 (2) gives 0 and the command is refused there.
constexpr unsigned XB = CON | XB1 | XB2;  // console and both xboard versions
constexpr unsigned ALL = XB | FR;

// One row of the dispatch table. A null keyword is allowed only for a command whose log line is
// built elsewhere, as for CMD_MOVE, because the keyword is otherwise printed with %s.
struct IdleCommand {
    int code;
    const char* keyword;  // for the "Responding to command" log line
    unsigned dialects;    // processors that handle it
    unsigned fritz_logs;  // the fritz processor logs it too
};

// A new command needs both a row here and a case in idle_processor(). Without the row the case is
// never reached; without the case the command is logged and taken but does nothing. Row order
// matters only if a code appears twice, when the first row wins.
constexpr IdleCommand idle_commands[] = {
    {CMD_XBOARD, "xboard", ALL, 0},      {CMD_PROTOVER, "protover", XB1 | XB2, 0},
    {CMD_ACCEPTED, "accepted", XB2, 0},  {CMD_REJECTED, "rejected", XB2, 0},
    {CMD_FRITZ, "fritz", CON | FR, 0},   {CMD_QUIT, "quit", ALL, 0},
    {CMD_NEW, "new", ALL, 0},            {CMD_FORCE, "force", ALL, 0},
    {CMD_GO, "go", ALL, 1},              {CMD_WHITE, "white", ALL, 0},
    {CMD_BLACK, "black", ALL, 1},        {CMD_PLAYOTHER, "playother", XB2, 0},
    {CMD_LEVEL, "level", ALL, 1},        {CMD_ST, "st", XB, 0},
    {CMD_SD, "sd", XB, 0},               {CMD_TIME, "time", ALL, 0},
    {CMD_OTIME, "otime", XB, 0},         {CMD_MOVE, nullptr, ALL, 0},
    {CMD_MOVENOW, "?", XB2 | FR, 0},     {CMD_DRAW, "draw", XB, 0},
    {CMD_RESULT, "result", XB, 0},       {CMD_EDIT, "edit", ALL, 0},
    {CMD_HINT, "hint", XB, 0},           {CMD_BK, "bk", XB, 0},
    {CMD_UNDO, "undo", XB, 0},           {CMD_REMOVE, "remove", XB, 0},
    {CMD_HARD, "hard", ALL, 0},          {CMD_EASY, "easy", ALL, 0},
    {CMD_POST, "post", ALL, 0},          {CMD_NOPOST, "nopost", XB, 0},
    {CMD_ANALYZE, "analyze", ALL, 0},    {CMD_NAME, "name", XB, 0},
    {CMD_RATING, "rating", XB, 0},       {CMD_RANDOM, "random", XB, 0},
    {CMD_COMPUTER, "computer", XB, 0},   {CMD_PING, "ping", XB2, 0},
    {CMD_SETBOARD, "setboard", CON | XB2, 0}, {CMD_ICS, "ics", XB2, 0},
    {CMD_VARIANT, "variant", XB, 0},     {CMD_PONDER, "ponder", FR, 1},
    {CMD_RESET, "reset", CON | FR, 0},   {CMD_BENCH, "bench", CON, 0},
    {CMD_TEST, "test", CON, 0},          {CMD_TESTPOS, "testpos", CON, 0},
    {CMD_LEARN, "learn", CON, 0},        {CMD_SAVE, "save", CON, 0},
    {CMD_DISPLAY, "d", CON, 0},          {CMD_HASH, "hash", CON, 0},
    {CMD_SHASH, "shash", CON, 0},        {CMD_HELP, "help", CON, 0},
    {CMD_ELO, "elo", CON, 0},
    {CMD_CORES, "cores", XB2, 0},        {CMD_MEMORY, "memory", XB2, 0},
};

// Each line carries its own newline, since print_help() adds none.
constexpr const char* help_lines[] = {
    "analyze - Enter analyze mode (<exit> to quit)\n",
    "bench <level> - Run the built-in benchmark\n",
    "black - Set black to move in the current position\n",
    "bye - Exit the program \n",
    "d - Display the current board\n",
    "easy - Disable pondering\n",
    "elo <rating> - Play at that rating (1200-2600); elo off plays at full strength\n",
    "force - Entering 2-player mode. Computer stops playing\n",
    "fritz - Switch to xboard mode with Chessbase extensions\n",
    "go - Computer plays for the side to move\n",
    "hard - Enable pondering\n",
    "hash <size> - Sets the size of the transposition hashtable in kbytes\n",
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
    "shash <size> - Sets the size of the evaluation hashtable in kbytes\n",
    "st <time> - Search <time> seconds per move\n",
    "test <time> <filename> - Execute testsuite with <time> seconds per position\n",
    "time <time> - Set the time left on the clock (centiseconds)\n",
    "undo - Takes back a move\n",
    "white - Set white to move in the current position\n",
    "xboard - Switch to xboard mode\n",
    "Enter moves in coordinate notation, e.g., e2e4, e7e8Q\n",
};

// Returns a pointer into the constant table, so it stays valid and needs no release; nullptr means
// that no dialect handles the code while idle.
const IdleCommand* find_idle_command(int code) {
    for (const auto& entry : idle_commands)
        if (entry.code == code) return &entry;
    return nullptr;
}

// The log line written before a command is carried out.
void log_response(const char* text) { print_message(OUT_LOG, 1, 0, "Responding to command: %s\n", text); }

// The protocol's feature list, after "protover" in xboard version 1.
void print_features() {
    // What is offered here has to agree with the table: ping, playother, cores and memory are
    // accepted only under xboard version 2, which the protover case selects before it calls this.
    print_message(OUT_ALWAYS, 1, 1, "feature analyze=1\n");
    print_message(OUT_ALWAYS, 1, 1, "feature colors=0\n");
    print_message(OUT_ALWAYS, 1, 1, "feature draw=1\n");
    print_message(OUT_ALWAYS, 1, 1, "feature ics=1\n");
    print_message(OUT_ALWAYS, 1, 1, "feature memory=1\n");
    print_message(OUT_ALWAYS, 1, 1, "feature myname=\"The Morvik %s\"\n", version_string);
    print_message(OUT_ALWAYS, 1, 1, "feature ping=1\n");
    print_message(OUT_ALWAYS, 1, 1, "feature playother=1\n");
    print_message(OUT_ALWAYS, 1, 1, "feature setboard=1\n");
    print_message(OUT_ALWAYS, 1, 1, "feature smp=1\n");
    print_message(OUT_ALWAYS, 1, 1, "feature time=1\n");
    // With usermove=0 the interface sends moves bare, as e2e4, without a "usermove" word in front.
    print_message(OUT_ALWAYS, 1, 1, "feature usermove=0\n");
    print_message(OUT_ALWAYS, 1, 1, "feature variants=\"normal,nocastle,fischerandom,3check\"\n");
    // done=1 tells the interface that the list is complete, so it has to stay last; add new
    // features above it.
    print_message(OUT_ALWAYS, 1, 1, "feature done=1\n");
}

void print_help() {
    int first = 1;
    for (const char* line : help_lines) {
        // The text goes through "%s" rather than as the format itself, so a percent sign in a help
        // line would print as it stands.
        print_message(OUT_USER, 0, first ? 0 : 1, "%s", line);
        first = 0;
    }
}

// Exact, case-sensitive comparison against the list of handles; returns 1 on the first match.
int is_computer_handle(const char* name) {
    for (const auto& handle : computer_handles) {
        // An empty entry ends the list, so handles placed after one are never compared, and an
        // empty name matches nothing.
        if (!handle[0]) break;
        if (std::strcmp(handle, name) == 0) return 1;
    }
    return 0;
}

// Fritz ponder order: make the predicted move and ponder on the reply.
void fritz_ponder(const Command* cmd) {
    print_message(OUT_LOG, 1, 1, "Start Pondering\n");
    // The pump has looked the move up in the current move list.
    int made = 0;
    // The move is tried only if the record's num is 0 and the history has room: hply is at most
    // MAX_GAME_PLIES - 1 after the move. Otherwise made stays 0 and the order is reported as
    // impossible.
    if (cmd->num == 0 && hply < MAX_GAME_PLIES - 1) {
        pondered_move = cmd->move;
        made = make_move(pondered_move);
    }
    if (made) {
        // No search is started here. The new state makes process() send later records to
        // ponder_processor(), and the move list is rebuilt at ply 0 for the position after the
        // predicted move.
        engine_state = STATE_PONDER;
        ply = 0;
        generate_moves();
        set_unlimited_search();
    } else {
        // Cleared because it may already hold the move that make_move() refused.
        pondered_move = 0;
        report_error("ponder", "Pondermove not possible");
    }
}

// Carries out one command of the idle engine. Returns 0 to stop the engine.
int idle_processor(Command* cmd, unsigned dialect) {
    // This lookup guards the whole switch, so a case need not repeat the check. CMD_PING, for
    // example, is reached only under xboard version 2.
    const IdleCommand* entry = find_idle_command(cmd->code);
    // A command this dialect does not handle
    if (!entry || !(entry->dialects & dialect)) {
        // An unhandled command stops the engine under fritz, with no message and with the record
        // left untaken.
        if (dialect == FR) return 0;
        // xboard version 2 drops the command silently; console and xboard version 1 get an error
        // line.
        if (dialect != XB2) report_error(" ", "Command not accepted");
        // A refused record must still be taken, or it would remain the pending command.
        take_command();
        return 1;
    }
    // The response line in the log
    const int fritz = dialect == FR;
    // Set by cases that take the record themselves, so that the common take at the end does not
    // remove a second one.
    bool taken = false;
    // Moves are logged as typed, or from the decoded move if the text is empty. They need this
    // branch because their table keyword is null.
    if (cmd->code == CMD_MOVE) {
        if (!fritz) log_response(cmd->arg[0] ? cmd->arg : move_to_text(cmd->move));
    } else if (cmd->code == CMD_XBOARD || cmd->code == CMD_PROTOVER || cmd->code == CMD_EDIT) {
        // these write their own lines
    } else if (!fritz || entry->fritz_logs) {
        // Under fritz this is reached only for go, black, level and ponder, the rows with
        // fritz_logs set.
        log_response(entry->keyword);
    }

    // Stays 1 except for quit, which clears it, and variant, whose handler decides; edit returns
    // its own value directly.
    int go_on = 1;
    switch (cmd->code) {
        case CMD_XBOARD:
            if (dialect == CON) {
                // The bit is added to the protocol value and the others are kept, while protover
                // and fritz replace the whole value.
                protocol |= PROTOCOL_XBOARD;
                log_response("xboard");
                print_message(OUT_ALWAYS, 0, 1, "\n");
            } else if (!fritz) {
                print_message(OUT_LOG, 1, 0, "Responding to command: xboard\nAlready in winboard mode\n");
            }
            break;
        case CMD_PROTOVER:
            if (dialect == XB1) {
                log_response("protover");
                protocol = PROTOCOL_XBOARD2;
                // Sent only on the switch from version 1; a repeated protover arrives as version 2
                // and gets just the log line.
                print_features();
            } else {
                print_message(OUT_LOG, 1, 0,
                              "Responding to command: Protover\nAlready in winboard version 2 mode\n");
            }
            break;
        // Nothing to do, but the rows and this case keep these commands from being refused as
        // unknown.
        case CMD_ACCEPTED:
        case CMD_REJECTED:
        case CMD_RATING:
        case CMD_RANDOM:
        case CMD_COMPUTER:
            break;
        case CMD_FRITZ:
            if (dialect == CON) {
                protocol = PROTOCOL_FRITZ;
                print_message(OUT_ALWAYS, 0, 1, "\n");
            }
            break;
        case CMD_QUIT:
            // Only the console also marks the game as over; the zero in go_on stops the engine in
            // every dialect.
            if (dialect == CON) game_over = 1;
            go_on = 0;
            break;
        case CMD_NEW:
            handle_new(!fritz);
            break;
        case CMD_FORCE:
            // Sides are positive for White and negative for Black, so 0 gives the engine neither
            // of them.
            computer_side = 0;
            may_ponder = 0;
            break;
        case CMD_GO:
            handle_go();
            break;
        case CMD_WHITE:
            handle_white();
            break;
        case CMD_BLACK:
            handle_black();
            break;
        case CMD_PLAYOTHER:
            // The engine gets the side that is not to move: with White to move (side 1) it becomes
            // -1, Black. The opponent is then on move, so pondering is allowed.
            computer_side = -side;
            may_ponder = 1;
            break;
        case CMD_LEVEL:
            handle_level(cmd->num, cmd->num2, cmd->num3);
            break;
        case CMD_ST:
            handle_st(cmd->num);
            break;
        case CMD_SD:
            handle_sd(cmd->num);
            break;
        case CMD_TIME:
            handle_time(cmd->num);
            break;
        case CMD_OTIME:
            handle_otime(cmd->num);
            break;
        case CMD_MOVE:
            handle_user_move(cmd, !fritz);
            break;
        case CMD_MOVENOW:
            if (fritz) report_error("?", "Morvik is not thinking on a move right now");
            break;
        case CMD_DRAW:
            handle_draw();
            break;
        case CMD_RESULT:
            handle_result(cmd->num);
            break;
        case CMD_EDIT:
            // Leaves without the common take below, so edit_mode() is responsible for the record,
            // and its result tells whether the engine goes on.
            return edit_mode(dialect);
        case CMD_HINT:
            handle_hint();
            break;
        case CMD_BK:
            handle_bk();
            break;
        case CMD_UNDO:
            handle_undo();
            break;
        case CMD_REMOVE:
            handle_remove();
            break;
        case CMD_HARD:
            // Under fritz "hard" leaves the flag at 0; pondering there begins with the explicit
            // ponder command, through fritz_ponder().
            ponder_enabled = fritz ? 0 : 1;
            if (!fritz) may_ponder = 0;
            break;
        case CMD_EASY:
            ponder_enabled = 0;
            break;
        case CMD_POST:
            post_thinking = 1;
            break;
        case CMD_NOPOST:
            post_thinking = 0;
            break;
        case CMD_ANALYZE:
            computer_side = 0;
            // Only the state changes here; the next record then goes to analysis_processor().
            engine_state = STATE_ANALYZE;
            if (!fritz) may_ponder = 0;
            break;
        case CMD_NAME:
            // A name that is not in the list leaves the flag as it was; it does not clear it.
            if (dialect == XB2 && is_computer_handle(cmd->arg)) opponent_is_computer = 1;
            break;
        case CMD_PING:
            // The number is echoed so that the interface can match the reply to its request: ping
            // 7 gives pong 7.
            print_message(OUT_ALWAYS, 1, 1, "pong %d\n", int(cmd->num));
            break;
        case CMD_CORES:
            // Zero or a negative count becomes 1, and a count above the limit becomes
            // MAX_SEARCH_THREADS. The clamped value is what the settings keep.
            engine_settings.threads = std::clamp(int(cmd->num), 1, MAX_SEARCH_THREADS);
            set_search_threads(engine_settings.threads);
            break;
        case CMD_MEMORY:
            set_table_memory(int(cmd->num));
            break;
        case CMD_SETBOARD:
            setboard(cmd->arg);
            may_ponder = 0;
            // Must follow setboard(), since it reads the new side to move. On the console the user
            // moves first in the new position; xboard keeps computer_side as it was.
            if (dialect == CON) computer_side = -side;
            break;
        case CMD_ICS:
            // In the xboard protocol "ics -" means that no chess server is in use; any other
            // argument is a host name.
            ics_mode = std::strcmp(cmd->arg, "-") != 0 ? 1 : 0;
            break;
        case CMD_VARIANT:
            go_on = handle_variant(cmd->num);
            break;
        case CMD_PONDER:
            fritz_ponder(cmd);
            break;
        case CMD_RESET:
            hash_clear();
            break;
        case CMD_BENCH:
            // The record is taken before the search runs, so the search-time
            // processors never see it as a pending command.
            take_command();
            taken = true;
            computer_side = 0;
            run_benchmark(cmd->num);
            // The benchmark ends in a new game, so the game that was on the board before it is not
            // resumed.
            handle_new(1);
            engine_state = STATE_IDLE;
            break;
        case CMD_TEST:
            // Taken first, as for the benchmark, because the suite runs searches too.
            take_command();
            taken = true;
            run_test_suite(cmd->num, cmd->arg);
            break;
        case CMD_TESTPOS:
            print_message(OUT_USER, 1, 0, "Evaluation score=%d\n", evaluate());
            break;
        case CMD_LEARN:
            take_command();
            taken = true;
            computer_side = 0;
            learn_line(cmd->num);
            // Back to idle, so that the next record comes to this function again and not to a
            // search-time processor.
            engine_state = STATE_IDLE;
            break;
        case CMD_SAVE:
            save_game(cmd->arg);
            break;
        case CMD_DISPLAY:
            display_board();
            break;
        case CMD_HASH:
            hash_set_size(cmd->num);
            break;
        case CMD_SHASH:
            pawn_hash_set_size(cmd->num);
            break;
        case CMD_HELP:
            print_help();
            break;
        case CMD_ELO:
            set_strength(cmd->num);
            // Tests the value set_strength() left behind, not the number typed, so the message
            // reports the setting in force; zero or less means full strength.
            if (strength_elo > 0)
                print_message(OUT_USER, 1, 0, "Playing at %d Elo\n", strength_elo);
            else
                print_message(OUT_USER, 1, 0, "Playing at full strength\n");
            break;
        default:
            break;
    }
    // Runs after the case has finished, because handlers read cmd until then.
    if (!taken) take_command();
    return go_on;
}

// Routes a record by the engine's state: searches and edit mode have their own processors.
int process(Command* cmd, unsigned dialect) {
    // The meaning of the result depends on the state: 0 from the idle processor stops the engine,
    // while 0 from thinking_processor() lets the search go on. The caller has to read it
    // accordingly.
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

// The entry points differ only in the dialect bit they pass, so a change to a command's behaviour
// belongs in the table or the switch, not here.
int console_processor(Command* cmd) { return process(cmd, DIALECT_CONSOLE); }
int xboard_processor(Command* cmd) { return process(cmd, DIALECT_XBOARD1); }
int xboard2_processor(Command* cmd) { return process(cmd, DIALECT_XBOARD2); }
int fritz_processor(Command* cmd) { return process(cmd, DIALECT_FRITZ); }
