// Token codes, their names (used in parse-error messages) and the keyword
// table of the command scanner.
#pragma once

// Gives the command scanner its vocabulary: the codes it returns, a printable name for each code
// below TOK_COUNT, and the fixed words it recognises. At every position scanner_next tries the
// whole keyword table first, then its hand-written patterns, and a pattern replaces a keyword only
// when it is strictly longer. The codes index the name table, so a new code needs its name at the
// same position there; a fixed word also needs a row in the keyword table, whose order is
// independent of the codes.
enum Token {
    TOK_END = 0,  // end of input
    // Returned only for a real newline: a last line without one is followed directly by TOK_END.
    TOK_ENDL,
    TOK_STRING,
    TOK_NUMBER,
    // The number is in seconds: "5:30" gives 5 * 60 + 30 = 330, capped at INT_MAX.
    TOK_TIME,
    // The number holds just the whole part, so "2.5" gives 2; the fraction survives only in the
    // text.
    TOK_DECIMAL,
    // Squares count from a8 = 0 to h1 = 63, row by row: "e4" gives 4 + 8 * 4 = 36.
    TOK_SQUARE,
    TOK_FEN,
    // Wins over TOK_SQUARE by length: "e2e4" is one move, not two squares. The number stays 0, so
    // the move has to be read from the text.
    TOK_CMDMOVE,
    // The number is the square alone; the piece letter is the first character of the text.
    TOK_EDITPIECE,
    TOK_CLEARPIECE,
    // The number is a signed bit: 1 or 2 for white, 4 or 8 for black, the larger with three zeros.
    // "+w00" gives 1, "-b000" gives -8.
    TOK_CASTLERIGHT,
    // Castling is matched as keywords with capital letters O; "O-O-O" beats its prefix "O-O" by
    // length.
    TOK_KCASTLE,
    TOK_QCASTLE,
    // Keywords
    TOK_3CHECK, TOK_ACCEPTED, TOK_ANALYZE, TOK_ATOMIC, TOK_BENCH, TOK_BK, TOK_BLACK,
    TOK_BUGHOUSE, TOK_QUIT, TOK_CASTLE, TOK_COLORS, TOK_COMPUTER, TOK_CRAZYHOUSE, TOK_DEPTH,
    TOK_DONE, TOK_DRAW, TOK_EASY, TOK_EDIT, TOK_EP, TOK_EXIT, TOK_FISCHERANDOM, TOK_FORCE,
    TOK_FRITZ, TOK_GIVEAWAY, TOK_GO, TOK_HARD, TOK_HASH, TOK_HELP, TOK_HINT, TOK_ICS,
    TOK_KRIEGSPIEL, TOK_LEARN, TOK_LEVEL, TOK_LOSERS, TOK_MYNAME, TOK_NAME, TOK_NEW,
    TOK_NOCASTLE, TOK_NOPOST, TOK_NORMAL, TOK_OFF, TOK_ON, TOK_OTIME, TOK_PAUSE, TOK_PING,
    TOK_PLAYOTHER, TOK_PONDER, TOK_POST, TOK_PROTOVER, TOK_RANDOM, TOK_RATING, TOK_REJECTED,
    TOK_REMOVE, TOK_RESET, TOK_RESULT, TOK_RESUME, TOK_REUSE, TOK_SAN, TOK_SAVE, TOK_SD,
    TOK_SETBOARD, TOK_SHASH, TOK_SIGINT, TOK_SIGTERM, TOK_ST, TOK_SUICIDE, TOK_TEST,
    TOK_TESTPOS, TOK_TIMEKW, TOK_TWOKINGS, TOK_UCI, TOK_UNDO, TOK_UNKNOWN, TOK_USERMOVE,
    TOK_VARIANT, TOK_VARIANTS, TOK_WHITE, TOK_WILDCASTLE, TOK_XBOARD, TOK_MOVENOW,
    TOK_EDITCHANGE, TOK_DISPLAY, TOK_EDITCLEAR, TOK_DOT, TOK_WON, TOK_LOST, TOK_REMIS,
    TOK_ELO,
    TOK_CORES, TOK_MEMORY, TOK_SMP,
    // Sizes TOKEN_NAMES, so new codes go above it; a forgotten name still compiles and leaves a
    // null pointer at the end.
    TOK_COUNT,
    // Lies far outside TOKEN_NAMES and must not be used as an index into it.
    TOK_COMMENT_EOF = 1000  // scanner only: end of input inside a comment
};

