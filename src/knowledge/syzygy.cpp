// Syzygy tables through the Fathom library: folder checks, the board as the
// library's bitboards (a1 = bit 0) and the probes.
#include "knowledge/syzygy.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <tbprobe.h>

#include "knowledge/syzygy_checksum.h"
#include "shell/output.h"

namespace {

// The Gaviota probing library exports a tb_init of its own; a program that
// links both (the table tests do) must reach this library's by its handle.
using InitFunction = bool (*)(const char*);
InitFunction library_init() {
    if (void* lib = dlopen("libfathom.so.1", RTLD_NOW | RTLD_NOLOAD))
        if (void* f = dlsym(lib, "tb_init")) return reinterpret_cast<InitFunction>(f);
    return &tb_init;
}

// First bytes of the two kinds of file.
constexpr unsigned char WDL_MAGIC[4] = {0x71, 0xe8, 0x23, 0x5d};
constexpr unsigned char DTZ_MAGIC[4] = {0xd7, 0x66, 0x0c, 0xa5};

// Why a table file cannot be used, or nullptr. The files end with a
// 16-byte checksum after whole 64-byte units, so a cut file has another size.
const char* file_problem(const std::filesystem::path& file, bool wdl) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return "unreadable";
    if (size < 64 + 16 || size % 64 != 16) return "truncated";
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return "unreadable";
    unsigned char head[4] = {};
    const bool read = std::fread(head, 1, 4, f) == 4;
    std::fclose(f);
    if (!read) return "unreadable";
    if (std::memcmp(head, wdl ? WDL_MAGIC : DTZ_MAGIC, 4) != 0) return "not a table file";
    return nullptr;
}

// Files are checked against their checksums up to this many bytes in all
// (each folder smallest first); a larger collection's remaining files are trusted.
constexpr std::uintmax_t VERIFY_BUDGET = std::uintmax_t(16) << 30;

// The private folder that stands in for folders with refused files: links
// to their good files only, so that the library never opens a bad one.
std::filesystem::path stand_in;
int stand_ins = 0;  // its subfolders, one for each folder stood in for

void remove_stand_in() {
    std::error_code ec;
    if (!stand_in.empty()) std::filesystem::remove_all(stand_in, ec);
    stand_in.clear();
    stand_ins = 0;
}

// The folder that holds links to good, or an empty path when none can be made.
const std::filesystem::path& stand_in_folder() {
    if (stand_in.empty()) {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "morvik-syzygy-XXXXXX").string();
        if (!ec && mkdtemp(pattern.data())) {
            stand_in = pattern;
            static bool registered = false;
            if (!registered) registered = std::atexit(remove_stand_in) == 0;
        }
    }
    return stand_in;
}

struct FolderCheck {
    int usable = 0, unverified = 0;
    std::string folder;  // what the library is given, empty for nothing
};

// Checks the table files of one folder: how many are usable and the folder
// the library should read them from; usable is -1 when the folder does not
// exist. budget is what is left of VERIFY_BUDGET.
FolderCheck check_folder(const std::string& folder, const char* prefix, std::uintmax_t& budget) {
    FolderCheck result;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        print_message(OUT_ALWAYS, 1, 0, "%sSyzygy folder %s not found\n", prefix, folder.c_str());
        result.usable = -1;
        return result;
    }
    std::vector<std::pair<std::uintmax_t, std::filesystem::path>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".rtbw" && ext != ".rtbz") continue;
        std::error_code size_ec;
        const std::uintmax_t size = std::filesystem::file_size(entry.path(), size_ec);
        files.emplace_back(size_ec ? 0 : size, entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::filesystem::path> good;
    bool refused = false;
    for (const auto& [size, file] : files) {
        const char* why = file_problem(file, file.extension() == ".rtbw");
        if (!why && size <= budget) {
            budget -= size;
            if (!syzygy_checksum_matches(file.c_str())) why = "damaged (checksum mismatch)";
        } else if (!why) {
            ++result.unverified;
        }
        if (why) {
            print_message(OUT_ALWAYS, 1, 0, "%sSyzygy table %s refused: %s\n", prefix, file.c_str(), why);
            refused = true;
        } else {
            good.push_back(file);
        }
    }
    result.usable = int(good.size());
    result.folder = folder;
    if (!refused || good.empty()) {
        if (good.empty()) result.folder.clear();
        return result;
    }
    // The good files are linked from a folder of their own, in the place of
    // this one in the list. Without links the whole folder is left out.
    std::filesystem::path links = stand_in_folder();
    if (!links.empty()) {
        links /= std::to_string(++stand_ins);
        std::filesystem::create_directory(links, ec);
        if (ec) links.clear();
    }
    if (links.empty()) {
        print_message(OUT_ALWAYS, 1, 0, "%sSyzygy folder %s left out: its good tables cannot be linked\n", prefix,
                      folder.c_str());
        result.usable = 0;
        result.folder.clear();
        return result;
    }
    for (const auto& file : good) {
        std::error_code link_ec;
        std::filesystem::create_symlink(std::filesystem::absolute(file, link_ec), links / file.filename(), link_ec);
    }
    result.folder = links.string();
    return result;
}

// The library's square of an engine square (a8 = 0 there, a1 = 0 here),
// and the same for a whole bitboard.
constexpr unsigned lib_square(int sq) { return unsigned(sq ^ 56); }
inline u64 lib_set(u64 b) { return __builtin_bswap64(b); }

