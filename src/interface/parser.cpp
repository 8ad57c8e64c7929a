// The command grammar: each input line is matched against the command forms,
// and the matching form fills one Command record in the ring. A line that
// does not match gives two records: the error message for the user, then the
// line itself for the log.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "board/board.h"
#include "interface/command.h"
#include "interface/scanner.h"
#include "shell/output.h"

// The parse of one line: the current token, its value, and the record being
// filled (the ring slot at the write index, owned by the input thread).
struct LineParse {
    int token;
    TokenValue value;
    Command* record;
};

// The syntax error of the current line: the token that could not be accepted
// and the tokens that would have been.
struct SyntaxError {
    int failed = 0;
    int token = 0;
    int expected[20] = {};
    int expected_count = 0;
};

static SyntaxError syntax;

// The ring slot the input thread fills next, cleared.
static Command* fresh_record() {
    Command* record = &command_ring[command_write_index];
    std::memset(record, 0, sizeof *record);
    return record;
}

// Queues the filled slot and wakes the main thread.
static void publish_record() {
    queue_command();
    event_set(command_event);
}

// Copies text into a 256-byte record field, cut at 255 characters.
static void copy_field(char* field, const char* text) { std::snprintf(field, 256, "%s", text); }

// Fills the record's "Command received" text with the line. A cut line keeps
// its final newline so that the log stays one entry per line.
static void set_received_text(Command* record) {
    int n = std::snprintf(record->text, sizeof record->text, "Command received: %s\n", scanner_line_text());
    if (n >= int(sizeof record->text)) record->text[sizeof record->text - 2] = '\n';
}

// Queues an error record: "Error {Error on input}: <message>".
static void report_parse_error(const char* message) {
    Command* record = fresh_record();
    record->code = CMD_PARSE_ERROR;
    std::snprintf(record->arg, sizeof record->arg, "Error {Error on input}: %s\n", message);
    publish_record();
}

// Builds the message for an unexpected token: the expected tokens are listed
// only when fewer than five would have been acceptable.
static void report_syntax_error() {
    std::string message = "parse error, unexpected ";
    message += TOKEN_NAMES[syntax.token];
    if (syntax.expected_count > 0 && syntax.expected_count < 5) {
        message += ", expecting ";
        for (int i = 0; i < syntax.expected_count; i++) {
            if (i) message += " or ";
            message += TOKEN_NAMES[syntax.expected[i]];
        }
    }
    report_parse_error(message.c_str());
}

// Reads the next token of the line. End of input inside a comment is
// reported at once and then seen as the end of the input.
static void advance(LineParse& lp) {
    lp.token = scanner_next(lp.value);
    if (lp.token == TOK_COMMENT_EOF) {
        report_parse_error("EOF in comment");
        lp.token = TOK_END;
    }
}

// Fails the line at the current token, with the tokens that were acceptable
// (an empty list: too many to name).
static int fail(LineParse& lp, std::initializer_list<int> expected) {
    syntax.failed = 1;
    syntax.token = lp.token;
    syntax.expected_count = 0;
    for (int token : expected) syntax.expected[syntax.expected_count++] = token;
    return 0;
}

// Accepts one of the given tokens as the next token; returns its index in
// the list plus one, or 0 after recording the error.
static int expect(LineParse& lp, std::initializer_list<int> tokens) {
    advance(lp);
    int index = 1;
    for (int token : tokens) {
        if (lp.token == token) return index;
        index++;
    }
    return fail(lp, tokens);
}

// Expects a NUMBER; returns 0 after recording the error.
static int expect_number(LineParse& lp, int& number) {
    if (!expect(lp, {TOK_NUMBER})) return 0;
    number = lp.value.number;
    return 1;
}

// Clamps value into lo..hi.
static int clamp(long long value, int lo, int hi) { return int(std::min<long long>(std::max<long long>(value, lo), hi)); }

// Reads one "level" period: moves, base (minutes or minutes:seconds) and
// increment (whole seconds; a decimal increment is truncated). Packs it as
// base seconds (0..32767) in bits 0-15, moves in 16-23, increment in 24-31.
static int parse_period(LineParse& lp, int first_read, int& period) {
    int moves;
    if (first_read) moves = lp.value.number;
    else if (!expect_number(lp, moves)) return 0;
    int kind = expect(lp, {TOK_NUMBER, TOK_TIME});
    if (!kind) return 0;
    long long base = kind == 1 ? 60LL * lp.value.number : lp.value.number;
    if (!expect(lp, {TOK_NUMBER, TOK_DECIMAL})) return 0;
    int increment = lp.value.number;
    period = clamp(base, 0, 32767) | (clamp(moves, 0, 255) << 16) | int(std::uint32_t(clamp(increment, 0, 255)) << 24);
    return 1;
}

