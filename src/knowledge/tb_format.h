// Endgame tables of our own: the catalogue of tables, the index of a
// position in its table, the value bytes and the file format (".nbw" with the
// table's first side to move, ".nbb" with its second side to move).
//
// Squares here are the table squares a1 = 0, b1 = 1, ..., h8 = 63. A table
// lists its men as piece codes: +6 / -6 the kings of the first and second
// side, +1..+5 (pawn, knight, bishop, rook, queen) the first side's men and
// -1..-5 the second side's, the first side's strongest man first. The first
// side's pawns always move towards rank 8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using tb_u8 = std::uint8_t;
using tb_u32 = std::uint32_t;
using tb_u64 = std::uint64_t;

constexpr int TB_MEN_MAX = 4;
constexpr int TB_NO_EP = 127;
constexpr int TB_NO_RESULT = 32767;

// Value bytes in the files: 0 draw, 1..127 the mover mates in that many
// moves, 128 + k the mover is mated after k own moves, 255 no position.
constexpr tb_u8 TB_BYTE_NONE = 255;
constexpr tb_u8 TB_BYTE_LOSS = 128;

struct TbMaterial {
    char name[8];                // "kqkr": first side, then second side
    int men;                     // kings included
    std::int8_t code[TB_MEN_MAX];
    std::int8_t counts[10];      // men per kind without kings, as in tb_counts
    bool pawns;                  // any pawn: left-right symmetry only
    bool both_pawns;             // pawns on both sides: en passant positions exist
    tb_u32 entries;              // positions per side to move
};

// Builds a catalogue entry from its name.
constexpr TbMaterial tb_material(const char* name) {
    TbMaterial m{};
    int n = 0, second = -1;
    for (int i = 0; name[i]; ++i) {
        m.name[i] = name[i];
        int kind = 0;
        switch (name[i]) {
            case 'p': kind = 1; break;
            case 'n': kind = 2; break;
            case 'b': kind = 3; break;
            case 'r': kind = 4; break;
            case 'q': kind = 5; break;
            default: ++second; continue;  // a king starts a side
        }
        const int c = second ? -kind : kind;
        m.counts[(second ? 5 : 0) + kind - 1]++;
        if (kind == 1) m.pawns = true;
        m.code[2 + n++] = static_cast<std::int8_t>(c);
    }
    m.code[0] = 6;
    m.code[1] = -6;
    m.men = 2 + n;
    m.both_pawns = m.counts[0] > 0 && m.counts[5] > 0;
    tb_u32 e = m.pawns ? 32 : 10;
    for (int i = 1; i < m.men; ++i) e *= 64;
    m.entries = e;
    return m;
}

// Every table the kit knows, in an order in which each table's captures and
// promotions lead only to tables listed before it. Table number t is the
// position in this list plus one.
inline constexpr TbMaterial TB_TABLES[] = {
    tb_material("kqk"),  tb_material("krk"),  tb_material("kbk"),  tb_material("knk"),
    tb_material("kpk"),  tb_material("kqqk"), tb_material("kqrk"), tb_material("kqbk"),
    tb_material("kqnk"), tb_material("krrk"), tb_material("krbk"), tb_material("krnk"),
    tb_material("kbbk"), tb_material("kbnk"), tb_material("knnk"), tb_material("kqkq"),
    tb_material("kqkr"), tb_material("kqkb"), tb_material("kqkn"), tb_material("krkr"),
    tb_material("krkb"), tb_material("krkn"), tb_material("kbkb"), tb_material("kbkn"),
    tb_material("knkn"), tb_material("kqpk"), tb_material("krpk"), tb_material("kbpk"),
    tb_material("knpk"), tb_material("kqkp"), tb_material("krkp"), tb_material("kbkp"),
    tb_material("knkp"), tb_material("kppk"), tb_material("kpkp"),
};
constexpr int TB_TABLE_COUNT = sizeof TB_TABLES / sizeof TB_TABLES[0];

// Table number for counts in tb_counts order: t > 0 as given, t < 0 with the
// colours exchanged, 0 when the catalogue has no such table.
int tb_table_for_counts(const int* counts);
// Table number by name ("kqkr"), or 0.
int tb_table_by_name(const char* name);

// Canonical index of a position: sq[] in the table's man order (an en
// passant pawn already moved to its code square, see tb_ep_code). Applies
// the board's symmetries and orders men of the same kind.
tb_u32 tb_pack(const TbMaterial& m, const int* sq);
// The squares stored at an index (the inverse of the packing before symmetry).
void tb_unpack(const TbMaterial& m, tb_u32 index, int* sq);
// Marks an en passant right: when the side s (0 first, 1 second) may take
// the pawn that just made a double step past ep, that pawn's square becomes
// its code square on rank 1 (first side's pawn) or rank 8 (second side's).
void tb_ep_code(const TbMaterial& m, int* sq, int s, int ep);

// Conversions of a value byte.
int tb_byte_to_value(tb_u8 b);

// File format: a 48-byte header, one checksum per data block, the data.
constexpr int TB_HEADER_SIZE = 48;
constexpr tb_u32 TB_VERSION = 1;
constexpr tb_u32 TB_BLOCK = 8192;
inline constexpr char TB_MAGIC[8] = {'M', 'O', 'R', 'V', 'K', 'T', 'B', 'L'};

struct TbHeader {
    tb_u32 version, side, men;
    tb_u8 counts[10];
    tb_u64 entries;
    tb_u32 block;
    tb_u32 checksum;  // over header bytes 0..43 and the block checksums
};

tb_u32 tb_checksum(const tb_u8* data, std::size_t n, tb_u32 seed = 2166136261u);
void tb_header_put(tb_u8* buf, const TbHeader& h);
// Reads a header; 0 when the magic is not ours.
int tb_header_get(const tb_u8* buf, TbHeader& h);
// Why a header does not describe table t, side s in a file of file_size
// bytes, or nullptr when it does (the checksum is checked separately).
const char* tb_header_problem(const TbHeader& h, int t, int s, long long file_size);
// File name of table t, side s: "<name>.nbw" or "<name>.nbb".
void tb_file_name(int t, int s, char* out, std::size_t size);
// Writes table t, side s with its header and checksums; 1 on success.
int tb_write_file(const char* path, int t, int s, const tb_u8* data);
// Reads and checks a whole table file; 1 on success, else 0 with out empty.
int tb_read_file(const char* path, int t, int s, std::vector<tb_u8>& out);

// Index function handed out by the kit: (first list, second list, kit en
// passant square, invert flag) -> index.
using TbIndexFunction = tb_u32 (*)(const int*, const int*, int, int);

// The kit's operations.
int tb_kit_init(const char* paths);
int tb_kit_set_cache(void* buffer, long size);
int tb_kit_find_table(const int* counts);
int tb_kit_registered(int t, int s);
TbIndexFunction tb_kit_index_function(int t, int s);
int tb_kit_probe(int t, int s, tb_u32 index);
// 0 silences the kit's own error messages (tools and fuzzing).
inline int tb_kit_messages = 1;
// Block reads from the files since the kit started (cache misses).
inline long tb_kit_block_reads = 0;

// The generator: values of table t for both sides to move, built by
// retrograde analysis. Tables it needs for captures and promotions are read
// from dir (when given) or generated first. Returns the two byte arrays, or
// nullptr when memory runs out.
const std::vector<tb_u8>* tb_generated(int t);
// Where tb_generated reads and writes table files ("" keeps them in memory).
void tb_generator_dir(const char* dir, int write_files);
// Drops every generated table from memory except the 3-man ones.
void tb_generator_release();
inline int tb_generator_verbose = 0;
