// Engine settings read once from the setup file (<base>.ini); a few are
// changed later by commands.
#pragma once

#include <string>

// Most search threads the engine runs.
constexpr int MAX_SEARCH_THREADS = 256;

struct EngineSettings {
    int hash = 256;          // transposition table, kbytes
    int threads = 1;         // search threads, 1 to MAX_SEARCH_THREADS
    int shash = 10;          // pawn hash, kbytes
    char tb_path[256] = "C:\\TB";
    int tb_cache = 2097152;  // bytes
    // Syzygy tables: folders (':' or ';' between them), the least depth in
    // plies at which the search probes, and whether the fifty-move rule
    // turns the wins and losses it would spoil into draws.
    char syzygy_path[1024] = "";
    int syzygy_probe_depth = 1;
    int syzygy_50_move_rule = 1;
    char book_base[256] = "morvik";
    int learning = 3;        // bit 0 use the table, bit 1 save the files at exit
    char add_learn_files[10][256] = {};
    int learn_version_check = 1;
    int log_enabled = 1;
    int log_append = 0;
    int resign_threshold = -987;
    int kingsafety = 100;
    int pawnshield = 100;
    int sacrifices = 3;
    int extensions = 100;
    int extensionlimit = 11;
    int iidmindepth = 1024;
    int scoutthreshold = 5;
    int easymove = 300;
    int patzer = 0;
    int useotime = 100;
    int setup_variant = 0;
    int etcmindepth = 1024;
    int blitzbase = 40;
    int blitzmin = 25;
    int bookhole = 0;
    int search_profile = 0;  // 0 classic, 1 modern
    int use_nnue = 1;        // modern profile: the network (1) or the hand-written evaluation (0)
    char evalfile[256] = "";  // network file read instead of the built-in one
    int elo = 0;             // rating to play at, 0 full strength
};

inline EngineSettings engine_settings{};

// Reads <base>.ini; prints at most one message, straight to standard output.
void read_setup(const char* base);

// The installed data folder (<prefix>/share/morvik), or empty; see data_folder.cpp.
inline char data_folder[512] = "";
// Finds the data folder from the running binary's path.
void find_data_folder(const char* program_path);
// The setup file to open: the name in the working directory, else its copy
// in the data folder.
std::string setup_file_path(const std::string& name);
// Book and tablebase paths found only in the data folder are taken from there.
void resolve_data_paths();
// The path the log and the learning files are named after: the engine's own
// path, or the same name in the working directory or the user's data folder
// when the engine's folder is not writable; see data_folder.cpp.
std::string own_files_path(const char* program_path, bool log_file, bool learn_files);
