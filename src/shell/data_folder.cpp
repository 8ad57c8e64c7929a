// The installed data folder (share/morvik beside the binary's folder) and the
// lookup of the setup file, the book and the tablebases in it. The working
// directory always wins: a user's own files there are used first.
#include <cstdio>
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
