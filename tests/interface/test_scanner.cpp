// The command scanner and grammar: records of valid lines, the two records
// of a bad line, error messages, comments, cuts and junk input.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "board/board.h"
#include "interface/command.h"
#include "shell/output.h"
#include "shell/settings.h"
#include "test_scanner_helpers.h"

namespace {

// Packs one time control period into an int: seconds in bits 0 to 15, moves from bit 16, the
// increment from bit 24. Nothing is masked, so an argument too large for its field spills into the
// next one. period(40, 300, 0) is 300 | 40 << 16, or 0x0028012C.
constexpr int period(int moves, int seconds, int increment) {
    return seconds | (moves << 16) | (increment << 24);
}

// One valid line and the values its record must carry. Unused fields are expected to be zero or
// empty, so a row also catches values left over from an earlier line.
struct RecordCase {
    const char* line;
    int code;
    const char* arg;
    int num, num2, num3;
    u32 move;
};

const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* FRC_FEN = "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1";

// The level rows show how periods are filled and limited. Minutes become seconds (5 gives 300),
// 0:30 is 30 seconds, and a fraction of the increment is dropped (2.9 gives 2). Seconds stop at
// 32767, so 600 minutes do not give 36000; moves and increment stop at 255. A period that is not
// given repeats the last one given: 40 120 0 20 60 5 puts the second period in third place too.
TEST(Scanner, LinesGiveTheirRecords) {
    // Both strings must live as long as the table, which keeps only the pointers from their
    // c_str().
    const std::string start_line = std::string("setboard ") + START_FEN;
    const std::string frc_line = std::string("setboard ") + FRC_FEN;
    // Squares count from a8 = 0 along the ranks to h1 = 63: e2 is 6 * 8 + 4 = 52 and e4 is 36. O-O
    // is written as h1 to h1 and O-O-O as a1 to a1, both with F_CASTLE. A number too large for an
    // int becomes INT_MAX. Castling rights are the bits 1, 2, 4 and 8, negative after a minus
    // sign, so -b000 gives -8.
    const RecordCase cases[] = {
        {"xboard", CMD_XBOARD, "", 0, 0, 0, 0},
        {"random", CMD_RANDOM, "", 0, 0, 0, 0},
        {"force", CMD_FORCE, "", 0, 0, 0, 0},
        {"off", CMD_FORCE, "", 0, 0, 0, 0},
        {"go", CMD_GO, "", 0, 0, 0, 0},
        {"on", CMD_GO, "", 0, 0, 0, 0},
        {"white", CMD_WHITE, "", 0, 0, 0, 0},
        {"black", CMD_BLACK, "", 0, 0, 0, 0},
        {"?", CMD_MOVENOW, "", 0, 0, 0, 0},
        {"draw", CMD_DRAW, "", 0, 0, 0, 0},
        {"edit", CMD_EDIT, "", 0, 0, 0, 0},
        {"c", CMD_EDITCHANGE, "", 0, 0, 0, 0},
        {"#", CMD_EDITCLEAR, "", 0, 0, 0, 0},
        {"exit", CMD_EXIT, "", 0, 0, 0, 0},
        {"new", CMD_NEW, "", 0, 0, 0, 0},
        {".", CMD_DOT, "", 0, 0, 0, 0},
        {"hint", CMD_HINT, "", 0, 0, 0, 0},
        {"bk", CMD_BK, "", 0, 0, 0, 0},
        {"undo", CMD_UNDO, "", 0, 0, 0, 0},
        {"remove", CMD_REMOVE, "", 0, 0, 0, 0},
        {"hard", CMD_HARD, "", 0, 0, 0, 0},
        {"easy", CMD_EASY, "", 0, 0, 0, 0},
        {"post", CMD_POST, "", 0, 0, 0, 0},
        {"nopost", CMD_NOPOST, "", 0, 0, 0, 0},
        {"analyze", CMD_ANALYZE, "", 0, 0, 0, 0},
        {"computer", CMD_COMPUTER, "", 0, 0, 0, 0},
        {"playother", CMD_PLAYOTHER, "", 0, 0, 0, 0},
        {"pause", CMD_PAUSE, "", 0, 0, 0, 0},
        {"resume", CMD_RESUME, "", 0, 0, 0, 0},
        {"fritz", CMD_FRITZ, "", 0, 0, 0, 0},
        {"reset", CMD_RESET, "", 0, 0, 0, 0},
        {"uci", CMD_UCI, "", 0, 0, 0, 0},
        {"d", CMD_DISPLAY, "", 0, 0, 0, 0},
        {"help", CMD_HELP, "", 0, 0, 0, 0},
        {"testpos", CMD_TESTPOS, "", 0, 0, 0, 0},
        {"protover 2", CMD_PROTOVER, "", 2, 0, 0, 0},
        {"accepted done", CMD_ACCEPTED, "", 18, 0, 0, 0},
        {"accepted name", CMD_ACCEPTED, "", 16, 0, 0, 0},
        {"rejected ics", CMD_REJECTED, "", 15, 0, 0, 0},
        {"accepted setboard", CMD_ACCEPTED, "", 2, 0, 0, 0},
        {"variant fischerandom", CMD_VARIANT, "", 3, 0, 0, 0},
        {"variant 3check", CMD_VARIANT, "", 12, 0, 0, 0},
        {"variant crazyhouse", CMD_VARIANT, "", 5, 0, 0, 0},
        {"variant unknown", CMD_VARIANT, "", 99, 0, 0, 0},
        {"level 40 5 0", CMD_LEVEL, "", period(40, 300, 0), period(40, 300, 0), period(40, 300, 0), 0},
        {"level 0 2 12", CMD_LEVEL, "", period(0, 120, 12), period(0, 120, 12), period(0, 120, 12), 0},
        {"level 40 0:30 0", CMD_LEVEL, "", period(40, 30, 0), period(40, 30, 0), period(40, 30, 0), 0},
        {"level 0 0:15 0.1", CMD_LEVEL, "", period(0, 15, 0), period(0, 15, 0), period(0, 15, 0), 0},
        {"level 0 1 2.9", CMD_LEVEL, "", period(0, 60, 2), period(0, 60, 2), period(0, 60, 2), 0},
        {"level 40 120 0 20 60 5", CMD_LEVEL, "", period(40, 7200, 0), period(20, 3600, 5), period(20, 3600, 5), 0},
        {"level 40 120 0 20 60 0 0 30 1", CMD_LEVEL, "", period(40, 7200, 0), period(20, 3600, 0), period(0, 1800, 1), 0},
        {"level 0 600 0", CMD_LEVEL, "", period(0, 32767, 0), period(0, 32767, 0), period(0, 32767, 0), 0},
        {"level 300 5 999", CMD_LEVEL, "", int(period(255, 300, 0) | 0xFF000000u), int(period(255, 300, 0) | 0xFF000000u), int(period(255, 300, 0) | 0xFF000000u), 0},
        {"st 10", CMD_ST, "", 10, 0, 0, 0},
        {"sd 8", CMD_SD, "", 8, 0, 0, 0},
        {"depth 9", CMD_SD, "", 9, 0, 0, 0},
        {"time 500", CMD_TIME, "", 500, 0, 0, 0},
        {"otime 1500", CMD_OTIME, "", 1500, 0, 0, 0},
        {"otim 1500", CMD_OTIME, "", 1500, 0, 0, 0},
        {"hash 99999999999", CMD_HASH, "", INT_MAX, 0, 0, 0},
        {"hash1024", CMD_HASH, "", 1024, 0, 0, 0},
        {"shash 64", CMD_SHASH, "", 64, 0, 0, 0},
        {"bench 3", CMD_BENCH, "", 3, 0, 0, 0},
        {"learn 6", CMD_LEARN, "", 6, 0, 0, 0},
        {"ping 7", CMD_PING, "", 7, 0, 0, 0},
        {"e2e4", CMD_MOVE, "e2e4", 0, 0, 0, make_move_word(52, 36, 0, 0)},
        {"e7e8q", CMD_MOVE, "e7e8q", 0, 0, 0, make_move_word(12, 4, QUEEN, 0)},
        {"a2a1n", CMD_MOVE, "a2a1n", 0, 0, 0, make_move_word(48, 56, KNIGHT, 0)},
        {"usermove h7h8r", CMD_MOVE, "h7h8r", 0, 0, 0, make_move_word(15, 7, ROOK, 0)},
        {"O-O", CMD_MOVE, "O-O", 0, 0, 0, make_move_word(63, 63, 0, F_CASTLE)},
        {"O-O-O", CMD_MOVE, "O-O-O", 0, 0, 0, make_move_word(56, 56, 0, F_CASTLE)},
        {"result * {aborted}", CMD_RESULT, "", 4, 0, 0, 0},
        {"result 1-0 {White mates}", CMD_RESULT, "", 1, 0, 0, 0},
        {"result 0-1", CMD_RESULT, "", 2, 0, 0, 0},
        {"result 1/2-1/2 {Draw by repetition}", CMD_RESULT, "", 3, 0, 0, 0},
        {start_line.c_str(), CMD_SETBOARD, START_FEN, 0, 0, 0, 0},
        {"setboard 8/8/8/8/8/8/8/K6k b - e3", CMD_SETBOARD, "8/8/8/8/8/8/8/K6k b - e3", 0, 0, 0, 0},
        {frc_line.c_str(), CMD_SETBOARD, FRC_FEN, 0, 0, 0, 0},
        {"Pe4", CMD_EDITPIECE, "", 1, 36, 0, 0},
        {"Kh8", CMD_EDITPIECE, "", 6, 7, 0, 0},
        {"Na1", CMD_EDITPIECE, "", 2, 56, 0, 0},
        {"xe4", CMD_CLEARPIECE, "", 36, 0, 0, 0},
        {"name  Some Engine 1.0", CMD_NAME, "Some Engine 1.0", 0, 0, 0, 0},
        {"name\tGM {Smith}", CMD_NAME, "GM {Smith}", 0, 0, 0, 0},
        {"rating 2400 2300", CMD_RATING, "", 2400, 2300, 0, 0},
        {"ics freechess.org", CMD_ICS, "freechess.org", 0, 0, 0, 0},
        {"ics -", CMD_ICS, "-", 0, 0, 0, 0},
        {"ponder e7e5", CMD_PONDER, "e7e5", -1, 0, 0, make_move_word(12, 28, 0, 0)},
        {"castle +w00", CMD_CASTLE, "", 1, 0, 0, 0},
        {"castle +w000", CMD_CASTLE, "", 2, 0, 0, 0},
        {"castle -b00", CMD_CASTLE, "", -4, 0, 0, 0},
        {"castle -b000", CMD_CASTLE, "", -8, 0, 0, 0},
        {"ep e3", CMD_EP, "", 44, 0, 0, 0},
        {"save game1.pgn", CMD_SAVE, "game1.pgn", 0, 0, 0, 0},
        {"save game2.pgn\r", CMD_SAVE, "game2.pgn", 0, 0, 0, 0},
        // A file name that starts like a square, a move, a number or a keyword.
        {"save c3.pgn", CMD_SAVE, "c3.pgn", 0, 0, 0, 0},
        {"save e2e4.pgn", CMD_SAVE, "e2e4.pgn", 0, 0, 0, 0},
        {"save 3c.pgn", CMD_SAVE, "3c.pgn", 0, 0, 0, 0},
        {"save cases.pgn", CMD_SAVE, "cases.pgn", 0, 0, 0, 0},
        {"save\tnew games/{x} 1-0.pgn", CMD_SAVE, "new games/{x} 1-0.pgn", 0, 0, 0, 0},
        {"test 5 wac.txt", CMD_TEST, "wac.txt", 5, 0, 0, 0},
        {"  new  ", CMD_NEW, "", 0, 0, 0, 0},
        {"new {comment}", CMD_NEW, "", 0, 0, 0, 0},
    };
    // All rows go through one parse, so record i belongs to row i only as long as every line
    // queues exactly one record.
    std::string input;
    for (const RecordCase& c : cases) input += std::string(c.line) + "\n";
    input += "bye\nnew\n";
    ParseRun run = run_parser(input);
    EXPECT_EQ(run.result, 1);
    const std::size_t count = sizeof cases / sizeof cases[0];
    // An ASSERT, since the loop indexes the records by row and would run past the end of a short
    // vector.
    ASSERT_EQ(run.records.size(), count + 1);  // reading stops after "quit"
    for (std::size_t i = 0; i < count; i++) {
        const RecordCase& c = cases[i];
        const Command& r = run.records[i];
        EXPECT_EQ(r.code, c.code) << c.line;
        EXPECT_STREQ(r.arg, c.arg) << c.line;
        EXPECT_EQ(r.num, c.num) << c.line;
        EXPECT_EQ(r.num2, c.num2) << c.line;
        EXPECT_EQ(r.num3, c.num3) << c.line;
        EXPECT_EQ(r.move, c.move) << c.line;
        // The echo is the raw line, with leading blanks, comments and a trailing carriage return
        // kept. The second save row therefore has its carriage return in text but not in arg.
        EXPECT_EQ(std::string(r.text), "Command received: " + std::string(c.line) + "\n") << c.line;
    }
    EXPECT_EQ(run.records[count].code, CMD_QUIT);
}

TEST(Scanner, BlankLinesGiveEmptyRecords) {
    ParseRun run = run_parser("\n  \t\n");
    EXPECT_EQ(run.result, 1);
    ASSERT_EQ(run.records.size(), 2u);
    for (const Command& r : run.records) {
        EXPECT_EQ(r.code, CMD_EMPTY);
        EXPECT_STREQ(r.text, "");
    }
}

struct ErrorCase {
    const char* line;
    const char* message;
};

// Keywords are recognised without a blank after them: newgame is new followed by a stray string,
// just as hash1024 above is a valid hash command. A message names the token that did not fit and,
// in some rows, the tokens that would have; result 2 lists four, variant foo none. Renaming a
// token or changing the grammar can therefore alter these texts.
TEST(Scanner, BadLinesGiveTwoRecords) {
    const ErrorCase cases[] = {
        {"hello", "parse error, unexpected STRING"},
        {"e7e8Q", "parse error, unexpected STRING, expecting ENDL"},
        {"name", "parse error, unexpected ENDL, expecting STRING"},
        {"save  ", "parse error, unexpected ENDL, expecting STRING"},
        {"protover", "parse error, unexpected ENDL, expecting NUMBER"},
        {"protover two", "parse error, unexpected STRING, expecting NUMBER"},
        {"result 2", "parse error, unexpected NUMBER, expecting CMDWON or CMDLOST or CMDREMIS or CMDUNKNOWN"},
        {"variant foo", "parse error, unexpected STRING"},
        {"accepted", "parse error, unexpected ENDL"},
        {"level 40", "parse error, unexpected ENDL, expecting NUMBER or TIME"},
        {"level 40 5", "parse error, unexpected ENDL, expecting NUMBER or DECIMAL"},
        {"level 40 5 0 x", "parse error, unexpected STRING, expecting ENDL or NUMBER"},
        {"st 0.5", "parse error, unexpected DECIMAL, expecting NUMBER"},
        {"newgame", "parse error, unexpected STRING, expecting ENDL"},
        {"d1", "parse error, unexpected SQUARE"},
        {"ep e9", "parse error, unexpected STRING, expecting SQUARE"},
        {"castle w00", "parse error, unexpected STRING, expecting CASTLERIGHT"},
        {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQzq - 0 1",
         "parse error, unexpected STRING, expecting FEN"},
        {"1-0", "parse error, unexpected CMDWON"},
        {"rating 2400", "parse error, unexpected ENDL, expecting NUMBER"},
    };
    std::string input;
    for (const ErrorCase& c : cases) input += std::string(c.line) + "\n";
    ParseRun run = run_parser(input);
    EXPECT_EQ(run.result, 1);
    const std::size_t count = sizeof cases / sizeof cases[0];
    ASSERT_EQ(run.records.size(), 2 * count);
    for (std::size_t i = 0; i < count; i++) {
        // Records come in pairs: row i has its message at 2 * i and the echo of its line at 2 * i
        // + 1. Both carry the code CMD_PARSE_ERROR, so a reader tells them apart by which of arg
        // and text is filled.
        const Command& message = run.records[2 * i];
        const Command& line = run.records[2 * i + 1];
        EXPECT_EQ(message.code, CMD_PARSE_ERROR);
        EXPECT_STREQ(message.text, "");
        EXPECT_EQ(std::string(message.arg), "Error {Error on input}: " + std::string(cases[i].message) + "\n");
        EXPECT_EQ(line.code, CMD_PARSE_ERROR);
        EXPECT_EQ(std::string(line.text), "Command received: " + std::string(cases[i].line) + "\n");
        EXPECT_STREQ(line.arg, "");
    }
}

TEST(Scanner, EndOfInput) {
    // Inside a line: the line is a parse error and the parse fails.
    ParseRun run = run_parser("new\nquit");
    // The unfinished quit is not carried out. It gives one message record and no echo, so there
    // are two records here and not three.
    EXPECT_EQ(run.result, 0);
    ASSERT_EQ(run.records.size(), 2u);
    EXPECT_EQ(run.records[0].code, CMD_NEW);
    EXPECT_STREQ(run.records[1].arg, "Error {Error on input}: parse error, unexpected $, expecting ENDL\n");

    // At a line boundary: success, nothing more is queued.
    run = run_parser("");
    EXPECT_EQ(run.result, 1);
    EXPECT_TRUE(run.records.empty());

    // Inside a comment: reported, then the input ends.
    run = run_parser("new\n{ unbalanced comment\nquit\n");
    EXPECT_EQ(run.result, 1);
    ASSERT_EQ(run.records.size(), 2u);
    EXPECT_STREQ(run.records[1].arg, "Error {Error on input}: EOF in comment\n");
    // Here the comment opens after part of a command. The scanner reports the open comment, then
    // the parser misses the line end, so the result is 0 with two messages. Above, the comment
    // began at a line start and the result stayed 1.
    run = run_parser("result * {aborted\n");
    EXPECT_EQ(run.result, 0);
    ASSERT_EQ(run.records.size(), 2u);
    EXPECT_STREQ(run.records[0].arg, "Error {Error on input}: EOF in comment\n");
    EXPECT_STREQ(run.records[1].arg, "Error {Error on input}: parse error, unexpected $, expecting ENDL\n");
}

// A line break inside braces belongs to the comment and does not end the command. The echo keeps
// both input lines and the blank after the brace, and the echo of go starts afresh.
TEST(Scanner, CommentsSpanLines) {
    ParseRun run = run_parser("new {a comment\nover two lines} \ngo\n");
    ASSERT_EQ(run.records.size(), 2u);
    EXPECT_EQ(run.records[0].code, CMD_NEW);
    EXPECT_STREQ(run.records[0].text, "Command received: new {a comment\nover two lines} \n");
    EXPECT_EQ(run.records[1].code, CMD_GO);
    EXPECT_STREQ(run.records[1].text, "Command received: go\n");
}

// Runs the print queue's writer over everything queued so far and returns
// what reached the console.
std::string drain_console() {
    std::FILE* console = std::tmpfile();
    // The console is a temporary file, set before the queue is written and taken away again before
    // fclose, so that no later output goes to a closed stream.
    output_set_console(console);
    open_log(nullptr);
    terminate_log();
    output_set_console(nullptr);
    std::string text;
    // The stream was last written to, and C requires a repositioning call such as rewind before it
    // may be read.
    std::rewind(console);
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, console)) > 0) text.append(buffer, n);
    std::fclose(console);
    return text;
}

