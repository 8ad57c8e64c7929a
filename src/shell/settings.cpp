// The setup-file reader: <base>.ini, one key and value per line.
#include "shell/settings.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "shell/piece_values.h"
#include "shell/game_clock.h"
#include "shell/engine.h"

// Longest setup line that is read; the rest of a longer line is skipped.
constexpr int SETUP_LINE_MAX = 511;
// Largest piece-value percentage: keeps every scaled value and material sum
// far from integer overflow.
constexpr int PIECE_PERCENT_MAX = 10000;

// Reads "<key> %d" from the line into value; returns 0 and leaves the value
// unchanged when no number follows the key.
// A number beyond the int range saturates.
static int read_int(const char* line, const char* key, int& value) {
    const char* start = line + std::strlen(key);
    char* end;
    long long number = std::strtoll(start, &end, 10);
    if (end == start) return 0;
    value = number < INT_MIN ? INT_MIN : number > INT_MAX ? INT_MAX : int(number);
    return 1;
}

// Reads "<key> %s" (one word, cut at 255 characters) into text.
static void read_word(const char* line, const char* key, char* text) {
    std::string format = std::string(key) + " %255s";
    char word[256];
    if (std::sscanf(line, format.c_str(), word) == 1) std::memcpy(text, word, sizeof word);
}

// The rest of the line after a key into text of size bytes, leading blanks
// skipped; trailing blanks (a carriage return became one) are not part of it.
static void read_rest(const char* p, char* text, std::size_t size) {
    while (*p == ' ' || *p == '\t') p++;
    std::size_t n = std::strlen(p);
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t')) n--;
    if (n > size - 1) n = size - 1;
    std::memcpy(text, p, n);
    text[n] = '\0';
}

// Clamps value into lo..hi.
static int clamp(long long value, long long lo, long long hi) {
    return int(value < lo ? lo : value > hi ? hi : value);
}

// Reads a depth in plies and stores it in 1/256 plies, saturating at the int range.
static void read_plies(const char* line, const char* key, int& value) {
    int plies;
    if (read_int(line, key, plies)) value = clamp(256LL * plies, INT_MIN, INT_MAX);
}

// A value scaled by a percentage, computed wide. Repeated lines compound,
// but never beyond what the largest percentage makes of the default value,
// so that no sum of piece values can overflow.
static int scale_value(int value, int percent, int piece) {
    const long long scaled = static_cast<long long>(value) * percent / 100;
    const long long cap = static_cast<long long>(PIECE_VALUE_DEFAULT[piece]) * PIECE_PERCENT_MAX / 100;
    return int(scaled < cap ? scaled : cap);
}

// Scales one piece by a percentage in both piece-value copies and the
// exchange table.
static void scale_piece(const char* line, const char* key, int piece) {
    int percent;
    if (!read_int(line, key, percent)) return;
    percent = clamp(percent, 0, PIECE_PERCENT_MAX);
    piece_value[piece] = scale_value(piece_value[piece], percent, piece);
    root_piece_value[piece] = scale_value(root_piece_value[piece], percent, piece);
    see_value[piece] = scale_value(see_value[piece], percent, piece);
}

// Restores every default that the setup file may change.
static void set_defaults() {
    engine_settings = EngineSettings{};
    for (int piece = 0; piece < 7; piece++) {
        piece_value[piece] = PIECE_VALUE_DEFAULT[piece];
        root_piece_value[piece] = PIECE_VALUE_DEFAULT[piece];
    }
    const int see_default[7] = {0, 100, 315, 320, 517, 987, 9999};
    std::memcpy(see_value, see_default, sizeof see_value);

    // Time-control start values: every period 32767 seconds for 1 move.
    for (TimeControl& period : time_control) period = {32767, 1, 0};
    tc_period = 0;
    tc_start_hply = 0;
    max_depth = 6;
}

