// The catalogue look-ups and the index of a position in its table.
#include <cstring>
#include <utility>

#include "knowledge/tb_format.h"

namespace {

// Slot of a first-side king square: the triangle a1-d1-d4 for tables
// without pawns (10 slots), files a-d for tables with pawns (32 slots).
struct KingSlots {
    int tri[64];
    int tri_square[10];
    KingSlots() : tri{}, tri_square{} {
        int n = 0;
        for (int sq = 0; sq < 64; ++sq) {
            const int f = sq & 7, r = sq >> 3;
            tri[sq] = -1;
            if (f <= 3 && r <= f) {
                tri[sq] = n;
                tri_square[n++] = sq;
            }
        }
    }
};
const KingSlots king_slots;

// One of the eight symmetries of the board: bit 0 mirrors the files, bit 1
// the ranks, bit 2 then swaps file and rank.
inline int transform(int sq, int m) {
    int f = sq & 7, r = sq >> 3;
    if (m & 1) f ^= 7;
    if (m & 2) r ^= 7;
    if (m & 4) std::swap(f, r);
    return r * 8 + f;
}

// Index of squares that are already in their symmetric form.
tb_u32 pack_plain(const TbMaterial& m, int* s) {
    if (m.men == 4 && m.code[2] == m.code[3] && s[2] > s[3]) std::swap(s[2], s[3]);
    tb_u32 idx = static_cast<tb_u32>(m.pawns ? (s[0] >> 3) * 4 + (s[0] & 7) : king_slots.tri[s[0]]);
    for (int i = 1; i < m.men; ++i) idx = idx * 64 + static_cast<tb_u32>(s[i]);
    return idx;
}

}  // namespace

// Table number for counts in tb_counts order (sign tells the colours).
int tb_table_for_counts(const int* counts) {
    for (int t = 0; t < TB_TABLE_COUNT; ++t) {
        const TbMaterial& m = TB_TABLES[t];
        bool same = true, swapped = true;
        for (int k = 0; k < 10; ++k) {
            if (counts[k] != m.counts[k]) same = false;
            if (counts[k] != m.counts[(k + 5) % 10]) swapped = false;
        }
        if (same) return t + 1;
        if (swapped) return -(t + 1);
    }
    return 0;
}

// Table number by name, or 0.
int tb_table_by_name(const char* name) {
    for (int t = 0; t < TB_TABLE_COUNT; ++t)
        if (std::strcmp(TB_TABLES[t].name, name) == 0) return t + 1;
    return 0;
}

// Canonical index: the first-side king brought into its slot area, ties on
// the diagonal broken by taking the smaller of the two indexes.
tb_u32 tb_pack(const TbMaterial& m, const int* sq) {
    int s[TB_MEN_MAX] = {};
    if (m.pawns) {
        const int mir = (sq[0] & 7) > 3 ? 7 : 0;
        for (int i = 0; i < m.men; ++i) s[i] = (sq[i] & 63) ^ mir;
        return pack_plain(m, s);
    }
    const int f = sq[0] & 7, r = (sq[0] >> 3) & 7;
    int mode = (f > 3 ? 1 : 0) | (r > 3 ? 2 : 0);
    const int f2 = (mode & 1) ? f ^ 7 : f, r2 = (mode & 2) ? r ^ 7 : r;
    if (r2 > f2) mode |= 4;
    for (int i = 0; i < m.men; ++i) s[i] = transform(sq[i] & 63, mode);
    tb_u32 best = pack_plain(m, s);
    if (r2 == f2) {
        for (int i = 0; i < m.men; ++i) s[i] = transform(sq[i] & 63, mode | 4);
        const tb_u32 other = pack_plain(m, s);
        if (other < best) best = other;
    }
    return best;
}

// Squares stored at an index.
void tb_unpack(const TbMaterial& m, tb_u32 index, int* sq) {
    for (int i = m.men - 1; i >= 1; --i) {
        sq[i] = static_cast<int>(index % 64);
        index /= 64;
    }
    const int slot = static_cast<int>(index);
    sq[0] = m.pawns ? (slot / 4) * 8 + slot % 4 : king_slots.tri_square[slot % 10];
}

// Moves a pawn that may be taken en passant to its code square.
void tb_ep_code(const TbMaterial& m, int* sq, int s, int ep) {
    if (!m.both_pawns || ep < 0 || ep > 63) return;
    // Side s moves; the other side's pawn stands just beyond the ep square.
    const int ep_rank = s == 0 ? 5 : 2;
    if ((ep >> 3) != ep_rank) return;
    const int pawn_sq = s == 0 ? ep - 8 : ep + 8;
    const int their_pawn = s == 0 ? -1 : 1;
    int victim = -1, taker = 0;
    for (int i = 2; i < m.men; ++i) {
        if (m.code[i] == their_pawn && sq[i] == pawn_sq) victim = i;
        if (m.code[i] == -their_pawn && (sq[i] >> 3) == (pawn_sq >> 3) &&
            ((sq[i] & 7) - (pawn_sq & 7) == 1 || (sq[i] & 7) - (pawn_sq & 7) == -1))
            taker = 1;
    }
    if (victim >= 0 && taker) sq[victim] = (ep & 7) + (s == 0 ? 56 : 0);
}

// Kit value of a value byte.
int tb_byte_to_value(tb_u8 b) {
    if (b == 0) return 0;
    if (b == TB_BYTE_NONE) return TB_NO_RESULT;
    if (b < TB_BYTE_LOSS) return 32767 - b;
    return (b - TB_BYTE_LOSS) - 32766;
}
