// "setboard" on any text of at most 255 characters (the longest argument the
// grammar hands on), in each played variant. A position accepted as legal
// must be one a game can reach and pass the consistency check, and every legal
// move made and taken back must restore the keys.
#include "fuzz_support.h"
#include "interface/handlers.h"
#include "interface/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_engine_init();
    if (size == 0) return 0;
    // The first byte picks the variant, which decides how castling rights read.
    static constexpr int variants[3] = {VARIANT_NORMAL, VARIANT_FRC, VARIANT_3CHECK};
    variant = variants[data[0] % 3];
    const std::string fen = fuzz_text(data + 1, size - 1, 255);
    if (setboard(fen.c_str()) == 1) {
        // An accepted position has one king a side and no pawn on a back rank.
        if (type_count[KING + 6] != 1 || type_count[-KING + 6] != 1) __builtin_trap();
        if ((Whitepawns | Blackpawns) & (rank_mask[0] | rank_mask[7])) __builtin_trap();
        if (king_in_check(xside)) __builtin_trap();
        if (board_check() != 0) __builtin_trap();
        ply = 0;
        generate_moves();
        const u64 key = Hashkey, pawn_key = PawnHashkey;
        for (int i = first_move[0]; i < first_move[1]; ++i) {
            if (!make_move(move_stack[i].move)) continue;
            if (board_check() != 0) __builtin_trap();
            unmake_move();
            if (Hashkey != key || PawnHashkey != pawn_key) __builtin_trap();
            if (board_check() != 0) __builtin_trap();
        }
        // A short perft walks make and unmake one level deeper.
        perft(2);
        if (Hashkey != key) __builtin_trap();
    }
    new_game();
    variant = VARIANT_NORMAL;
    fuzz_drain_output();
    return 0;
}
