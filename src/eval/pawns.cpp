// Pawn structure: the per-colour pawn scan, outside passers, king shelter,
// and the pawn hash that caches all of it by pawn-and-king key.
#include "eval/eval.h"
#include "eval/eval_tables.h"
#include "eval/eval_view.h"
#include "shell/settings.h"

// True when relative square sq is on the board and in b.
static bool on(u64 b, int sq) { return sq >= 0 && sq < 64 && (b & bit(sq)); }

// The low half of the key picks the slot and the high half must match key_check, which tells apart
// positions that share a slot. The probe is counted even when the table has no entries. A hit
// points into the table itself, so a later store to the same slot changes what the caller sees.
PawnHashEntry* pawn_hash_probe(std::uint32_t key_lo, std::uint32_t key_hi) {
    pawn_probes++;
    if (pawn_hash_entries == 0) return nullptr;
    PawnHashEntry* e = &pawn_hash_table[key_lo & pawn_hash_mask];
    if (!e->valid || e->key_check != key_hi) return nullptr;
    pawn_hits++;
    return e;
}

void pawn_hash_store(const PawnHashEntry* record, std::uint32_t key_lo, std::uint32_t key_hi) {
    if (pawn_hash_entries == 0) return;
    PawnHashEntry* e = &pawn_hash_table[key_lo & pawn_hash_mask];
    *e = *record;
    // Set after the copy, because the copy overwrites the whole slot, these two fields included.
    e->key_check = key_hi;
    e->valid = 1;
}

// Scans the pawns of one colour into pawn_scratch (terms added with the colour's sign).
static void scan_pawns(const View& v) {
    PawnHashEntry& e = pawn_scratch;
    const int c = v.c;
    int score = 0;
    u64 weak = 0;
    u64 passer_square = ~u64(0);
    std::uint8_t passed = 0, candidates = 0, majority = 0, doubled = 0, isolated = 0;
    const u64 own_attacks = pawn_attacks_up(v.P);
    const u64 enemy_attacks = pawn_attacks_down(v.oP);
    const u64 pawns = v.P | v.oP;
    // Only pawns and kings are seen here: the record is cached under their key.
    const u64 pawns_kings = pawns | bit(v.k) | bit(v.ok);

    // 2. Duos, and again on ranks 5 to 8
    const u64 duos = v.P & (v.P << 1) & ~FILE_A;
    score += std::popcount(duos) + std::popcount(duos & RANKS_5_TO_8);

    // 3. Each pawn
    for (u64 b = v.P; b;) {
        const int s = pop_lsb(b), f = file_of(s), r = row_of(s);
        // 3.1 Doubled
        if (front_white[s] & v.P) doubled |= std::uint8_t(1 << f);
        // 3.2 Support, backward, isolated, weak
        const u64 beside = adjacent_files[f] & v.P;
        bool weak_test = false;
        if (beside) {
            if (!(beside & (row_bb(r) | rows_below[r])) && !(front_white[s] & v.P)) {
                score += BACKWARD[s];
                weak_test = true;
            }
        } else {
            score += ISOLATED[f];
            isolated |= std::uint8_t(1 << f);
            weak_test = true;
        }
        if (weak_test && on(enemy_attacks, s - 8) && !on(v.oP, s - 8)) weak |= bit(s);
        // 3.3 Passed
        if (!(passed_white[s] & v.oP) && !(front_white[s] & v.P)) {
            passed |= std::uint8_t(1 << f);
            if (row_of(v.k) <= r) score += ESCORT[r] >> (distance[v.k][s] - 1);
            passer_square &= square_zone[s];
            continue;
        }
        // 3.4 Candidates: blocked, then the two levers
        bool candidate = false;
        if (on(v.oP, s - 8) && r >= 1 && r <= 3 && (passed_white[s] & pawns) == bit(s - 8)) {
            const u64 blocker = bit(s - 8);
            if (f >= 1 && (on(v.P, s - 1) || (on(v.P, s + 7) && !on(pawns_kings, s - 1))) &&
                !(passed_white[s - 1] & pawns & ~blocker))
                candidate = true;
            else if (f <= 6 && (on(v.P, s + 1) || (on(v.P, s + 9) && !on(pawns_kings, s + 1))) &&
                     !(passed_white[s + 1] & pawns & ~blocker))
                candidate = true;
            if (candidate) passer_square &= big_square_zone[s];
        }
        if (!candidate && f <= 6 && on(v.oP, s - 7) && on(v.P, s + 9) &&
            (passed_white[s] & pawns) == bit(s - 7)) {
            candidate = true;
            passer_square &= square_zone[s];
        }
        if (!candidate && f >= 1 && on(v.oP, s - 9) && on(v.P, s + 7) &&
            (passed_white[s] & pawns) == bit(s - 9)) {
            candidate = true;
            passer_square &= square_zone[s];
        }
        if (candidate) {
            candidates |= std::uint8_t(1 << f);
            continue;
        }
        // 3.5 Majority with a right-hand neighbour against a single pawn
        if (f <= 6) {
            if (f >= 1 && (v.oP & file_bb(f - 1))) continue;
            if (f + 2 <= 7 && (v.oP & file_bb(f + 2))) continue;
            if ((on(v.P, s - 7) || on(v.P, s + 1) || on(v.P, s + 9)) &&
                std::popcount(passed_white[s] & v.oP) == 1)
                majority |= std::uint8_t(1 << f);
        }
    }
    // 4. Connected passers, majorities beside passers, passer square
    const std::uint8_t connected = passed & std::uint8_t((passed << 1) | (passed >> 1));
    majority &= std::uint8_t(~(passed | (passed >> 1)));

    e.passed[c] = passed;
    e.connected_passed[c] = connected;
    e.candidates[c] = candidates;
    e.majority_candidates[c] = majority;
    e.doubled[c] = doubled;
    e.isolated[c] = isolated;
    e.weak_pawns |= real_bb(v, weak);
    if (c == EVAL_LIGHT) {
        e.white_pawn_attacks = own_attacks;
        e.white_passer_square = passer_square;
    } else {
        e.black_pawn_attacks = real_bb(v, own_attacks);
        e.black_passer_square = real_bb(v, passer_square);
    }
    e.score = std::int16_t(e.score + v.sign * score);
}