// Token -> value tables of the "accepted"/"rejected", "variant" and "result" arguments.
struct TokenCode {
    int token;
    int value;
};
static constexpr TokenCode FEATURES[] = {
    {TOK_PING, 1},     {TOK_SETBOARD, 2}, {TOK_PLAYOTHER, 3}, {TOK_SAN, 4},       {TOK_USERMOVE, 5},
    {TOK_TIMEKW, 6},   {TOK_DRAW, 7},     {TOK_SIGINT, 8},    {TOK_SIGTERM, 9},   {TOK_REUSE, 10},
    {TOK_ANALYZE, 11}, {TOK_MYNAME, 12},  {TOK_VARIANTS, 13}, {TOK_COLORS, 14},   {TOK_ICS, 15},
    {TOK_NAME, 16},    {TOK_PAUSE, 17},   {TOK_DONE, 18},     {TOK_SMP, 19},      {TOK_MEMORY, 20},
};
static constexpr TokenCode VARIANTS[] = {
    {TOK_NORMAL, 0},    {TOK_WILDCASTLE, 1}, {TOK_NOCASTLE, 2},  {TOK_FISCHERANDOM, 3},
    {TOK_BUGHOUSE, 4},  {TOK_CRAZYHOUSE, 5}, {TOK_LOSERS, 6},    {TOK_SUICIDE, 7},
    {TOK_GIVEAWAY, 8},  {TOK_TWOKINGS, 9},   {TOK_KRIEGSPIEL, 10}, {TOK_ATOMIC, 11},
    {TOK_3CHECK, 12},   {TOK_UNKNOWN, 99},
};
static constexpr TokenCode RESULTS[] = {
    {TOK_WON, 1}, {TOK_LOST, 2}, {TOK_REMIS, 3}, {TOK_UNKNOWN, 4},
};

// Expects one token of a table and stores its value.
template <std::size_t N>
static int expect_table(LineParse& lp, const TokenCode (&table)[N], std::int32_t& value) {
    advance(lp);
    for (const TokenCode& entry : table)
        if (lp.token == entry.token) {
            value = entry.value;
            return 1;
        }
    syntax.failed = 1;
    syntax.token = lp.token;
    syntax.expected_count = 0;
    if (N < 5)
        for (const TokenCode& entry : table) syntax.expected[syntax.expected_count++] = entry.token;
    return 0;
}

// The move word of a coordinate move text (e2e4, e7e8q): from, to, promotion, no flags.
static std::uint32_t coordinate_move(const char* text) {
    int from = (text[0] - 'a') + 8 * ('8' - text[1]);
    int to = (text[2] - 'a') + 8 * ('8' - text[3]);
    int promotion = 0;
    switch (text[4]) {
    case 'b': promotion = BISHOP; break;
    case 'n': promotion = KNIGHT; break;
    case 'q': promotion = QUEEN; break;
    case 'r': promotion = ROOK; break;
    }
    return make_move_word(from, to, promotion, 0);
}

// Single-keyword commands and their codes.
static constexpr TokenCode SIMPLE_COMMANDS[] = {
    {TOK_XBOARD, CMD_XBOARD},     {TOK_QUIT, CMD_QUIT},         {TOK_RANDOM, CMD_RANDOM},
    {TOK_FORCE, CMD_FORCE},       {TOK_OFF, CMD_FORCE},         {TOK_GO, CMD_GO},
    {TOK_ON, CMD_GO},             {TOK_WHITE, CMD_WHITE},       {TOK_BLACK, CMD_BLACK},
    {TOK_MOVENOW, CMD_MOVENOW},   {TOK_DRAW, CMD_DRAW},         {TOK_EDIT, CMD_EDIT},
    {TOK_EDITCHANGE, CMD_EDITCHANGE}, {TOK_EDITCLEAR, CMD_EDITCLEAR}, {TOK_EXIT, CMD_EXIT},
    {TOK_NEW, CMD_NEW},           {TOK_DOT, CMD_DOT},           {TOK_HINT, CMD_HINT},
    {TOK_BK, CMD_BK},             {TOK_UNDO, CMD_UNDO},         {TOK_REMOVE, CMD_REMOVE},
    {TOK_HARD, CMD_HARD},         {TOK_EASY, CMD_EASY},         {TOK_POST, CMD_POST},
    {TOK_NOPOST, CMD_NOPOST},     {TOK_ANALYZE, CMD_ANALYZE},   {TOK_COMPUTER, CMD_COMPUTER},
    {TOK_PLAYOTHER, CMD_PLAYOTHER}, {TOK_PAUSE, CMD_PAUSE},     {TOK_RESUME, CMD_RESUME},
    {TOK_FRITZ, CMD_FRITZ},       {TOK_RESET, CMD_RESET},       {TOK_UCI, CMD_UCI},
    {TOK_DISPLAY, CMD_DISPLAY},   {TOK_HELP, CMD_HELP},         {TOK_TESTPOS, CMD_TESTPOS},
};

