// The input thread's reader for the UCI dialect: one record per line, named
// by the line's first word; the rest of the line travels as text and is read
// by the main thread, which owns the position.
#include <cstdio>
#include <cstring>
#include <string>

#include "interface/command.h"

namespace {

struct UciWord {
    const char* word;
    std::int16_t code;
};

constexpr UciWord uci_words[] = {
    {"isready", CMD_UCI_ISREADY}, {"setoption", CMD_UCI_SETOPTION}, {"ucinewgame", CMD_UCI_NEWGAME},
    {"position", CMD_UCI_POSITION}, {"go", CMD_UCI_GO},            {"stop", CMD_UCI_STOP},
    {"ponderhit", CMD_UCI_PONDERHIT}, {"quit", CMD_QUIT},          {"uci", CMD_UCI},
    {"debug", CMD_UCI_DEBUG},       {"register", CMD_UCI_REGISTER},
};

// Longest line kept; the rest of a longer line is dropped (a "position" line
// of a full-length game stays far below it).
constexpr std::size_t UCI_LINE_MAX = 65536;

// Reads one line without its newline and carriage return. Returns false at
// the end of the input when nothing was read.
bool read_line(std::FILE* in, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(in)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (c != '\r' && line.size() < UCI_LINE_MAX) line += char(c);
    }
    return any;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Splits the line into its first word and the rest, both without outer blanks.
void split_first_word(const std::string& line, std::string& word, std::string& rest) {
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i])) i++;
    std::size_t start = i;
    while (i < line.size() && !is_blank(line[i])) i++;
    word = line.substr(start, i - start);
    while (i < line.size() && is_blank(line[i])) i++;
    std::size_t end = line.size();
    while (end > i && is_blank(line[end - 1])) end--;
    rest = line.substr(i, end - i);
}

std::int16_t code_of(const std::string& word) {
    if (word.empty()) return CMD_EMPTY;
    for (const UciWord& entry : uci_words)
        if (word == entry.word) return entry.code;
    return CMD_UCI_UNKNOWN;
}

}  // namespace

// Input thread in the UCI dialect: one record per line until "quit" or the
// end of the input.
void read_uci_input(std::FILE* in) {
    std::string line, word, rest;
    while (read_line(in, line)) {
        split_first_word(line, word, rest);
        const int slot = command_write_index;
        Command* record = &command_ring[slot];
        std::memset(record, 0, sizeof *record);
        record->code = code_of(word);
        if (record->code != CMD_EMPTY) {
            int n = std::snprintf(record->text, sizeof record->text, "Command received: %s\n", line.c_str());
            if (n >= int(sizeof record->text)) record->text[sizeof record->text - 2] = '\n';
            std::snprintf(record->arg, sizeof record->arg, "%s", rest.c_str());
        }
        uci_line_text[slot] = rest;
        const bool quit = record->code == CMD_QUIT;
        queue_command();
        event_set(command_event);
        if (quit) return;
    }
}
