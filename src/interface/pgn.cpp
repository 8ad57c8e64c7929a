// Saving the game in Portable Game Notation. The moves come from the game
// history: the game is taken back to its first position and replayed, so
// that every move is written in standard algebraic notation in the position
// where it was played. The replay leaves board, history and game state as
// they were.
#include "interface/pgn.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "interface/game_result.h"
#include "interface/protocol.h"
#include "shell/engine.h"
#include "shell/output.h"

static const char ORTHODOX_START[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Castling field of the position. A right is K/Q/k/q; in Fischer Random the
// rook's file letter instead when another own rook stands between it and its
// corner, where K/Q would name the outer rook.
static void castling_field(char* out) {
    static constexpr struct {
        int right, slot, corner, step;
        char letter, file_base;
    } rights[4] = {
        {1, 2, H1, -1, 'K', 'A'}, {2, 0, A1, 1, 'Q', 'A'}, {4, 3, H8, -1, 'k', 'a'}, {8, 1, A8, 1, 'q', 'a'}};
    int n = 0;
    for (const auto& r : rights) {
        if (!(castle_flags & r.right)) continue;
        const int rook = castle_rook[r.slot], own_rook = r.right <= 2 ? ROOK : -ROOK;
        bool outer = false;
        for (int sq = r.corner; sq != rook && sq >= 0 && sq < 64; sq += r.step)
            if (board[sq] == own_rook) outer = true;
        out[n++] = outer && variant == VARIANT_FRC ? char(r.file_base + file_of(rook)) : r.letter;
    }
    if (n == 0) out[n++] = '-';
    out[n] = 0;
}

// The position as FEN with all six fields, the game's first move number last.
static void full_fen(char* out, std::size_t size) {
    char placement[128], side_field[4], castling[8], ep_field[4];
    std::sscanf(board_to_fen(), "%127s %3s %*s %3s", placement, side_field, ep_field);
    castling_field(castling);
    std::snprintf(out, size, "%s %s %s %s %d %d", placement, side_field, castling, ep_field, fifty,
                  start_move_number);
}

// The name readers give the variant, or nullptr for normal chess. pgn-extract
// takes a Fischer Random game as such only under "Chess960" (or "chess 960");
// xboard reads any name holding "960" as its fischerandom.
static const char* variant_tag() {
    if (variant == VARIANT_FRC) return "Chess960";
    if (variant == VARIANT_3CHECK) return "3check";
    return nullptr;
}

// Appends one game: the tags, the moves ten plies a line, and the result.
void save_game(const char* name) {
    // 1. Output file, appended to
    FILE* out = std::fopen(name, "a");
    if (!out) {
        print_message(OUT_USER, 1, 0, "Could not open file %s\n\n", name);
        return;
    }
    // 2. The result, then back to the first position of the game
    ply = 0;
    generate_moves();
    const char* result = result_text(game_result());
    // The moves are copied out: trying moves for check marks and legality
    // writes the history records beyond the current one.
    static u32 moves[MAX_GAME_PLIES];
    const int n = hply;
    for (int i = 0; i < n; i++) moves[i] = game_history[i].move;
    for (int i = 0; i < n; i++) {
        ply = 1;
        unmake_move();
    }
    ply = 0;
    char start_fen[256];
    full_fen(start_fen, sizeof start_fen);
    const int first_mover = side;
    const bool custom_start = std::strncmp(board_to_fen(), ORTHODOX_START, sizeof ORTHODOX_START) != 0 ||
                              fifty != 0 || start_move_number != 1 || variant == VARIANT_FRC;

    // 3. The tag roster; a variant and a game from another position say so
    const int engine_white = computer_side > 0;
    std::fprintf(out, "[Event \"\"]\n[Site \"\"]\n[Date \"????.??.??\"]\n[Round \"\"]\n");
    std::fprintf(out, "[White \"%s\"]\n[Black \"%s\"]\n[Result \"%s\"]\n", engine_white ? "The Morvik" : "*",
                 engine_white ? "" : "The Morvik", result);
    if (const char* name_of_variant = variant_tag()) std::fprintf(out, "[Variant \"%s\"]\n", name_of_variant);
    if (custom_start) std::fprintf(out, "[SetUp \"1\"]\n[FEN \"%s\"]\n", start_fen);
    std::fprintf(out, "\n");

    // 4. Replay, writing each move before it is made
    const int black_first = first_mover < 0 ? 1 : 0;
    for (int i = 0; i < n; i++) {
        ply = 0;
        generate_moves();
        const u32 move = moves[i];
        if (i > 0 && i % 10 == 0) std::fprintf(out, "\n");
        const int number = start_move_number + (i + black_first) / 2;
        if (i == 0 && black_first)
            std::fprintf(out, "%d... ", number);
        else if ((i + black_first) % 2 == 0)
            std::fprintf(out, "%d. ", number);
        std::fprintf(out, "%s ", move_to_pgn_san(move));
        make_move(move);
    }
    // 5. The moves of the final position, as after any move of the game
    ply = 0;
    generate_moves();
    std::fprintf(out, "%s\n\n", result);
    std::fclose(out);
}