// Name of each token in error messages, indexed by Token.
constexpr const char* TOKEN_NAMES[TOK_COUNT] = {
    "$", "ENDL", "STRING", "NUMBER", "TIME", "DECIMAL", "SQUARE", "FEN", "CMDMOVE",
    "CMDEDITPIECE", "CMDCLEARPIECE", "CASTLERIGHT", "KCASTLE", "QCASTLE",
    "CMD3CHECK", "CMDACCEPTED", "CMDANALYZE", "CMDATOMIC", "CMDBENCH", "CMDBK", "CMDBLACK",
    "CMDBUGHOUSE", "CMDQUIT", "CMDCASTLE", "CMDCOLORS", "CMDCOMPUTER", "CMDCRAZYHOUSE",
    "CMDDEPTH", "CMDDONE", "CMDDRAW", "CMDEASY", "CMDEDIT", "CMDEP", "CMDEXIT",
    "CMDFISCHERANDOM", "CMDFORCE", "CMDFRITZ", "CMDGIVEAWAY", "CMDGO", "CMDHARD", "CMDHASH",
    "CMDHELP", "CMDHINT", "CMDICS", "CMDKRIEGSPIEL", "CMDLEARN", "CMDLEVEL", "CMDLOSERS",
    "CMDMYNAME", "CMDNAME", "CMDNEW", "CMDNOCASTLE", "CMDNOPOST", "CMDNORMAL", "CMDOFF",
    "CMDON", "CMDOTIME", "CMDPAUSE", "CMDPING", "CMDPLAYOTHER", "CMDPONDER", "CMDPOST",
    "CMDPROTOVER", "CMDRANDOM", "CMDRATING", "CMDREJECTED", "CMDREMOVE", "CMDRESET",
    "CMDRESULT", "CMDRESUME", "CMDREUSE", "CMDSAN", "CMDSAVE", "CMDSD", "CMDSETBOARD",
    "CMDSHASH", "CMDSIGINT", "CMDSIGTERM", "CMDST", "CMDSUICIDE", "CMDTEST", "CMDTESTPOS",
    "CMDTIME", "CMDTWOKINGS", "CMDUCI", "CMDUNDO", "CMDUNKNOWN", "CMDUSERMOVE", "CMDVARIANT",
    "CMDVARIANTS", "CMDWHITE", "CMDWILDCASTLE", "CMDXBOARD", "CMDMOVENOW", "CMDEDITCHANGE",
    "CMDDISPLAY", "CMDEDITCLEAR", "CMDDOT", "CMDWON", "CMDLOST", "CMDREMIS", "CMDELO",
    "CMDCORES", "CMDMEMORY", "CMDSMP",
};

// Matching is case-sensitive and ignores word boundaries: "goto" yields TOK_GO, then the STRING
// "to".
struct Keyword {
    const char* word;
    int token;
};

// Every keyword with its token; "bye" and "quit" share one, as do "*" and "unknown",
// and "otim" (what xboard sends) and "otime".
constexpr Keyword KEYWORDS[] = {
    {"3check", TOK_3CHECK}, {"accepted", TOK_ACCEPTED}, {"analyze", TOK_ANALYZE},
    {"atomic", TOK_ATOMIC}, {"bench", TOK_BENCH}, {"bk", TOK_BK}, {"black", TOK_BLACK},
    {"bughouse", TOK_BUGHOUSE}, {"bye", TOK_QUIT}, {"castle", TOK_CASTLE},
    {"colors", TOK_COLORS}, {"cores", TOK_CORES}, {"computer", TOK_COMPUTER}, {"crazyhouse", TOK_CRAZYHOUSE},
    {"depth", TOK_DEPTH}, {"done", TOK_DONE}, {"draw", TOK_DRAW}, {"easy", TOK_EASY},
    {"edit", TOK_EDIT}, {"elo", TOK_ELO}, {"ep", TOK_EP}, {"exit", TOK_EXIT}, {"fischerandom", TOK_FISCHERANDOM},
    {"force", TOK_FORCE}, {"fritz", TOK_FRITZ}, {"giveaway", TOK_GIVEAWAY}, {"go", TOK_GO},
    {"hard", TOK_HARD}, {"hash", TOK_HASH}, {"help", TOK_HELP}, {"hint", TOK_HINT},
    {"ics", TOK_ICS}, {"kriegspiel", TOK_KRIEGSPIEL}, {"learn", TOK_LEARN},
    {"level", TOK_LEVEL}, {"losers", TOK_LOSERS}, {"memory", TOK_MEMORY}, {"myname", TOK_MYNAME}, {"name", TOK_NAME},
    {"new", TOK_NEW}, {"nocastle", TOK_NOCASTLE}, {"nopost", TOK_NOPOST},
    {"normal", TOK_NORMAL}, {"off", TOK_OFF}, {"on", TOK_ON}, {"otime", TOK_OTIME}, {"otim", TOK_OTIME},
    {"pause", TOK_PAUSE}, {"ping", TOK_PING}, {"playother", TOK_PLAYOTHER},
    {"ponder", TOK_PONDER}, {"post", TOK_POST}, {"protover", TOK_PROTOVER},
    {"quit", TOK_QUIT}, {"random", TOK_RANDOM}, {"rating", TOK_RATING},
    {"rejected", TOK_REJECTED}, {"remove", TOK_REMOVE}, {"reset", TOK_RESET},
    {"result", TOK_RESULT}, {"resume", TOK_RESUME}, {"reuse", TOK_REUSE}, {"san", TOK_SAN},
    {"save", TOK_SAVE}, {"sd", TOK_SD}, {"setboard", TOK_SETBOARD}, {"shash", TOK_SHASH},
    {"sigint", TOK_SIGINT}, {"smp", TOK_SMP}, {"sigterm", TOK_SIGTERM}, {"st", TOK_ST}, {"suicide", TOK_SUICIDE},
    {"test", TOK_TEST}, {"testpos", TOK_TESTPOS}, {"time", TOK_TIMEKW},
    {"twokings", TOK_TWOKINGS}, {"uci", TOK_UCI}, {"undo", TOK_UNDO},
    {"unknown", TOK_UNKNOWN}, {"usermove", TOK_USERMOVE}, {"variant", TOK_VARIANT},
    {"variants", TOK_VARIANTS}, {"white", TOK_WHITE}, {"wildcastle", TOK_WILDCASTLE},
    {"xboard", TOK_XBOARD}, {"?", TOK_MOVENOW}, {"c", TOK_EDITCHANGE}, {"d", TOK_DISPLAY},
    {"#", TOK_EDITCLEAR}, {".", TOK_DOT}, {"1-0", TOK_WON}, {"0-1", TOK_LOST},
    {"1/2-1/2", TOK_REMIS}, {"*", TOK_UNKNOWN}, {"O-O", TOK_KCASTLE}, {"O-O-O", TOK_QCASTLE},
};