// Applies one setup line to the settings. Keys are prefix-matched; no key is
// the beginning of another ("log" and "patzer" are matched with their blank).
static void apply_line(const char* line, int& learn_files_used) {
    EngineSettings& s = engine_settings;
    auto starts = [line](const char* key) { return std::strncmp(line, key, std::strlen(key)) == 0; };
    auto contains = [line](const char* word) { return std::strstr(line, word) != nullptr; };
    auto starts_nocase = [line](const char* key) { return strncasecmp(line, key, std::strlen(key)) == 0; };

    if (starts("hash")) {
        read_int(line, "hash", s.hash);
    } else if (starts("threads")) {
        if (read_int(line, "threads", s.threads)) s.threads = clamp(s.threads, 1, MAX_SEARCH_THREADS);
    } else if (starts("shash")) {
        read_int(line, "shash", s.shash);
    } else if (starts("tbpath")) {
        read_rest(line + std::strlen("tbpath"), s.tb_path, sizeof s.tb_path);
    } else if (starts_nocase("SyzygyPath")) {
        read_rest(line + std::strlen("SyzygyPath"), s.syzygy_path, sizeof s.syzygy_path);
    } else if (starts_nocase("SyzygyProbeDepth")) {
        read_int(line, "SyzygyProbeDepth", s.syzygy_probe_depth);
        s.syzygy_probe_depth = clamp(s.syzygy_probe_depth, 1, 100);
    } else if (starts_nocase("Syzygy50MoveRule")) {
        // "true", "on" or 1 keeps the rule; "false", "off" or 0 drops it.
        const char* v = line + std::strlen("Syzygy50MoveRule");
        while (*v == ' ' || *v == '\t') v++;
        if (std::strncmp(v, "false", 5) == 0 || std::strncmp(v, "off", 3) == 0 || *v == '0')
            s.syzygy_50_move_rule = 0;
        else if (std::strncmp(v, "true", 4) == 0 || std::strncmp(v, "on", 2) == 0 || *v == '1')
            s.syzygy_50_move_rule = 1;
    } else if (starts("cache")) {
        int kbytes;
        if (read_int(line, "cache", kbytes)) s.tb_cache = clamp(1024LL * kbytes, INT_MIN, INT_MAX);
    } else if (starts("bookfile")) {
        read_word(line, "bookfile", s.book_base);
    } else if (starts("learning")) {
        read_int(line, "learning", s.learning);
    } else if (starts("learnfile")) {
        read_word(line, "learnfile", program_name);
    } else if (starts("addlrnfile")) {
        if (learn_files_used < 10) {
            char word[256] = "";
            read_word(line, "addlrnfile", word);
            if (word[0]) std::memcpy(s.add_learn_files[learn_files_used++], word, sizeof word);
        }
    } else if (starts("acceptoldlrn")) {
        s.learn_version_check = contains("on") ? 0 : 1;
    } else if (starts("log ")) {
        s.log_enabled = contains("on") ? 1 : 0;
    } else if (starts("logmode")) {
        s.log_append = contains("append") ? 1 : 0;
    } else if (starts("resign")) {
        read_int(line, "resign", s.resign_threshold);
    } else if (starts("knightvalue")) {
        scale_piece(line, "knightvalue", KNIGHT);
    } else if (starts("bishopvalue")) {
        scale_piece(line, "bishopvalue", BISHOP);
    } else if (starts("rookvalue")) {
        scale_piece(line, "rookvalue", ROOK);
    } else if (starts("queenvalue")) {
        scale_piece(line, "queenvalue", QUEEN);
    } else if (starts("kingsafety")) {
        read_int(line, "kingsafety", s.kingsafety);
        if (s.kingsafety < 0) s.kingsafety = 0;
    } else if (starts("pawnshield")) {
        read_int(line, "pawnshield", s.pawnshield);
        if (s.pawnshield < 0) s.pawnshield = 0;
    } else if (starts("sacrifices")) {
        read_int(line, "sacrifices", s.sacrifices);
        s.sacrifices = clamp(s.sacrifices, 0, 8);
    } else if (starts("extensions")) {
        read_int(line, "extensions", s.extensions);
        if (s.extensions < 0) s.extensions = 0;
    } else if (starts("extensionlimit")) {
        read_int(line, "extensionlimit", s.extensionlimit);
        if (s.extensionlimit < 0) s.extensionlimit = 0;
    } else if (starts("iidmindepth")) {
        read_plies(line, "iidmindepth", s.iidmindepth);
    } else if (starts("scoutthreshold")) {
        read_int(line, "scoutthreshold", s.scoutthreshold);
    } else if (starts("easymove")) {
        read_int(line, "easymove", s.easymove);
        if (s.easymove < 0) s.easymove = 0;
    } else if (starts("patzer ")) {
        s.patzer = contains("on") ? 1 : 0;
    } else if (starts("useotime")) {
        read_int(line, "useotime", s.useotime);
        s.useotime = clamp(s.useotime, 0, 200);
    } else if (starts("variant")) {
        if (contains("frc")) s.setup_variant = 3;
    } else if (starts("etcmindepth")) {
        read_plies(line, "etcmindepth", s.etcmindepth);
    } else if (starts("blitzbase")) {
        read_int(line, "blitzbase", s.blitzbase);
        if (s.blitzbase < 1) s.blitzbase = 1;
    } else if (starts("blitzmin")) {
        read_int(line, "blitzmin", s.blitzmin);
        if (s.blitzmin < 1) s.blitzmin = 1;
    } else if (starts("bookhole")) {
        read_int(line, "bookhole", s.bookhole);
    } else if (starts("nnue")) {
        // "nnue on" or "nnue off": the modern profile's evaluation.
        if (contains("off")) s.use_nnue = 0;
        else if (contains("on")) s.use_nnue = 1;
    } else if (starts("evalfile")) {
        read_word(line, "evalfile", s.evalfile);
    } else if (starts("elo")) {
        // A rating to play at; "off" or 0 is full strength.
        if (contains("off") || !read_int(line, "elo", s.elo) || s.elo < 0) s.elo = 0;
    } else if (starts("search")) {
        // "search modern" or "search classic"; any other value changes nothing.
        if (contains("modern")) s.search_profile = 1;
        else if (contains("classic")) s.search_profile = 0;
    }
}

