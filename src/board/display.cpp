// The console diagram of the position, shown by the "d" command, after the
// engine's moves in console mode and before make/unmake end the engine on an
// impossible state.
#include <cstdio>

#include "board/board.h"
#include "shell/output.h"

// Text diagram of the position, the side to move and its FEN.
void display_board() {
    static const char letters[] = " PNBRQK";
    char text[512];
    int n = std::snprintf(text, sizeof text, "\n8 ");
    for (int sq = 0; sq < 64; sq++) {
        int code = board[sq];
        char c = '.';
        if (code > 0 && code <= KING) c = letters[code];
        if (code < 0 && code >= -KING) c = char(letters[-code] - 'A' + 'a');
        n += std::snprintf(text + n, sizeof text - n, " %c", c);
        if (file_of(sq) == 7 && sq != 63) n += std::snprintf(text + n, sizeof text - n, "\n%d ", 7 - row_of(sq));
    }
    std::snprintf(text + n, sizeof text - n, "\n\n   a b c d e f g h    %s\n\n%s\n\n",
                  side > 0 ? "White to move" : "Black to move", board_to_fen());
    print_message(OUT_USER, 0, 0, "%s", text);
}