// Commands of a keyword and one NUMBER, stored in num.
static constexpr TokenCode NUMBER_COMMANDS[] = {
    {TOK_PROTOVER, CMD_PROTOVER}, {TOK_ST, CMD_ST},       {TOK_SD, CMD_SD},
    {TOK_DEPTH, CMD_SD},          {TOK_TIMEKW, CMD_TIME}, {TOK_OTIME, CMD_OTIME},
    {TOK_PING, CMD_PING},         {TOK_BENCH, CMD_BENCH}, {TOK_LEARN, CMD_LEARN},
    {TOK_HASH, CMD_HASH},         {TOK_SHASH, CMD_SHASH}, {TOK_CORES, CMD_CORES},
    {TOK_MEMORY, CMD_MEMORY},
};

// Matches the command that starts with the current token and fills the
// record; on success the next token (not yet read) must be ENDL.
static int parse_raw_command(LineParse& lp) {
    Command* r = lp.record;
    for (const TokenCode& entry : SIMPLE_COMMANDS)
        if (lp.token == entry.token) {
            r->code = std::int16_t(entry.value);
            return 1;
        }
    for (const TokenCode& entry : NUMBER_COMMANDS)
        if (lp.token == entry.token) {
            r->code = std::int16_t(entry.value);
            if (!expect_number(lp, r->num)) return 0;
            // The version-2 handshake answers at once, before the record is queued.
            if (r->code == CMD_PROTOVER) print_message(OUT_ALWAYS, 1, 0, "feature done=0\n");
            return 1;
        }

    switch (lp.token) {
    case TOK_ACCEPTED:
    case TOK_REJECTED:
        r->code = lp.token == TOK_ACCEPTED ? CMD_ACCEPTED : CMD_REJECTED;
        return expect_table(lp, FEATURES, r->num);
    case TOK_ELO: {
        // "elo <rating>", "elo 0" or "elo off" (full strength).
        r->code = CMD_ELO;
        const int kind = expect(lp, {TOK_NUMBER, TOK_OFF});
        if (!kind) return 0;
        r->num = kind == 1 ? lp.value.number : 0;
        return 1;
    }
    case TOK_VARIANT:
        r->code = CMD_VARIANT;
        return expect_table(lp, VARIANTS, r->num);
    case TOK_RESULT:
        r->code = CMD_RESULT;
        return expect_table(lp, RESULTS, r->num);
    case TOK_LEVEL: {
        // One, two or three periods; with fewer, the last one fills the rest.
        r->code = CMD_LEVEL;
        int periods[3];
        if (!parse_period(lp, 0, periods[0])) return 0;
        int count = 1;
        while (count < 3) {
            int next = expect(lp, {TOK_ENDL, TOK_NUMBER});
            if (!next) return 0;
            if (next == 1) break;
            if (!parse_period(lp, 1, periods[count])) return 0;
            count++;
        }
        r->num = periods[0];
        r->num2 = periods[count > 1 ? 1 : 0];
        r->num3 = periods[count - 1];
        return count < 3 ? 2 : 1;  // 2: the closing ENDL has been read already
    }
    case TOK_USERMOVE:
        r->code = CMD_MOVE;
        if (!expect(lp, {TOK_CMDMOVE})) return 0;
        [[fallthrough]];
    case TOK_CMDMOVE:
        r->code = CMD_MOVE;
        copy_field(r->arg, lp.value.text);
        r->move = coordinate_move(lp.value.text);
        r->num = 0;
        return 1;
    case TOK_KCASTLE:
    case TOK_QCASTLE: {
        int corner = lp.token == TOK_KCASTLE ? H1 : A1;
        r->code = CMD_MOVE;
        copy_field(r->arg, lp.value.text);
        r->move = make_move_word(corner, corner, 0, F_CASTLE);
        r->num = 0;
        return 1;
    }
    case TOK_SETBOARD:
        r->code = CMD_SETBOARD;
        if (!expect(lp, {TOK_FEN})) return 0;
        copy_field(r->arg, lp.value.text);
        return 1;
    case TOK_EDITPIECE:
        r->code = CMD_EDITPIECE;
        r->num = int(std::strchr("PNBRQK", lp.value.text[0]) - "PNBRQK") + 1;
        r->num2 = lp.value.number;
        return 1;
    case TOK_CLEARPIECE:
        r->code = CMD_CLEARPIECE;
        r->num = lp.value.number;
        return 1;
    case TOK_NAME:
    case TOK_ICS:
    case TOK_SAVE:
        r->code = lp.token == TOK_NAME ? CMD_NAME : lp.token == TOK_ICS ? CMD_ICS : CMD_SAVE;
        if (!expect(lp, {TOK_STRING})) return 0;
        copy_field(r->arg, lp.value.text);
        return 1;
    case TOK_RATING:
        r->code = CMD_RATING;
        return expect_number(lp, r->num) && expect_number(lp, r->num2);
    case TOK_PONDER:
        // The move is looked up among the legal moves by the main thread
        // (command_pump): the input thread never touches the position.
        r->code = CMD_PONDER;
        if (!expect(lp, {TOK_CMDMOVE})) return 0;
        copy_field(r->arg, lp.value.text);
        r->move = coordinate_move(lp.value.text);
        r->num = -1;
        return 1;
    case TOK_CASTLE:
        r->code = CMD_CASTLE;
        if (!expect(lp, {TOK_CASTLERIGHT})) return 0;
        r->num = lp.value.number;
        return 1;
    case TOK_EP:
        r->code = CMD_EP;
        if (!expect(lp, {TOK_SQUARE})) return 0;
        r->num = lp.value.number;
        return 1;
    case TOK_TEST:
        r->code = CMD_TEST;
        if (!expect_number(lp, r->num) || !expect(lp, {TOK_STRING})) return 0;
        copy_field(r->arg, lp.value.text);
        return 1;
    }
    // No command starts with this token (too many would have to be named).
    return fail(lp, {});
}