// Reads one line of at most 511 characters without its newline; the rest of a
// longer line is skipped, so that it is not read as a line of its own.
// Returns 0 at the end of the file.
static int read_line(std::FILE* file, char* line) {
    int c, length = 0;
    while ((c = std::fgetc(file)) != EOF && c != '\n')
        if (length < SETUP_LINE_MAX) line[length++] = char(c);
    line[length] = '\0';
    return c != EOF || length > 0;
}

// Reads <base>.ini into engine_settings; prints at most one message, straight
// to standard output, because the print queue does not run yet.
void read_setup(const char* base) {
    set_defaults();

    std::string name = std::string(base ? base : "morvik") + ".ini";
    const std::string path = setup_file_path(name);
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        std::printf("No setup file %s found, using defaults\n", name.c_str());
        resolve_data_paths();
        std::fflush(stdout);
        return;
    }
    // Only a setup file from the data folder is named: it is not the one a
    // user would expect beside his games.
    if (path != name) std::printf("Setup file %s\n", path.c_str());

    char line[SETUP_LINE_MAX + 1];
    int learn_files_used = 0;
    while (read_line(file, line)) {
        char* cr = std::strchr(line, '\r');
        if (cr) *cr = ' ';

        if (line[0] == '#') continue;
        if (std::strncmp(line, "end", 3) == 0) break;
        apply_line(line, learn_files_used);
    }
    std::fclose(file);

    resolve_data_paths();
    std::fflush(stdout);

    // The two minor pieces never have the same value.
    if (piece_value[BISHOP] == piece_value[KNIGHT]) {
        piece_value[BISHOP]++;
        root_piece_value[BISHOP]++;
        see_value[BISHOP]++;
    }
}
