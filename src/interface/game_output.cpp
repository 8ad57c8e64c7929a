// Game output: the banner, the board diagram, the announcement of the
// engine's move, result claims and the statistics block.
#include "interface/game_output.h"
#include "interface/game_result.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "eval/eval.h"
#include "interface/command.h"
#include "interface/handlers.h"
#include "interface/protocol.h"
#include "search/search.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "shell/engine.h"
#include "shell/output.h"

// The start banner: name, version and build date.
void print_banner() {
    print_message(OUT_USER, 1, 0, "\nThe Morvik\nversion %s, %s\n\n", version_string, date_string);
}

// The engine's move, with a draw offer (or acceptance) in front of it.
void announce_move(std::uint32_t move) {
    const char* text = move_text_for(move, -side);  // the move is already made
    if (protocol == PROTOCOL_CONSOLE) {
        if (offer_draw) {
            print_message(OUT_USER, 1, 0, "Draw offer accepted\n");
            offer_draw = 0;
            return;
        }
        print_message(OUT_USER, 1, 0, "\n*********************\nComputer's move: %s\a\n*********************\n",
                      text);
        return;
    }
    if (offer_draw) {
        print_message(OUT_ALWAYS, 1, 0, ics_mode ? "tellics draw\n" : "offer draw\n");
        offer_draw = 0;
    }
    print_message(OUT_ALWAYS, 1, 0, "move %s\n", text);
}

// True when the side to move has at least one legal move.
int has_legal_move() {
    for (int i = first_move[ply]; i < first_move[ply + 1]; i++) {
        if (make_move(move_stack[i].move)) {
            unmake_move();
            return 1;
        }
    }
    return 0;
}

// Only the kings, or the kings and one knight or bishop.
int insufficient_material() {
    if (piece_count == 2) return 1;
    if (piece_count != 3) return 0;
    int minors = type_count[KNIGHT + 6] + type_count[-KNIGHT + 6] + type_count[BISHOP + 6] +
                 type_count[-BISHOP + 6];
    return minors == 1;
}

// Mate, stalemate, three checks, draw claims and resignation; statistics
// after an own move.
void check_game_end() {
    const char* claim = nullptr;
    // The third check ends a three-check game at once, mate or not.
    const int three_checks = variant == VARIANT_3CHECK ? three_check_winner() : RESULT_UNKNOWN;
    if (three_checks != RESULT_UNKNOWN) {
        claim = three_checks == RESULT_WHITE_WINS ? "1-0 {White gives three checks}\n"
                                                  : "0-1 {Black gives three checks}\n";
    } else if (!has_legal_move()) {
        game_over = 1;
        if (!in_check)
            claim = "1/2-1/2 {Stalemate, Morvik escapes}\n";
        else if (side == BLACK)
            claim = computer_side == WHITE ? "1-0 {White mates, Morvik is happy}\n"
                                           : "1-0 {White mates, Morvik is sad}\n";
        else
            claim = computer_side == WHITE ? "0-1 {Black mates, Morvik is sad}\n"
                                           : "0-1 {Black mates, Morvik is happy}\n";
    } else if (count_repetitions() >= 2) {
        claim = "1/2-1/2 {Morvik claims draw by repetition}\n";
    } else if (fifty >= 100) {
        claim = "1/2-1/2 {Morvik claims draw by fifty move rule}\n";
    } else if (insufficient_material()) {
        claim = "1/2-1/2 {Morvik claims draw by Insufficient material}\n";
    } else if (resign_count >= 4) {
        claim = side == BLACK ? "0-1 {Morvik resigns}\n" : "1-0 {Morvik resigns}\n";
    }
    if (claim) {
        game_over = 1;
        declare_claimed_result(claim);
        print_message(OUT_ALWAYS, 1, 0, "%s", claim);
    }
    if (computer_side == -side) print_statistics();
}

// Search figures after an own move: console with "post", else the log only.
void print_statistics() {
    int kind = post_thinking ? OUT_USER : OUT_LOG;
    print_message(kind, 1, 0, "\nNodes:        %9lu\nQnodes:       %9lu\n", (unsigned long)search_nodes(),
                  (unsigned long)td.qnodes);
    // Nothing counts evaluation cut-offs yet, so the second figure equals the first.
    print_message(kind, 1, 1, "Eval:         %9lu\nEval cutoffs: %9lu\n", (unsigned long)eval_count,
                  (unsigned long)eval_count);
    if (td.fail_highs > 0)
        print_message(kind, 1, 1, "Moveordering: %9.1lf\n", 100.0 * td.first_move_fail_highs / td.fail_highs);
    if (time_control[tc_period].moves != 0) print_message(kind, 1, 1, "Moves left: %ld\n", (long)moves_to_go);
    long used = (clock_ms() - start_time) / 1000;
    long left = time_left / 1000;
    print_message(kind, 1, 1, "Time:  %3d:%02d\nClock: %3d:%02d seconds\n\n", int(used / 60), int(used % 60),
                  int(left / 60), int(left % 60));
    print_message(kind, 1, 1, "Hashtable probes:  %9ld/%9ld\nHashtable hits:    %9ld/%9ld\n\n",
                  (long)hash_probes, (long)pawn_probes, (long)hash_hits, (long)pawn_hits);
    print_message(kind, 1, 1, "TB probes: %9ld\nTB hits:   %9ld\n\n", (long)td.tb_probes, (long)td.tb_hits);
    print_message(kind, 1, 1, "ETC: %d/%d\n\n", int(td.etc_cutoffs), int(td.etc_tries));
}

// The console prompt: side and move number while idle, "E> " in edit mode;
// none before the first line of a session that no person types.
void show_prompt() {
    if (protocol != PROTOCOL_CONSOLE || !prompt_allowed) return;
    if (engine_state == STATE_IDLE) {
        int number = hply / 2 + 1 + ((hply & 1) && side > 0 ? 1 : 0);
        print_message(OUT_USER, 0, 1, "%c<%d>-> ", side >= 0 ? 'W' : 'B', number);
    } else if (engine_state == STATE_EDIT) {
        print_message(OUT_USER, 0, 1, "E> ");
    }
}