void evaluate_white_pawns() { scan_pawns(make_view(EVAL_LIGHT)); }
void evaluate_black_pawns() { scan_pawns(make_view(EVAL_DARK)); }

// Shelter of one file in front of the king of view v.
static int shelter_file_view(const View& v, int file) {
    const int s = square_at(row_of(v.k), file);
    const u64 filebb = file_bb(file);
    const u64 weak_own = real_bb(v, pawn_entry->weak_pawns) & v.P;
    const bool weak = weak_own & filebb;
    const u64 own_attacks = pawn_attacks_up(v.P);
    int value;
    // Pawn part
    if (!(v.P & filebb & (row_bb(row_of(s)) | rows_above[row_of(s)])))
        value = -20;
    else if (on(v.P, s - 8))
        value = ((on(v.P, s - 16) && on(own_attacks, s - 16)) ? 11 : 5) - (weak ? 12 : 0);
    else if (on(v.P, s))
        value = weak ? -7 : 5;
    else if (on(v.P, s - 16))
        value = weak ? -22 : -10;
    else
        value = weak ? -24 : -16;
    // Storm part
    if (!(v.oP & filebb) || row_of(v.k) <= 3) {
        value -= 19;
    } else {
        // An enemy pawn held up by an own man and attacking no own man counts
        // half; the men seen are pawns and the king, which the record's key covers.
        const u64 own = v.P | bit(v.k);
        auto storm = [&](int dist, int full, int half) {
            const int p = s - 8 * dist;
            const bool held = on(own, p + 8) && !(pawn_attacks_down(bit(p)) & own);
            return held ? half : full;
        };
        if (on(v.oP, s - 16))
            value += storm(2, -10, -5);
        else if (on(v.oP, s - 24))
            value += storm(3, -6, -3);
        else if (on(v.oP, s - 32))
            value += storm(4, -2, -1);
    }
    return value;
}

int shelter_file(int colour, int file) {
    return shelter_file_view(make_view(colour == BLACK ? EVAL_DARK : EVAL_LIGHT), file);
}