// Runs the scanner and grammar over a stream, queuing one record per line
// (two for a line that does not parse). Returns 1 when the parse ended
// successfully ("quit"/"bye" queued, or end of input at a line boundary),
// 0 when the input ended inside a line.
int parse_commands(std::FILE* in) {
    scanner_start(in);
    LineParse lp{};
    // A UCI client opens with "uci"; later in a console session the word
    // stays an ordinary (refused) command.
    bool first_line = true;
    for (;;) {
        lp.record = fresh_record();
        syntax.failed = 0;
        advance(lp);
        if (lp.token == TOK_END) return 1;

        // 1. A blank line.
        if (lp.token == TOK_ENDL) {
            lp.record->code = CMD_EMPTY;
            publish_record();
            scanner_clear_line_text();
            continue;
        }

        // 2. A command and its newline.
        int matched = parse_raw_command(lp);
        if (matched == 1 && expect(lp, {TOK_ENDL})) matched = 2;
        if (matched == 2) {
            set_received_text(lp.record);
            int quit = lp.record->code == CMD_QUIT;
            int uci = first_line && lp.record->code == CMD_UCI;
            // Marks the "uci" that opened the UCI dialect for the main thread.
            if (uci) lp.record->num = 1;
            publish_record();
            if (quit) return 1;
            scanner_clear_line_text();
            if (uci) return 2;
            first_line = false;
            continue;
        }

        // 3. A line that does not parse: the message, then the rest of the
        // line is skipped and the line itself is queued for the log.
        first_line = false;
        report_syntax_error();
        while (lp.token != TOK_ENDL) {
            if (lp.token == TOK_END) return 0;
            advance(lp);
        }
        Command* record = fresh_record();
        record->code = CMD_PARSE_ERROR;
        set_received_text(record);
        publish_record();
        scanner_clear_line_text();
    }
}
