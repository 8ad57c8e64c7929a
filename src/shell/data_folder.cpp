// The installed data folder (share/morvik beside the binary's folder) and the
// lookup of the setup file, the book and the tablebases in it. The working
// directory always wins: a user's own files there are used first. Also the
// folder of the log and the learning files when the engine's own folder
// cannot take them.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "shell/settings.h"

namespace fs = std::filesystem;

namespace {

// Built-in tablebase path of the setup defaults, which names no folder here.
constexpr char TB_PATH_DEFAULT[] = "C:\\TB";
// Folder of the generated tables inside the data folder.
constexpr char TB_FOLDER[] = "tb3";

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool is_folder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool is_relative(const char* path) { return path[0] && path[0] != '/'; }

bool writable(const std::string& folder) { return access(folder.c_str(), W_OK) == 0; }

// Creates a folder and the missing ones above it, private to the user as
// data folders are; true when it exists afterwards.
bool make_folders(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); at++) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return is_folder(path);
}

// The user's data folder of the engine: $XDG_DATA_HOME/morvik, else
// ~/.local/share/morvik (a relative XDG_DATA_HOME counts as unset); empty
// without a home.
std::string user_data_folder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/morvik";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/morvik";
    return "";
}

// Copies text into a 256-byte settings field when it fits.
bool set_field(char* field, const std::string& text) {
    if (text.size() > 255) return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

// A relative name found in the data folder and not in the working directory.
bool only_in_data_folder(const std::string& name) {
    return data_folder[0] && is_relative(name.c_str()) && !exists(name) &&
           exists(std::string(data_folder) + "/" + name);
}

}  // namespace

// Finds the data folder from the running binary (its real path, links
// resolved): <prefix>/bin/morvik -> <prefix>/share/morvik. Left empty when
// that folder does not exist (a binary in a build folder).
void find_data_folder(const char* program_path) {
    data_folder[0] = '\0';
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && program_path) exe = fs::absolute(program_path, ec);
    if (ec || exe.empty()) return;
    const fs::path folder = exe.parent_path().parent_path() / "share" / "morvik";
    if (is_folder(folder.string())) std::snprintf(data_folder, sizeof data_folder, "%s", folder.c_str());
}

// The setup file to open: the name itself, or its copy in the data folder
// when the working directory has none.
std::string setup_file_path(const std::string& name) {
    if (only_in_data_folder(name)) return std::string(data_folder) + "/" + name;
    return name;
}

// Book and tablebase paths of the settings, moved to the data folder where
// only the data folder has them. Each moved path is reported on one line
// (the print queue does not run yet).
void resolve_data_paths() {
    if (!data_folder[0]) return;
    EngineSettings& s = engine_settings;
    const std::string book = s.book_base;
    if (!exists(book + "W.obp") && !exists(book + "B.obp") &&
        (only_in_data_folder(book + "W.obp") || only_in_data_folder(book + "B.obp")) &&
        set_field(s.book_base, std::string(data_folder) + "/" + book))
        std::printf("Opening book %sW.obp, %sB.obp\n", s.book_base, s.book_base);

    // Tablebase folders, separated by "," or ";"; the built-in default means
    // the generated tables of the data folder.
    std::string paths;
    if (std::strcmp(s.tb_path, TB_PATH_DEFAULT) == 0) {
        if (is_folder(std::string(data_folder) + "/" + TB_FOLDER)) paths = std::string(data_folder) + "/" + TB_FOLDER;
    } else {
        const std::string given = s.tb_path;
        std::string entry;
        for (std::size_t i = 0; i <= given.size(); i++) {
            if (i < given.size() && given[i] != ',' && given[i] != ';') {
                entry += given[i];
                continue;
            }
            paths += only_in_data_folder(entry) ? std::string(data_folder) + "/" + entry : entry;
            if (i < given.size()) paths += given[i];
            entry.clear();
        }
        if (paths == given) paths.clear();
    }
    if (!paths.empty() && set_field(s.tb_path, paths)) std::printf("Tablebases %s\n", s.tb_path);
}

// The path that names the log and the learning files, decided at start-up
// after the setup file: the engine's own path, as it was started, when its
// folder is writable. Otherwise (an installed engine started by its full
// path from a system folder) the same name in the working directory when
// that holds the engine's files and is writable, else in the user's data
// folder, which is created when missing; the choice is reported on one line
// (the print queue does not run yet). Nothing moves when neither the log nor
// the learning files are named after the engine's path, or when no other
// folder is usable.
std::string own_files_path(const char* program_path, bool log_file, bool learn_files) {
    if (!program_path || !program_path[0]) return program_path ? program_path : "";
    const std::string path = program_path;
    if (!log_file && !learn_files) return path;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty() || writable(folder)) return path;

    std::error_code ec;
    const std::string here = fs::current_path(ec).string();
    std::string chosen, shown;
    if (folder != "." && writable(".") &&
        (exists(base + ".log") || exists(base + ".wlp") || exists(base + ".blp"))) {
        chosen = base;
        shown = here;
    } else {
        const std::string user = user_data_folder();
        if (user.empty() || !make_folders(user) || !writable(user)) return path;
        chosen = user + "/" + base;
        shown = user;
    }
    const char* what = log_file && learn_files ? "Log and learning files" : log_file ? "Log file" : "Learning files";
    std::printf("%s in %s (%s is not writable)\n", what, shown.c_str(), folder == "." ? here.c_str() : folder.c_str());
    std::fflush(stdout);
    return chosen;
}
