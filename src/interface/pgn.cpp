// Saving the game in Portable Game Notation. The moves come from the game
// history: the game is taken back to its first position and replayed, so
// that every move is written in standard algebraic notation in the position
// where it was played. The replay leaves board, history and game state as
// they were.
#include "interface/pgn.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "shell/engine.h"
#include "shell/output.h"

static const char ORTHODOX_START[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Appends one game: the seven tags, the moves ten plies a line, and "*".
void save_game(const char* name) {
    // 1. Output file, appended to
    FILE* out = std::fopen(name, "a");
    if (!out) {
        print_message(OUT_USER, 1, 0, "Could not open file %s\n\n", name);
        return;
    }
    // 2. Back to the first position of the game
    const int n = hply;
    for (int i = 0; i < n; i++) {
        ply = 1;
        unmake_move();
    }
    ply = 0;
    char start_fen[256];
    std::snprintf(start_fen, sizeof start_fen, "%s", board_to_fen());
    const int first_mover = side;
    const int custom_start = std::strcmp(start_fen, ORTHODOX_START) != 0;

    // 3. The tag roster; a game from another position also names that position
    const int engine_white = computer_side > 0;
    std::fprintf(out, "[Event \"\"]\n[Site \"\"]\n[Date \"????.??.??\"]\n[Round \"\"]\n");
    std::fprintf(out, "[White \"%s\"]\n[Black \"%s\"]\n[Result \"*\"]\n", engine_white ? "The Morvik" : "*",
                 engine_white ? "" : "The Morvik");
    if (custom_start) std::fprintf(out, "[SetUp \"1\"]\n[FEN \"%s\"]\n", start_fen);
    std::fprintf(out, "\n");

    // 4. Replay, writing each move before it is made
    const int black_first = first_mover < 0 ? 1 : 0;
    for (int i = 0; i < n; i++) {
        ply = 0;
        generate_moves();
        u32 move = game_history[i].move;
        if (i > 0 && i % 10 == 0) std::fprintf(out, "\n");
        const int number = (i + black_first) / 2 + 1;
        if (i == 0 && black_first)
            std::fprintf(out, "%d... ", number);
        else if ((i + black_first) % 2 == 0)
            std::fprintf(out, "%d. ", number);
        std::fprintf(out, "%s ", move_to_san(move));
        make_move(move);
    }
    // 5. The moves of the final position, as after any move of the game
    ply = 0;
    generate_moves();
    std::fprintf(out, "*\n\n");
    std::fclose(out);
}
