// Options of the UCI dialect: the table behind the "option" lines of the
// "uci" answer and the "setoption" command. Most options are the setup-file
// settings that the engine reads while it runs.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "interface/protocol.h"
#include "interface/uci.h"
#include "knowledge/syzygy.h"
#include "search/multipv.h"
#include "eval/nnue.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/threads.h"
#include "search/tt.h"
#include "shell/output.h"
#include "shell/settings.h"

namespace {

enum OptionType { SPIN, CHECK, BUTTON, COMBO, STRING };

struct UciOption {
    const char* name;
    OptionType type;
    int min, max;
    int (*current)();         // value shown as the default
    void (*set)(int value);   // value already clamped to min..max (CHECK: 0/1; COMBO: index)
    const char* const* choices = nullptr;  // COMBO: the max + 1 names of its values
    const char* (*text)() = nullptr;       // STRING: the value shown as the default
    void (*set_text)(const char* value) = nullptr;
};

// SyzygyPath: the folders, or "<empty>" for none as clients expect.
const char* syzygy_path_text() {
    return engine_settings.syzygy_path[0] ? engine_settings.syzygy_path : "<empty>";
}
void set_syzygy_path(const char* value) {
    std::snprintf(engine_settings.syzygy_path, sizeof engine_settings.syzygy_path, "%s",
                  std::string(value) == "<empty>" ? "" : value);
    syzygy_init(engine_settings.syzygy_path, "info string ");
}

// Reads another network for the modern profile; a refused file leaves the
// one in force.
void load_eval_file(const char* value) {
    const std::string path = value;
    const char* why = "";
    if (path.empty() || path == "<built-in>") {
        long size = 0;
        const unsigned char* data = nnue_builtin_data(size);
        engine_settings.evalfile[0] = '\0';
        if (size > 0 && nnue_load_bytes(data, size, &why) == 0)
            print_message(OUT_ALWAYS, 1, 0, "info string built-in network in force\n");
        else
            print_message(OUT_ALWAYS, 1, 0, "info string this build has no built-in network\n");
    } else if (nnue_load_file(path.c_str(), &why) == 0) {
        std::snprintf(engine_settings.evalfile, sizeof engine_settings.evalfile, "%s", path.c_str());
        print_message(OUT_ALWAYS, 1, 0, "info string network %s loaded\n", path.c_str());
    } else {
        print_message(OUT_ALWAYS, 1, 0, "info string network file %s refused: %s; %s\n", path.c_str(), why,
                      nnue_network.present ? "the network in force stays" : "no network in force");
    }
    nnue_select(search_profile == PROFILE_MODERN);
}

// The search profiles by index, as the setup file's "search" key names them.
const char* const profile_choices[] = {"classic", "modern"};

// A pondering engine only knows it may ponder; the interface orders it.
int ponder_option = 0;

constexpr int HASH_MAX_MB = 2048;

const UciOption options[] = {
    {"Hash", SPIN, 1, HASH_MAX_MB, [] { return std::max(1, engine_settings.hash / 1024); },
     [](int mb) {
         engine_settings.hash = mb * 1024;
         hash_set_size(engine_settings.hash);
     }},
    {"Threads", SPIN, 1, MAX_SEARCH_THREADS, [] { return search_threads(); },
     [](int n) {
         engine_settings.threads = n;
         set_search_threads(n);
     }},
    {"Ponder", CHECK, 0, 1, [] { return ponder_option; }, [](int on) { ponder_option = on; }},
    {"OwnBook", CHECK, 0, 1, [] { return uci_own_book; }, [](int on) { uci_own_book = on; }},
    {"UCI_Chess960", CHECK, 0, 1, [] { return uci_chess960; }, [](int on) { uci_chess960 = on; }},
    {"Clear Hash", BUTTON, 0, 0, [] { return 0; }, [](int) { hash_clear(); }},
    // The best N root moves, each with its own line.
    {"MultiPV", SPIN, 1, MULTIPV_MAX, [] { return multipv_lines; }, [](int n) { multipv_lines = n; }},
    // A rating to play at, weaker by a smaller search and a pick among the best moves.
    {"UCI_LimitStrength", CHECK, 0, 1, [] { return int(strength_elo > 0); },
     [](int on) { set_strength(on ? strength_uci_elo : 0); }},
    {"UCI_Elo", SPIN, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX, [] { return strength_elo > 0 ? strength_elo : strength_uci_elo; },
     [](int elo) {
         strength_uci_elo = elo;
         if (strength_elo > 0) set_strength(elo);
     }},
    {"UCI_ShowWDL", CHECK, 0, 1, [] { return uci_show_wdl; }, [](int on) { uci_show_wdl = on; }},
    {"Move Overhead", SPIN, 0, 5000, [] { return uci_move_overhead; }, [](int ms) { uci_move_overhead = ms; }},
    // The classic search or the one with reductions and frontier pruning.
    {"Search Profile", COMBO, 0, 1, [] { return search_profile; },
     [](int p) {
         search_profile = engine_settings.search_profile = p;
         nnue_select(p == PROFILE_MODERN);
     },
     profile_choices},
    // The modern profile's evaluation: the network, or the hand-written one.
    {"Use NNUE", CHECK, 0, 1, [] { return engine_settings.use_nnue; },
     [](int on) {
         engine_settings.use_nnue = on;
         nnue_select(search_profile == PROFILE_MODERN);
     }},
    {"EvalFile", STRING, 0, 0, [] { return 0; }, [](int) {}, nullptr,
     [] { return engine_settings.evalfile[0] ? (const char*)engine_settings.evalfile : "<built-in>"; },
     load_eval_file},
    // Evaluation weights in percent; the tables keep scores of the old weights.
    {"King Safety", SPIN, 0, 400, [] { return engine_settings.kingsafety; },
     [](int v) {
         engine_settings.kingsafety = v;
         hash_clear();
     }},
    {"Pawn Shield", SPIN, 0, 400, [] { return engine_settings.pawnshield; },
     [](int v) {
         engine_settings.pawnshield = v;
         hash_clear();
     }},
    {"Sacrifices", SPIN, 0, 8, [] { return engine_settings.sacrifices; },
     [](int v) {
         engine_settings.sacrifices = v;
         hash_clear();
     }},
    // Search extensions in percent, the extension limit in plies, the easy-move margin.
    {"Extensions", SPIN, 0, 400, [] { return engine_settings.extensions; },
     [](int v) { engine_settings.extensions = v; }},
    {"Extension Limit", SPIN, 0, 64, [] { return engine_settings.extensionlimit; },
     [](int v) { engine_settings.extensionlimit = v; }},
    {"Easy Move", SPIN, 0, 2000, [] { return engine_settings.easymove; },
     [](int v) { engine_settings.easymove = v; }},
    // Opponent-time correction in percent of the sudden-death allocation.
    {"Use Opponent Time", SPIN, 0, 200, [] { return engine_settings.useotime; },
     [](int v) { engine_settings.useotime = v; }},
    // Syzygy tables: folders, least probe depth in plies, the fifty-move rule.
    {"SyzygyPath", STRING, 0, 0, [] { return 0; }, [](int) {}, nullptr, syzygy_path_text, set_syzygy_path},
    {"SyzygyProbeDepth", SPIN, 1, 100, [] { return engine_settings.syzygy_probe_depth; },
     [](int v) { engine_settings.syzygy_probe_depth = v; }},
    {"Syzygy50MoveRule", CHECK, 0, 1, [] { return engine_settings.syzygy_50_move_rule; },
     [](int on) { engine_settings.syzygy_50_move_rule = on; }},
};

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower((unsigned char)c));
    return text;
}

