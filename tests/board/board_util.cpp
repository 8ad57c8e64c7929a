// Shared helpers of the board tests.
#include "board_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "interface/protocol.h"
#include "shell/output.h"
#include "shell/settings.h"

namespace {

// Captures the engine's console text in a temporary file and copies the position globals into
// snapshots that are compared field by field. The test environment redirects output before the
// first test runs, and take_output relies on that. The file and the offset below are shared state:
// the offset marks how much text has already been handed out.
std::FILE* console = nullptr;
long console_read = 0;

// Starts the board once for the whole binary; console text goes to a file.
class BoardEnvironment : public testing::Environment {
public:
    void SetUp() override {
        console = std::tmpfile();
        engine_settings.log_enabled = 0;
        output_set_console(console);
        open_log(nullptr);
        board_startup();
        // Drops the start-up text, so that the first test comparing output does not see it.
        take_output();
    }
    void TearDown() override { terminate_log(); }
};

// Initialising this static registers the environment; GoogleTest owns the object and deletes it.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new BoardEnvironment);

}  // namespace

PositionSnapshot take_snapshot() {
    PositionSnapshot s;
    // Equality compares the raw bytes of the whole struct, so padding and pad_ must be zero too.
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.board_, board, sizeof board);
    const u64 boards[12] = {Whitepawns, Blackpawns, Whiteknights, Blackknights, Whitebishops, Blackbishops,
                            Whiterooks, Blackrooks, Whitequeens, Blackqueens, Whitepieces, Blackpieces};
    std::memcpy(s.bitboards, boards, sizeof boards);
    s.white_king = white_king_sq;
    s.black_king = black_king_sq;
    s.all = All;
    s.r90 = R90;
    s.r45 = R45;
    s.l45 = L45;
    for (int k = 0; k < 2; k++) {
        s.pawn_mat_[k] = pawn_mat[k];
        s.piece_mat_[k] = piece_mat[k];
        s.king_phase_[k] = king_phase[k];
        s.checks_given_[k] = checks_given[k];
    }
    s.piece_count_ = piece_count;
    s.pawn_count_ = pawn_count;
    std::memcpy(s.type_count_, type_count, sizeof type_count);
    s.castle_flags_ = castle_flags;
    std::memcpy(s.castle_rook_, castle_rook, sizeof castle_rook);
    s.ep_square_ = ep_square;
    s.fifty_ = fifty;
    s.in_check_ = in_check;
    s.hashkey = Hashkey;
    s.pawn_hashkey = PawnHashkey;
    s.side_ = side;
    s.xside_ = xside;
    s.ply_ = ply;
    s.hply_ = hply;
    std::memcpy(s.rep_table_, rep_table, sizeof rep_table);
    return s;
}

std::string snapshot_difference(const PositionSnapshot& a, const PositionSnapshot& b) {
#define DIFF(field)                                                          \
    if (std::memcmp(&a.field, &b.field, sizeof a.field) != 0) return #field;
    DIFF(board_) DIFF(bitboards) DIFF(white_king) DIFF(black_king) DIFF(all) DIFF(r90) DIFF(r45) DIFF(l45)
    DIFF(pawn_mat_) DIFF(piece_mat_) DIFF(piece_count_) DIFF(pawn_count_) DIFF(type_count_)
    DIFF(castle_flags_) DIFF(castle_rook_) DIFF(ep_square_) DIFF(fifty_) DIFF(in_check_) DIFF(hashkey)
    DIFF(pawn_hashkey) DIFF(king_phase_) DIFF(checks_given_) DIFF(side_) DIFF(xside_) DIFF(ply_) DIFF(hply_)
    DIFF(rep_table_)
#undef DIFF
    return "";
}

std::string take_output() {
    // Queued text must reach the file before its end is measured.
    output_wait_idle();
    std::fflush(console);
    long end = std::ftell(console);
    std::string text;
    if (end > console_read) {
        text.resize(size_t(end - console_read));
        std::fseek(console, console_read, SEEK_SET);
        size_t got = std::fread(text.data(), 1, text.size(), console);
        text.resize(got);
        // C requires a repositioning between a read and a later write on the same stream; going to
        // the end also makes new text append.
        std::fseek(console, end, SEEK_SET);
    }
    console_read = end;
    return text;
}

void must_setboard(const char* fen) {
    int ok = setboard(fen);
    // Taken on success too, so a later take_output returns only text printed after the setup.
    std::string out = take_output();
    ASSERT_EQ(ok, 1) << fen << "\n" << out;
}

std::string shared_path(const char* file) {
    const char* dir = std::getenv("MORVIK_SHARED");
    // An empty variable counts as unset.
    return std::string(dir && *dir ? dir : MORVIK_SHARED_DIR) + "/" + file;
}

// Squares run from a8 = 0 to h1 = 63: "d6" gives 8 * 2 + 3 = 19.
int square(const char* name) { return 8 * ('8' - name[1]) + (name[0] - 'a'); }

int find_in_list(int from, int to, int promotion) {
    // Searches the list of the current ply; a promotion is found only when its piece is passed.
    for (int i = first_move[ply]; i < first_move[ply + 1]; i++) {
        u32 m = move_stack[i].move;
        if (move_from(m) == from && move_to(m) == to && move_promo(m) == promotion) return i;
    }
    return -1;
}

u32 word(const char* text, u32 flags, int promotion) {
    return make_move_word(square(text), square(text + 2), promotion, flags);
}
