// The engine's side of the tablebases: start-up and the probe made by the
// search, which turns the board into the kit's piece lists.
#include <new>

#include "knowledge/knowledge.h"
#include "knowledge/tb_format.h"
#include "shell/output.h"
#include "shell/settings.h"

// Registers the tables of the tbpath directories and gives the kit its cache.
void tb_init() {
    tb_max_men = tb_kit_init(engine_settings.tb_path);
    if (tb_max_men == 0) return;
    const int size = engine_settings.tb_cache;
    tb_cache_buffer = size > 0 ? new (std::nothrow) unsigned char[static_cast<unsigned>(size)] : nullptr;
    print_message(OUT_USER, 1, 0, "Including %d-man Endgame Table Bases\n", tb_max_men);
    // Without a buffer the kit reads through its own single block.
    if (!tb_cache_buffer) return;
    tb_kit_set_cache(tb_cache_buffer, size);
    print_message(OUT_USER, 1, 1, "EGTB cache size is %d bytes\n", size);
}

// Writes the kit squares of the men in bitboard into row k of list (a8
// first); returns how many men there are.
int tb_squares(int* list, int k, u64 bitboard) {
    int n = 0;
    while (bitboard) {
        const int sq = pop_lsb(bitboard);
        if (n < 3) list[3 * k + n] = flip[sq];
        ++n;
    }
    return n;
}

// The kit's value of the current position, or 32767.
int tb_probe() {
    for (int& c : tb_counts) c = 0;
    const u64 white[5] = {Whitepawns, Whiteknights, Whitebishops, Whiterooks, Whitequeens};
    const u64 black[5] = {Blackpawns, Blackknights, Blackbishops, Blackrooks, Blackqueens};
    for (int k = 0; k < 5; ++k) tb_counts[k] = tb_squares(tb_white_list, k, white[k]);
    tb_white_list[15] = flip[white_king_sq];
    for (int k = 0; k < 5; ++k) tb_counts[5 + k] = tb_squares(tb_black_list, k, black[k]);
    tb_black_list[15] = flip[black_king_sq];
    tb_probe_ep = ep_square == -1 ? 127 : flip[ep_square];
    tb_probe_table = tb_kit_find_table(tb_counts);
    tb_probe_side = -1;
    tb_probe_invert = 0;
    if (tb_probe_table == 0) return 32767;
    const int* first = tb_white_list;
    const int* second = tb_black_list;
    int t = tb_probe_table, s;
    if (t > 0) {
        s = side == WHITE ? 0 : 1;
        tb_probe_invert = 0;
    } else {
        t = -t;
        s = side == WHITE ? 1 : 0;
        first = tb_black_list;
        second = tb_white_list;
        tb_probe_invert = 1;
    }
    tb_probe_side = s;
    if (!tb_kit_registered(t, s)) return 32767;
    const tb_u32 index = tb_kit_index_function(t, s)(first, second, tb_probe_ep, tb_probe_invert);
    return tb_kit_probe(t, s, index);
}