// Words of the text with single blanks, so that "King  Safety" names the option too.
std::string trimmed(const std::string& text) {
    std::string out, word;
    for (std::size_t i = 0; i <= text.size(); i++) {
        if (i == text.size() || text[i] == ' ' || text[i] == '\t') {
            if (!word.empty()) out += (out.empty() ? "" : " ") + word;
            word.clear();
        } else {
            word += text[i];
        }
    }
    return out;
}

}  // namespace

void uci_print_options() {
    for (const UciOption& o : options) {
        switch (o.type) {
            case SPIN:
                print_message(OUT_ALWAYS, 1, 1, "option name %s type spin default %d min %d max %d\n", o.name,
                              std::clamp(o.current(), o.min, o.max), o.min, o.max);
                break;
            case CHECK:
                print_message(OUT_ALWAYS, 1, 1, "option name %s type check default %s\n", o.name,
                              o.current() ? "true" : "false");
                break;
            case BUTTON:
                print_message(OUT_ALWAYS, 1, 1, "option name %s type button\n", o.name);
                break;
            case STRING:
                print_message(OUT_ALWAYS, 1, 1, "option name %s type string default %s\n", o.name, o.text());
                break;
            case COMBO: {
                std::string line = std::string("option name ") + o.name + " type combo default " +
                                   o.choices[std::clamp(o.current(), o.min, o.max)];
                for (int i = o.min; i <= o.max; i++) line += std::string(" var ") + o.choices[i];
                print_message(OUT_ALWAYS, 1, 1, "%s\n", line.c_str());
                break;
            }
        }
    }
}

// "setoption name <name> [value <value>]"; names are matched without regard
// to case, unknown names and unreadable values are reported in an info string.
void uci_set_option(const char* text) {
    const std::string line = trimmed(text ? text : "");
    const std::string low = lower(line);
    if (low.rfind("name ", 0) != 0) {
        print_message(OUT_ALWAYS, 1, 0, "info string setoption without a name: %s\n", line.c_str());
        return;
    }
    std::size_t value_at = low.find(" value ");
    std::string name = lower(line.substr(5, value_at == std::string::npos ? std::string::npos : value_at - 5));
    std::string value = value_at == std::string::npos ? "" : line.substr(value_at + 7);
    for (const UciOption& o : options) {
        if (lower(o.name) != name) continue;
        if (o.type == BUTTON) {
            o.set(0);
            return;
        }
        if (o.type == STRING) {
            o.set_text(value.c_str());
            return;
        }
        if (o.type == COMBO) {
            int chosen = -1;
            for (int i = o.min; i <= o.max; i++)
                if (lower(value) == o.choices[i]) chosen = i;
            if (chosen < 0) break;
            o.set(chosen);
            return;
        }
        if (o.type == CHECK) {
            const std::string v = lower(value);
            if (v != "true" && v != "false") break;
            o.set(v == "true");
            return;
        }
        char* end = nullptr;
        long number = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || (end && *end)) break;
        o.set(int(std::clamp<long>(number, o.min, o.max)));
        return;
    }
    print_message(OUT_ALWAYS, 1, 0, "info string unknown option or value: %s\n", line.c_str());
}
