// The one global position: squares, piece codes, the move word, every
// bitboard, counter and key of the position, the game history and the
// tables built at start-up. Every other subsystem includes this header.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "shell/piece_values.h"

using u64 = std::uint64_t;
using u32 = std::uint32_t;

// ---------------------------------------------------------------------------
// Squares, colours and piece codes
// ---------------------------------------------------------------------------
// square = 8 * row + file; row 0 is rank 8, row 7 is rank 1 (a8 = 0, h1 = 63).
constexpr int A8 = 0, B8 = 1, C8 = 2, D8 = 3, E8 = 4, F8 = 5, G8 = 6, H8 = 7;
constexpr int A1 = 56, B1 = 57, C1 = 58, D1 = 59, E1 = 60, F1 = 61, G1 = 62, H1 = 63;

constexpr int row_of(int sq) { return sq >> 3; }
constexpr int file_of(int sq) { return sq & 7; }

constexpr int WHITE = 1, BLACK = -1;
constexpr int EVAL_LIGHT = 0, EVAL_DARK = 1;


constexpr int MAXPLY = 64;
constexpr int MAX_GAME_PLIES = 800;
constexpr int MAX_MOVES = 218;  // most legal moves any chess position can have
// Room for one generation of pseudo-legal moves; generation is refused when
// the stack has less than this left.
constexpr int GEN_RESERVE = 384;
// 64 plies of 218 moves each fit, plus the reserve of the last generation.
constexpr int MOVE_STACK_SIZE = MAXPLY * MAX_MOVES + GEN_RESERVE;
constexpr int FEN_MAX_LENGTH = 255;

// ---------------------------------------------------------------------------
// Move word: from (bits 0-7), to (8-15), promotion (16-23), flags (24-31)
// ---------------------------------------------------------------------------
constexpr u32 F_CAPTURE = 0x01, F_CASTLE = 0x02, F_EP = 0x04, F_DOUBLE = 0x08,
              F_PAWN = 0x10, F_PROMO = 0x20, F_NULL = 0x80;

constexpr u32 make_move_word(int from, int to, int promo, u32 flags) {
    return u32(from & 0xFF) | (u32(to & 0xFF) << 8) | (u32(promo & 0xFF) << 16) | (flags << 24);
}
constexpr int move_from(u32 m) { return int(m & 0xFF); }
constexpr int move_to(u32 m) { return int((m >> 8) & 0xFF); }
constexpr int move_promo(u32 m) { return int((m >> 16) & 0xFF); }
constexpr u32 move_flags(u32 m) { return m >> 24; }

inline u32 NOMOVE = 0;
inline u32 NULLMOVE = make_move_word(0, 0, 0, F_NULL);

struct MoveEntry {
    u32 move;
    std::int32_t score;
};

// One undo record per made move; record i describes the position before move i.
struct HistoryRecord {
    u64 hashkey;
    u64 pawn_hashkey;
    u64 r90, r45, l45;
    int piece_mat_dark, piece_mat_light, pawn_mat_dark, pawn_mat_light;
    int king_phase0, king_phase1;
    u32 move;
    int ep_square, fifty, in_check;
    std::int8_t captured;
    std::uint8_t castle_flags;
    int checks_given0, checks_given1;
};

// ---------------------------------------------------------------------------
// Position globals (written only by set-up and make/unmake), one
// position per search thread
// ---------------------------------------------------------------------------
inline thread_local int board[64]{};
inline thread_local u64 Whitepawns{}, Blackpawns{}, Whiteknights{}, Blackknights{}, Whitebishops{},
    Blackbishops{}, Whiterooks{}, Blackrooks{}, Whitequeens{}, Blackqueens{};
inline thread_local u64 Whitepieces{}, Blackpieces{};
inline thread_local int white_king_sq = -1, black_king_sq = -1;
inline thread_local u64 All{}, R90{}, R45{}, L45{};
inline thread_local int pawn_mat[2]{}, piece_mat[2]{};
inline thread_local int piece_count{}, pawn_count{};
inline thread_local int type_count[13]{};
inline thread_local std::uint8_t castle_flags{};
inline thread_local int castle_rook[4]{};  // [0] W queen-side, [1] B queen-side, [2] W king-side, [3] B king-side
inline thread_local int castle_king_from[2]{};
inline thread_local int ep_square = -1;
inline thread_local int fifty{};
// Number of the first full move of the game (from a set-up FEN, else 1);
// game-level, shared by the search threads.
inline int start_move_number = 1;
// Counts the positions set up (new game, FEN, edit mode): what belongs to
// one game can tell it from the next.
inline unsigned setup_count{};
inline thread_local int in_check{};
inline thread_local u64 Hashkey{}, PawnHashkey{};
inline thread_local int king_phase[2]{};
inline thread_local int checks_given[2]{};
inline thread_local int side = WHITE, xside = BLACK;
inline thread_local int ply{}, hply{};
inline thread_local int first_move[MAXPLY + 2]{};  // ply 0..64 and the end of the last list
inline thread_local std::array<MoveEntry, MOVE_STACK_SIZE> move_stack{};
inline thread_local std::array<HistoryRecord, MAX_GAME_PLIES> game_history{};
inline thread_local int rep_table[4096]{};

