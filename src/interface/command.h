// The command record, the command ring filled by the input thread and the
// command pump that hands records to the protocol processors.
//
// Two threads share the ring: the input thread fills the slot at the write
// index and advances it; the main thread reads the slot at the read index and
// advances it (take_command). command_lock guards both indices and
// command_pending; a record is written before the write index moves and read
// only while the read index points at it. The lock and the events are static
// objects that exist before main runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "shell/engine.h"
#include "shell/platform.h"

// Command codes of the record: 0x00.. console, 0x1000 fritz extensions,
// 0x1100 xboard version 1, 0x1200 xboard version 2, 0x2000 UCI.
enum CommandCode : std::int16_t {
    CMD_EMPTY = 0,  // a blank line
    CMD_TEST = 1,
    CMD_BENCH = 2,
    CMD_DISPLAY = 3,
    CMD_HASH = 4,
    CMD_SHASH = 5,
    CMD_HELP = 6,
    CMD_TESTPOS = 7,
    CMD_SAVE = 8,
    CMD_LEARN = 9,
    CMD_ELO = 10,
    CMD_PARSE_ERROR = 0x99,  // a line that failed to parse
    CMD_FRITZ = 0x1001,
    CMD_PONDER = 0x1002,
    CMD_CASTLE = 0x1003,
    CMD_EP = 0x1004,
    CMD_RESET = 0x1005,
    CMD_XBOARD = 0x1101,
    CMD_VARIANT = 0x1102,
    CMD_QUIT = 0x1103,
    CMD_RANDOM = 0x1104,
    CMD_FORCE = 0x1105,
    CMD_GO = 0x1106,
    CMD_WHITE = 0x1107,
    CMD_BLACK = 0x1108,
    CMD_LEVEL = 0x1109,
    CMD_ST = 0x110A,
    CMD_SD = 0x110B,
    CMD_TIME = 0x110C,
    CMD_OTIME = 0x110D,
    CMD_MOVE = 0x110E,
    CMD_MOVENOW = 0x110F,
    CMD_DRAW = 0x1110,
    CMD_RESULT = 0x1111,
    CMD_EDIT = 0x1112,
    CMD_EDITCHANGE = 0x1113,
    CMD_EDITPIECE = 0x1114,
    CMD_CLEARPIECE = 0x1115,
    CMD_EDITCLEAR = 0x1116,
    CMD_EXIT = 0x1117,
    CMD_NEW = 0x1118,
    CMD_DOT = 0x1119,
    CMD_HINT = 0x111A,
    CMD_BK = 0x111B,
    CMD_UNDO = 0x111C,
    CMD_REMOVE = 0x111D,
    CMD_HARD = 0x111E,
    CMD_EASY = 0x111F,
    CMD_POST = 0x1120,
    CMD_NOPOST = 0x1121,
    CMD_ANALYZE = 0x1122,
    CMD_NAME = 0x1123,
    CMD_RATING = 0x1124,
    CMD_COMPUTER = 0x1125,
    CMD_PROTOVER = 0x1201,
    CMD_ACCEPTED = 0x1202,
    CMD_REJECTED = 0x1203,
    CMD_PLAYOTHER = 0x1204,
    CMD_PING = 0x1206,
    CMD_SETBOARD = 0x1207,
    CMD_ICS = 0x1208,
    CMD_PAUSE = 0x1209,
    CMD_RESUME = 0x120A,
    CMD_CORES = 0x120B,
    CMD_MEMORY = 0x120C,
    CMD_UCI = 0x2001,
    // Lines of the UCI dialect, read by the input thread once "uci" opened it.
    CMD_UCI_ISREADY = 0x2002,
    CMD_UCI_SETOPTION = 0x2003,
    CMD_UCI_NEWGAME = 0x2004,
    CMD_UCI_POSITION = 0x2005,
    CMD_UCI_GO = 0x2006,
    CMD_UCI_STOP = 0x2007,
    CMD_UCI_PONDERHIT = 0x2008,
    CMD_UCI_DEBUG = 0x2009,
    CMD_UCI_REGISTER = 0x200A,
    CMD_UCI_UNKNOWN = 0x200F,
};

// Values of "accepted"/"rejected" features, "variant" and "result" in num.
constexpr int FEATURE_PING = 1, FEATURE_SETBOARD = 2, FEATURE_PLAYOTHER = 3, FEATURE_SAN = 4,
              FEATURE_USERMOVE = 5, FEATURE_TIME = 6, FEATURE_DRAW = 7, FEATURE_SIGINT = 8,
              FEATURE_SIGTERM = 9, FEATURE_REUSE = 10, FEATURE_ANALYZE = 11, FEATURE_MYNAME = 12,
              FEATURE_VARIANTS = 13, FEATURE_COLORS = 14, FEATURE_ICS = 15, FEATURE_NAME = 16,
              FEATURE_PAUSE = 17, FEATURE_DONE = 18;
constexpr int RESULT_WHITE_WINS = 1, RESULT_BLACK_WINS = 2, RESULT_DRAW = 3, RESULT_UNKNOWN = 4;

// One input line as a record. A "level" period packs base seconds in bits
// 0-15, moves in bits 16-23 and the increment in seconds in bits 24-31.
struct Command {
    std::int16_t code;  // CommandCode
    char text[256];     // "Command received: <line>\n", or empty
    char arg[256];      // move text, FEN, name, file name or error message
    std::int32_t num;
    std::int32_t num2;
    std::int32_t num3;
    std::uint32_t move;
};

constexpr int COMMAND_RING_SIZE = 512;

// The command ring and its guards.
inline Command command_ring[COMMAND_RING_SIZE]{};
// The whole argument text of a UCI line, beside the record of the same slot
// (a "position" line outgrows the record's 255 characters). Owned like the
// record: written before the write index moves, read at the read index.
inline std::string uci_line_text[COMMAND_RING_SIZE];
inline int command_write_index = 0;
inline int command_read_index = 0;
inline CriticalSection command_lock;
// Set by the input thread after each queued record, cleared only by the main thread.
inline ManualEvent command_event;
// The console prompt waits for the first line that is not blank, unless a
// person types at a terminal: an interface that opens with "uci" must read
// nothing but UCI after it (main thread only).
inline int prompt_allowed = 0;

// Starts the input thread over standard input.
void start_input();
// Releases the ring's lock at shutdown (nothing to free: see above).
void stop_input();
// Input thread: advances the write index over the filled slot, waiting while
// the ring is full (510 records waiting).
void queue_command();
// Main thread: advances the read index past the record just handled. The
// record stays intact until the next record has been taken.
void take_command();
// Main thread: hands the record at the read index to the current protocol's
// processor. Idle callers stop the engine on 0; a search stops on non-zero.
int command_pump();
// Main thread: returns once a command record is pending (clears the event
// first); shows the console prompt before waiting when asked.
void wait_for_command(int with_prompt);

// Runs the scanner and grammar over a stream, queuing one record per line.
// Returns 1 when the parse ended successfully ("quit"/"bye" queued, or end of
// input at a line boundary), 0 on failure (end of input inside a line).
// Returns 2 instead when the first command line was "uci": the rest of the
// input is then read as UCI lines (read_uci_input).
int parse_commands(std::FILE* in);
// Input thread in the UCI dialect: one record per line until "quit" or the
// end of the input.
void read_uci_input(std::FILE* in);