// run_parser takes the records off without carrying them out, so these answers come while a line
// is being parsed. Three lines give two answers: protover without a number gets none, and protover
// 3 x gets one although its tail is an error.
TEST(Scanner, ProtoverAnswersAtOnce) {
    engine_settings.log_enabled = 0;
    // Throws away what earlier tests left in the queue, since the comparison below is on the whole
    // text.
    drain_console();
    run_parser("protover 2\nprotover\nprotover 3 x\n");
    EXPECT_EQ(drain_console(), "feature done=0\nfeature done=0\nNo logfile used\n");
    engine_settings.log_enabled = 1;
}

// The first line gives one record and the two bad ones give two each, hence five; records 2 and 4
// are the echoes.
TEST(Scanner, OverLongLinesAreCut) {
    std::string name(300, 'n');
    std::string huge(600, 'z');
    ParseRun run = run_parser("save " + name + "\n" + huge + "\n" + "setboard " + std::string(600, 'p') + "\n");
    ASSERT_EQ(run.records.size(), 5u);
    const Command& save = run.records[0];
    EXPECT_EQ(save.code, CMD_SAVE);
    EXPECT_EQ(std::strlen(save.arg), 255u);
    // The echo is cut to 255 characters with the line break kept as the last one. The prefix takes
    // 18, so 255 - 18 - 1 = 236 characters of the line remain: save, the blank and 231 of the 300
    // letters.
    EXPECT_EQ(std::strlen(save.text), 255u);
    EXPECT_EQ(save.text[254], '\n');
    EXPECT_EQ(std::string(run.records[2].text).substr(0, 20), "Command received: zz");
    EXPECT_EQ(std::strlen(run.records[2].text), 255u);
    EXPECT_EQ(run.records[4].code, CMD_PARSE_ERROR);
}

TEST(Scanner, RandomBytesNeverCrash) {
    std::mt19937 rng(2024);
    // About two in three bytes come from these characters, so that the input gets into the
    // grammar; the others may be any byte, zero included. The - 1 used with sizeof leaves out the
    // closing zero.
    const char alphabet[] = "{}\n\r\t -+/:.?#*Oabcdefghnqrx0123456789PKQkqw";
    for (int round = 0; round < 60; round++) {
        std::string input;
        int length = int(rng() % 3000);
        for (int i = 0; i < length; i++)
            input += rng() % 3 ? alphabet[rng() % (sizeof alphabet - 1)] : char(rng() % 256);
        ParseRun run = run_parser(input);
        EXPECT_TRUE(run.result == 0 || run.result == 1);
        for (const Command& r : run.records) {
            EXPECT_LT(std::strlen(r.text), 256u);
            EXPECT_LT(std::strlen(r.arg), 256u);
        }
        // Reading stops after quit, so that code may stand only in the last record. Comparing i +
        // 1 with size() avoids the wrap-around that size() - 1 would give without records.
        for (std::size_t i = 0; i + 1 < run.records.size(); i++) EXPECT_NE(run.records[i].code, CMD_QUIT);
    }
}

}  // namespace