// Every position global of one thread, for a search thread to start from
// the position of another (board/position_copy.cpp).
struct PositionCopy {
    int board[64];
    u64 bits[12];  // the ten piece sets and the two colour sets
    int white_king_sq, black_king_sq;
    u64 All, R90, R45, L45;
    int pawn_mat[2], piece_mat[2], piece_count, pawn_count, type_count[13];
    std::uint8_t castle_flags;
    int castle_rook[4], castle_king_from[2], ep_square, fifty, in_check;
    u64 Hashkey, PawnHashkey;
    int king_phase[2], checks_given[2], side, ply, hply;
    int first_move[MAXPLY + 2];
    std::array<MoveEntry, MOVE_STACK_SIZE> move_stack;
    std::array<HistoryRecord, MAX_GAME_PLIES> game_history;
    int rep_table[4096];
};
// Fills `copy` from this thread's position, or this thread's position from it.
void save_position(PositionCopy& copy);
void load_position(const PositionCopy& copy);

// The game variant being played (set by the command interface).
constexpr int VARIANT_NORMAL = 0, VARIANT_NOCASTLE = 2, VARIANT_FRC = 3, VARIANT_3CHECK = 12;
inline int variant = VARIANT_NORMAL;

// ---------------------------------------------------------------------------
// Values and phases
// ---------------------------------------------------------------------------
inline int phase_limit[4]{};
inline int flip[64]{};

// ---------------------------------------------------------------------------
// Tables built at start-up
// ---------------------------------------------------------------------------
inline u64 zobrist[64][13]{};
inline u64 set_mask[64]{}, clear_mask[64]{};
inline u64 set_mask_r90[64]{}, clear_mask_r90[64]{};
inline u64 set_mask_r45[64]{}, clear_mask_r45[64]{};
inline u64 set_mask_l45[64]{}, clear_mask_l45[64]{};
inline int shift45[64]{}, shiftL45[64]{};
inline int mask45[64]{}, maskL45[64]{};
inline u64 knight_attacks[64]{}, king_attacks[64]{};
inline u64 bishop_attacks[64]{}, rook_attacks[64]{}, queen_attacks[64]{};
inline u64 rank_attacks[64][256]{}, file_attacks[64][256]{};
inline u64 diag45_attacks[64][256]{}, diag315_attacks[64][256]{};
inline u64 white_pawn_attackers[64]{}, black_pawn_attackers[64]{};
inline u64 between[64][64]{};
inline int distance[64][64]{};
inline u64 file_mask[8]{}, rank_mask[8]{};
inline u64 adjacent_files[8]{}, file_and_adjacent[8]{};
inline u64 rows_above[8]{}, rows_below[8]{};
inline u64 front_white[64]{}, front_black[64]{};
inline u64 passed_white[64]{}, passed_black[64]{};
// castle_masks[layout][k]: layout 0 R90, 1 R45, 2 L45; k 0 White king-side,
// 1 White queen-side, 2 Black king-side, 3 Black queen-side.
inline u64 castle_masks[3][4]{};

// ---------------------------------------------------------------------------
// Bit helpers and slider lookups
// ---------------------------------------------------------------------------
inline int lsb(u64 b) { return std::countr_zero(b); }
inline int msb(u64 b) { return 63 - std::countl_zero(b); }
inline int popcount(u64 b) { return std::popcount(b); }
inline int pop_lsb(u64& b) {
    int s = std::countr_zero(b);
    b &= b - 1;
    return s;
}

inline u64 rank_attack_set(int sq) { return rank_attacks[sq][(All >> (sq & ~7)) & 255]; }
inline u64 file_attack_set(int sq) { return file_attacks[sq][(R90 >> (8 * (sq & 7))) & 255]; }
inline u64 diag45_attack_set(int sq) { return diag45_attacks[sq][(R45 >> shift45[sq]) & mask45[sq]]; }
inline u64 diag315_attack_set(int sq) {
    return diag315_attacks[sq][(L45 >> shiftL45[sq]) & maskL45[sq]];
}
inline u64 bishop_attack_set(int sq) { return diag45_attack_set(sq) | diag315_attack_set(sq); }
inline u64 rook_attack_set(int sq) { return rank_attack_set(sq) | file_attack_set(sq); }
inline u64 queen_attack_set(int sq) { return bishop_attack_set(sq) | rook_attack_set(sq); }

// ---------------------------------------------------------------------------
// Tables and keys (tables.cpp, zobrist.cpp)
// ---------------------------------------------------------------------------
u32 random32();
void init_zobrist();
void init_geometry();
void init_attacks();
u64 rotate_R90(u64 b);
u64 rotate_R45(u64 b);
u64 rotate_L45(u64 b);
void compute_keys(u64& key, u64& pawn_key, int castle, int ep);
inline void set_side(int colour) {
    side = colour;
    xside = -colour;
}
void rep_clear();
void rep_rebuild();
// Start-up of the board subsystem in its fixed order (phase limits when
// unset, keys, geometry, attack tables, start position); for tools and tests.
void board_startup();
// The material limits of the game phases (phase_limit).
void init_phase_limits();