// Shelter of the king of view v; sets the opposite-wings flag.
static int king_shelter_view(const View& v) {
    const int f = file_of(v.k);
    auto queen_wing = [&] {
        return shelter_file_view(v, 0) + shelter_file_view(v, 1) + shelter_file_view(v, 2) / 2;
    };
    auto king_wing = [&] {
        return shelter_file_view(v, 7) + shelter_file_view(v, 6) + shelter_file_view(v, 5) / 2;
    };
    if (f <= 2) {
        // Besides returning a value, this writes to the current record, so pawn_entry must be set
        // before the call.
        if (file_of(v.ok) >= 5) pawn_entry->flags |= 1;
        return queen_wing();
    }
    if (f >= 6) {
        if (file_of(v.ok) <= 2) pawn_entry->flags |= 1;
        return king_wing();
    }
    // Centre: open files next to the king, then halfway to a better wing
    const u64 weak_own = real_bb(v, pawn_entry->weak_pawns) & v.P;
    // The king is on files 3 to 5, so both neighbours exist. idx runs from 0 to 10: a fully open
    // king file alone gives 3 + 1 = 4.
    int idx = 0, pen = 0;
    for (int x = f - 1; x <= f + 1; x++) {
        const u64 fb = file_bb(x);
        if (v.P & fb) {
            if (weak_own & fb) pen -= 21;
        } else {
            idx += x == f ? 3 : 2;
        }
        if (!(v.oP & fb)) idx += 1;
    }
    int value = pen + OPEN_KING[idx];
    if (v.castle_k || f == 5) {
        const int k = king_wing();
        if (k > value) value += (k - value) / 2;
    }
    // Compares with the value already raised by the king wing: -40 with a king wing of -10 becomes
    // -25, and a queen wing of -15 then makes it -20.
    if (v.castle_q || f == 3) {
        const int q = queen_wing();
        if (q > value) value += (q - value) / 2;
    }
    return value;
}

// Takes a real board square and tries the king there, leaving the enemy king in place. The result
// is not scaled by pawnshield, unlike the shelters in the record.
int king_shelter(int colour, int king_sq) {
    View v = make_view(colour == BLACK ? EVAL_DARK : EVAL_LIGHT);
    v.k = king_sq ^ v.fl;
    return king_shelter_view(v);
}

// Outside passer bits of one wing: files in order from the edge.
static void outside_wing(PawnHashEntry& e, const int files[3], int towards_centre, int white_bit,
                         int black_bit) {
    // The first file from the edge that holds a pawn decides the wing. A passed b pawn counts if
    // the a file is empty and no enemy pawn stands on b or c.
    for (int i = 0; i < 3; i++) {
        const int f = files[i];
        const u64 fb = file_bb(f), next = file_bb(f + towards_centre);
        if (Whitepawns & fb) {
            if ((e.passed[EVAL_LIGHT] >> f & 1) && !(Blackpawns & (fb | next)))
                e.outside_passers |= std::uint8_t(white_bit);
            return;
        }
        if (Blackpawns & fb) {
            if ((e.passed[EVAL_DARK] >> f & 1) && !(Whitepawns & (fb | next)))
                e.outside_passers |= std::uint8_t(black_bit);
            return;
        }
    }
}

int evaluate_pawns() {
    // The shelter of a king in the centre depends on its castling rights, so
    // the rights are part of the record's key: a record made under other
    // rights would otherwise make the score depend on what the table holds.
    const std::uint32_t castle_mix = std::uint32_t(castle_flags) * 0x9E3779B9u;
    const std::uint32_t key_lo = std::uint32_t(PawnHashkey) ^ castle_mix;
    const std::uint32_t key_hi = std::uint32_t(PawnHashkey >> 32) ^ castle_flags;
    // 1. Probe
    if (PawnHashEntry* hit = pawn_hash_probe(key_lo, key_hi)) {
        pawn_entry = hit;
        return hit->score;
    }
    // 2. Fresh record
    pawn_entry = &pawn_scratch;
    PawnHashEntry& e = pawn_scratch;
    e = PawnHashEntry{};
    e.colour_balance = std::int8_t(std::popcount(Whitepawns & LIGHT_SQUARES) -
                                   std::popcount(Whitepawns & DARK_SQUARES) +
                                   std::popcount(Blackpawns & DARK_SQUARES) -
                                   std::popcount(Blackpawns & LIGHT_SQUARES));
    // 3. Both colours
    evaluate_white_pawns();
    evaluate_black_pawns();
    // 4. Outside passers
    if (e.passed[EVAL_LIGHT] | e.passed[EVAL_DARK]) {
        static constexpr int queen_files[3] = {0, 1, 2}, king_files[3] = {7, 6, 5};
        outside_wing(e, queen_files, 1, 1, 4);
        outside_wing(e, king_files, -1, 2, 8);
    }
    // 5. Shelters, scaled
    e.white_shelter = std::int16_t(king_shelter_view(make_view(EVAL_LIGHT)) * engine_settings.pawnshield / 100);
    e.black_shelter = std::int16_t(king_shelter_view(make_view(EVAL_DARK)) * engine_settings.pawnshield / 100);
    // 6. Store
    pawn_hash_store(&e, key_lo, key_hi);
    return e.score;
}
