// Consistency check: compares the redundant forms of the position with each
// other and prints one line per disagreement. A debugging aid for make/unmake.
#include "board/board.h"
#include "shell/output.h"

// A bitboard with the name it carries in the messages.
struct NamedBoard {
    // Printed as is in the messages and never compared, so a rule may spell a name in its own way.
    // It stays nullptr in NONE, where no message is reached.
    const char* name;
    // A pointer and not a copy, so that one static table reads the current contents of the set at
    // every call. A null pointer, as in NONE, turns the test off for own and colour_board.
    const u64* bits;
};

// The boards each square content is tested against.
struct ContentRule {
    const char* man;     // "queen", ...; nullptr for empty squares and kings
    const char* colour;  // "white" / "black"
    // Both sets must contain the square. Empty squares have neither, and the kings have only the
    // colour set because no king bitboard exists.
    NamedBoard own, colour_board;
    // None of these sets may contain the square. Entries past the listed ones are zero-filled, so
    // their bits pointer is null.
    NamedBoard others[10];
    // Must equal the number of sets listed in others. The loop dereferences each entry without a
    // null test, so a larger count would crash and a smaller one would leave sets untested.
    int other_count;
};

// The names point at the main thread's sets: only it checks its board.
static const NamedBoard WP{"Whitepawns", &Whitepawns}, BP{"Blackpawns", &Blackpawns},
    WR{"Whiterooks", &Whiterooks}, BR{"Blackrooks", &Blackrooks}, WQ{"Whitequeens", &Whitequeens},
    BQ{"Blackqueens", &Blackqueens}, WPC{"Whitepieces", &Whitepieces}, BPC{"Blackpieces", &Blackpieces},
    WN{"Whiteknights", &Whiteknights}, BN{"Blackknights", &Blackknights}, WB{"Whitebishops", &Whitebishops},
    BB{"Blackbishops", &Blackbishops}, NONE{nullptr, nullptr};

// Rules by piece code + 6 (the king entries serve both kings).
static const ContentRule rules[13] = {
    {nullptr, "black", NONE, BPC, {WP, BP, WR, BR, WQ, BQ}, 6},
    {"queen", "black", BQ, BPC, {WQ, WPC, WP, BP, WR, BR}, 6},
    {"rook", "black", BR, BPC, {WR, WPC, WP, BP, WQ, BQ}, 6},
    {"bishop", "black", {"BlackBishops", &Blackbishops}, BPC,
     {{"Blackknight", &Blackknights}, WN, WB, WR, BR, WPC, WP, BP, WQ, BQ}, 10},
    {"knight", "black", BN, BPC, {{"Whiteknight", &Whiteknights}, WB, BB, WR, BR, WPC, WP, BP, WQ, BQ}, 10},
    {"pawn", "black", BP, BPC, {WP, WPC, WR, BR, WQ, BQ}, 6},
    {nullptr, nullptr, NONE, NONE, {WP, BP, WR, BR, WQ, BQ}, 6},
    {"pawn", "white", WP, WPC, {BP, BPC, WR, BR, WQ, BQ}, 6},
    {"knight", "white", WN, WPC, {{"Blackknight", &Blackknights}, WB, BB, WR, BR, BPC, WP, BP, WQ, BQ}, 10},
    {"bishop", "white", {"WhiteBishops", &Whitebishops}, WPC,
     {{"Blackknight", &Blackknights}, WN, BB, WR, BR, BPC, WP, BP, WQ, BQ}, 10},
    {"rook", "white", WR, WPC, {BR, BPC, WP, BP, WQ, BQ}, 6},
    {"queen", "white", WQ, WPC, {{"Blackqueen", &Blackqueens}, BPC, WP, BP, WR, BR}, 6},
    {nullptr, "white", NONE, WPC, {WP, BP, WR, BR, WQ, BQ}, 6},
};