// ---------------------------------------------------------------------------
// Set-up (setup.cpp)
// ---------------------------------------------------------------------------
// Tables: TABLES_CLEAR empties the hash tables as a new position needs;
// TABLES_KEEP leaves them, for a position that continues the game they
// were filled in (a UCI "position" command before every move).
constexpr int TABLES_CLEAR = 0, TABLES_KEEP = 1;
int setboard(const char* fen, int tables = TABLES_CLEAR);
// What the layers above remember of positions, emptied by a new one: the
// search registers how it forgets its history and killers (every set-up)
// and clears its tables (TABLES_CLEAR).
inline void (*forget_search_memory)() = nullptr;
inline void (*clear_position_tables)() = nullptr;
// The start position, the setup file's variant, no checks given.
void start_position();
void position_finish(int tables = TABLES_CLEAR);
int position_check(const char* title);
const char* board_to_fen();

// ---------------------------------------------------------------------------
// Attacks and exchange (attacks.cpp, see.cpp)
// ---------------------------------------------------------------------------
void attacks_to(int sq, u64& out);
int attacked_by_white(int sq);
int attacked_by_black(int sq);
int king_in_check(int colour);
int attacks_king_zone(int sq, int k);
int see(int from, int to, int promotion);
int see_promotion(int from, int to, int promotion);
void add_xray(int s, int to, u64& attackers);

// ---------------------------------------------------------------------------
// Move generation (movegen.cpp)
// ---------------------------------------------------------------------------
void generate_moves();
// Ordering scores of the promotions (the search's bands of a good capture
// and below the killers); every other move is generated with score 0.
constexpr int PROMOTION_SCORE_GOOD = 0x6000000, PROMOTION_SCORE_MINOR = 0x400000;
void add_move(int from, int to, u32 flags);
void add_promotions(int from, int to, u32 flags);
// Rook square of a castling of `colour` whose path is clear (and, when
// test_attacks is set, not attacked), or -1 when that castling is impossible.
int castle_path(int colour, bool kingside, bool test_attacks);
inline thread_local u64 enemy_pawn_attacks{};

// ---------------------------------------------------------------------------
// Make and unmake (makemove.cpp)
// ---------------------------------------------------------------------------
int make_move(u32 move);
void unmake_move();
void make_null_move();
void key_after_move(u32 move, u64& key);
int count_repetitions();
// Records a long game keeps when its oldest ones are forgotten. The search
// looks back at most 100 plies (a repetition reaches only to the last
// capture or pawn move, and beyond 100 plies without one it scores a draw
// without looking); the rest is margin.
constexpr int HISTORY_KEPT = 128;
// Between searches (ply 0): forgets all but the last `keep` records of the
// game history, so that the game goes on with room for the search. Returns
// the plies forgotten.
int forget_early_history(int keep = HISTORY_KEPT);

// ---------------------------------------------------------------------------
// Notation (notation.cpp)
// ---------------------------------------------------------------------------
const char* move_to_text(u32 move);
const char* move_to_long_text(u32 move);
const char* move_to_san(u32 move);
// The form of game files: '+' and '#', no "ep", told apart among legal moves.
// Needs the move list of the current ply generated; the move must be legal.
const char* move_to_pgn_san(u32 move);
int parse_move_text(const char* text);
int find_move(u32 move);
int find_move_text(const char* text);
// UCI text of a move of the side to move: e2e4, e7e8q; castling as the king
// taking its own rook (chess960 set) or as the king's two-square step.
const char* move_to_uci(u32 move, bool chess960);
// Index in the ply-0 list of the move named by UCI text (either castling
// form), or -1.
int find_uci_move(const char* text, bool chess960);

// ---------------------------------------------------------------------------
// Consistency check and perft (check.cpp, perft.cpp)
// ---------------------------------------------------------------------------
int board_check();
// Console diagram of the position, the side to move and its FEN (display.cpp).
void display_board();
// Leaf count with the last ply counted by count_legal_moves where possible.
u64 perft(int depth);
// Leaf count with every leaf made and unmade: the make/unmake oracle.
u64 perft_walk(int depth);
// Prints each ply-0 move with its subtree count (bulk or walk); returns the total.
u64 perft_divide(int depth, bool walk = false);

// ---------------------------------------------------------------------------
// Legal move count (legal_count.cpp)
// ---------------------------------------------------------------------------
// The number of generated moves make_move accepts, found without making the
// ordinary ones; valid when legal_count_applies().
int count_legal_moves();
int legal_count_applies();

// ---------------------------------------------------------------------------
// Quiet moves tested unplayed (quiet_moves.cpp)
// ---------------------------------------------------------------------------
// For a generated move of the side to move with no capture, en passant,
// promotion or castling, while the side to move is not in check: whether
// make_move accepts it, and whether it leaves the enemy king in check.
int quiet_move_legal(u32 move);
int quiet_move_checks(u32 move);