// The current position in the library's terms.
struct LibPosition {
    u64 white, black, kings, queens, rooks, bishops, knights, pawns;
    unsigned ep;
    bool white_to_move;
};

LibPosition lib_position() {
    LibPosition p{};
    p.white = lib_set(Whitepieces);
    p.black = lib_set(Blackpieces);
    p.kings = (u64(1) << lib_square(white_king_sq)) | (u64(1) << lib_square(black_king_sq));
    p.queens = lib_set(Whitequeens | Blackqueens);
    p.rooks = lib_set(Whiterooks | Blackrooks);
    p.bishops = lib_set(Whitebishops | Blackbishops);
    p.knights = lib_set(Whiteknights | Blackknights);
    p.pawns = lib_set(Whitepawns | Blackpawns);
    p.ep = ep_square < 0 ? 0 : lib_square(ep_square);
    p.white_to_move = side == WHITE;
    return p;
}

// The engine's move of the ply-0 list that the library's move names, or NOMOVE.
u32 engine_move(TbMove m) {
    constexpr int promo_piece[5] = {0, QUEEN, ROOK, BISHOP, KNIGHT};
    const int from = int(TB_MOVE_FROM(m)) ^ 56, to = int(TB_MOVE_TO(m)) ^ 56;
    const unsigned pr = TB_MOVE_PROMOTES(m);
    const int promo = pr < 5 ? promo_piece[pr] : -1;
    for (int i = first_move[0]; i < first_move[1]; ++i) {
        const u32 e = move_stack[i].move;
        if (move_from(e) != from || move_to(e) != to || (move_flags(e) & F_CASTLE)) continue;
        if ((move_flags(e) & F_PROMO) ? move_promo(e) == promo : promo == 0) return e;
    }
    return NOMOVE;
}

}  // namespace

int syzygy_init(const char* paths, const char* prefix) {
    // The library's list separator here is ':'; ';' is read as one too.
    std::string list;
    int folders = 0, usable = 0, unverified = 0;
    std::uintmax_t budget = VERIFY_BUDGET;
    remove_stand_in();
    std::string given = paths ? paths : "";
    if (given == "<empty>") given.clear();
    std::string folder;
    for (std::size_t i = 0; i <= given.size(); ++i) {
        if (i < given.size() && given[i] != ':' && given[i] != ';') {
            folder += given[i];
            continue;
        }
        while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\t')) folder.pop_back();
        std::size_t start = folder.find_first_not_of(" \t");
        folder = start == std::string::npos ? "" : folder.substr(start);
        if (!folder.empty()) {
            ++folders;
            const FolderCheck checked = check_folder(folder, prefix, budget);
            if (checked.usable >= 0) {
                usable += checked.usable;
                unverified += checked.unverified;
            }
            if (!checked.folder.empty())
                list += (list.empty() ? "" : ":") + checked.folder;
        }
        folder.clear();
    }
    // An empty list frees what an earlier call registered. The library's
    // own complaints (its freeing of unused tables among them) go to the
    // error stream, silenced here: the checks above said what matters.
    std::fflush(stderr);
    const int saved = dup(2), quiet = open("/dev/null", O_WRONLY);
    if (saved >= 0 && quiet >= 0) dup2(quiet, 2);
    library_init()(list.c_str());
    if (saved >= 0 && quiet >= 0) dup2(saved, 2);
    if (quiet >= 0) close(quiet);
    if (saved >= 0) close(saved);
    // The library leaves its count as it was when the list is empty.
    syzygy_max_men = list.empty() ? 0 : int(TB_LARGEST);
    if (syzygy_max_men > 0)
        print_message(OUT_ALWAYS, 1, 0, "%sSyzygy tables: %d files, up to %d men\n", prefix, usable, syzygy_max_men);
    if (syzygy_max_men > 0 && unverified > 0)
        print_message(OUT_ALWAYS, 1, 0, "%s%d Syzygy files beyond the first %d GB not checked for damage\n", prefix,
                      unverified, int(VERIFY_BUDGET >> 30));
    else if (folders > 0)
        print_message(OUT_ALWAYS, 1, 0, "%sNo Syzygy tables in %s\n", prefix, given.c_str());
    return syzygy_max_men;
}

int syzygy_probe_wdl() {
    if (!syzygy_covers()) return SYZYGY_FAILED;
    const LibPosition p = lib_position();
    const unsigned r = tb_probe_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns, 0,
                                    0, p.ep, p.white_to_move);
    return r == TB_RESULT_FAILED ? SYZYGY_FAILED : int(r);
}

int syzygy_rank_root(SyzygyRootMove* out, bool rule50, bool repeated) {
    if (!syzygy_covers()) return 0;
    const LibPosition p = lib_position();
    // Big and used once per search: kept out of the stack.
    static TbRootMoves ranked;
    ranked.size = 0;
    const unsigned fifty_count = unsigned(fifty < 0 ? 0 : fifty);
    int ok = tb_probe_root_dtz(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                               fifty_count, 0, p.ep, p.white_to_move, repeated, rule50, &ranked);
    if (!ok) {
        ranked.size = 0;
        ok = tb_probe_root_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                               fifty_count, 0, p.ep, p.white_to_move, rule50, &ranked);
    }
    if (!ok || ranked.size == 0 || ranked.size > unsigned(MAX_MOVES)) return 0;
    for (unsigned i = 0; i < ranked.size; ++i) {
        out[i].move = engine_move(ranked.moves[i].move);
        out[i].rank = ranked.moves[i].tbRank;
    }
    return int(ranked.size);
}