// Prints every disagreement between the forms of the position; 1 if any.
int board_check() {
    // Call this on the main thread: board and the counters are those of the calling thread, while
    // the rules point at the main thread's sets.
    int found = 0;
    int sum[2] = {0, 0};
    int white_pawns = 0, black_pawns = 0, white_bishops = 0, black_bishops = 0;
    // Printing and marking go together, so the scan runs on after a disagreement and one call
    // lists them all.
    auto report = [&](const char* format, auto... values) {
        print_message(OUT_ALWAYS, 1, 1, format, values...);
        found = 1;
    };
    for (int s = 0; s < 64; s++) {
        int p = board[s];
        // 1. Occupancy in the ordinary and the rotated layouts.
        bool in_all = All & set_mask[s], in_r90 = R90 & set_mask_r90[s];
        // The same square sits at a different bit in each layout, so each needs its own mask
        // table.
        bool in_r45 = R45 & set_mask_r45[s], in_l45 = L45 & set_mask_l45[s];
        if (p != 0) {
            if (!in_all) report("All square %d should contain a piece: %d\n", s, p);
            if (!in_r90) report("R90 square %d should contain a piece: %d\n", s, p);
            if (!in_r45) report("R45 square %d should contain a piece: %d\n", s, p);
            if (!in_l45) report("L45 square %d should contain a piece: %d\n", s, p);
        } else {
            if (in_all) report("All square %d is set, but should be empty\n", s);
            if (in_r90) report("R90 square %d is set, but should be empty\n", s);
            if (in_r45) report("R45 square %d is set, but should be empty\n", s);
            if (in_l45) report("L45 square %d is set, but should be empty\n", s);
        }
        // 2. Piece boards of the content.
        if (p < -6 || p > 6) continue;
        // The range test above keeps the index within 0 to 12. A code of -4, for example, reads
        // entry 2, the black rook.
        const ContentRule& rule = rules[p + 6];
        // Kings need messages of their own, since their rules have no man name to print.
        bool king = p == KING || p == -KING;
        if (rule.own.bits && !(*rule.own.bits & set_mask[s]))
            report("%s square %d contains no %s\n", rule.own.name, s, rule.man);
        if (rule.colour_board.bits && !(*rule.colour_board.bits & set_mask[s])) {
            if (king) report("%s square %d should contain a piece\n", rule.colour_board.name, s);
            else report("%s square %d should contain a %s\n", rule.colour_board.name, s, rule.man);
        }
        for (int k = 0; k < rule.other_count; k++) {
            const NamedBoard& other = rule.others[k];
            if (!(*other.bits & set_mask[s])) continue;
            // The empty square comes first because its rule has neither colour nor man, and the
            // king next because it lacks the man. Only the last form may print both.
            if (p == 0) report("%s square %d is set, but square is empty\n", other.name, s);
            else if (king) report("%s square %d is set, but another piece is present\n", other.name, s);
            else report("%s square %d is set, but a %s %s is present\n", other.name, s, rule.colour, rule.man);
        }
        // 3. Totals.
        int kind = p < 0 ? -p : p;
        // Pawns are left out because pawn_mat holds them, and kings because piece_mat does not
        // count them.
        if (kind >= KNIGHT && kind <= QUEEN) sum[p > 0 ? EVAL_LIGHT : EVAL_DARK] += piece_value[kind];
        if (p == PAWN) white_pawns++;
        if (p == -PAWN) black_pawns++;
        if (p == BISHOP) white_bishops++;
        if (p == -BISHOP) black_bishops++;
    }
    // After the scan: totals, rotations, keys, counters.
    int pawn_value = piece_value[PAWN];
    // The division turns material into a number of pawns, but the message prints the undivided
    // material beside the count.
    if (pawn_mat[EVAL_LIGHT] / pawn_value != popcount(Whitepawns))
        report("pawn_mat[EVAL_LIGHT](%d) does not correspond with number of white pawns(%d)\n",
               pawn_mat[EVAL_LIGHT], popcount(Whitepawns));
    if (pawn_mat[EVAL_DARK] / pawn_value != popcount(Blackpawns))
        report("pawn_mat[EVAL_DARK](%d) does not correspond with number of black pawns(%d)\n", pawn_mat[EVAL_DARK],
               popcount(Blackpawns));
    // Counts every man, pawns and kings included: 32 in the start position.
    if (piece_count != popcount(All))
        report("piece_count(%d) does not correspond with number of pieces on the board(%d)\n", piece_count,
               popcount(All));
    if (pawn_count != popcount(Whitepawns | Blackpawns))
        report("pawn_count(%d) does not correspond with number of pieces on the board(%d)\n", pawn_count,
               popcount(Whitepawns | Blackpawns));
    if (piece_mat[EVAL_LIGHT] != sum[EVAL_LIGHT])
        report("piece_mat[EVAL_LIGHT](%d) does not correspond with total value of white pieces(%d)\n",
               piece_mat[EVAL_LIGHT], sum[EVAL_LIGHT]);
    if (piece_mat[EVAL_DARK] != sum[EVAL_DARK])
        report("piece_mat[EVAL_DARK](%d) does not correspond with total value of black pieces(%d)\n",
               piece_mat[EVAL_DARK], sum[EVAL_DARK]);
    // The rotations are rebuilt from All, not from board, so an error in All alone is reported
    // here again for the rotated boards.
    if (R90 != rotate_R90(All)) report("Bitboard R90 not correct\n");
    if (R45 != rotate_R45(All)) report("Bitboard R45 not correct\n");
    if (L45 != rotate_L45(All)) report("Bitboard L45 not correct\n");
    u64 key, pawn_key;
    // The keys are rebuilt with the current castling flags and en passant square taken as given,
    // so this tests the keys against them and not the flags themselves.
    compute_keys(key, pawn_key, castle_flags, ep_square);
    // Only the low 32 bits of the difference are printed, so keys that differ in the upper half
    // alone show 0.
    if (key != Hashkey) report("Hashkey not correct. Difference: %x\n", unsigned(u32(key ^ Hashkey)));
    if (pawn_key != PawnHashkey)
        report("Pawn Hashkey not correct. Difference: %x\n", unsigned(u32(pawn_key ^ PawnHashkey)));
    // The counters are indexed by piece code + 6, like the rules, and are compared with the
    // recount from the scan.
    if (type_count[PAWN + 6] != white_pawns)
        report("White Pawn counter not correct (%d ipv %d)\n", type_count[PAWN + 6], white_pawns);
    if (type_count[-PAWN + 6] != black_pawns)
        report("Black Pawn counter not correct (%d ipv %d)\n", type_count[-PAWN + 6], black_pawns);
    if (type_count[BISHOP + 6] != white_bishops)
        report("White Bishop counter not correct (%d ipv %d)\n", type_count[BISHOP + 6], white_bishops);
    if (type_count[-BISHOP + 6] != black_bishops)
        report("Black Bishop counter not correct (%d ipv %d)\n", type_count[-BISHOP + 6], black_bishops);
    return found;
}
