// Static evaluation from the side to move's view.
//
// Terms are computed from White's view (positive favours White) and the
// entry point turns the result round. Black's terms are the exact mirror of
// White's: each per-colour routine runs on a View, the position as that
// colour sees it with the board flipped top to bottom for Black, so one
// piece of code serves both colours and the mirror symmetry holds by
// construction.
#pragma once

#include <cstdint>

#include "board/board.h"

// ---------------------------------------------------------------------------
// Pawn hash record: what the pawn scan learns about one pawn-and-king setup
// ---------------------------------------------------------------------------
struct PawnHashEntry {
    u64 white_pawn_attacks;
    u64 black_pawn_attacks;
    u64 black_passer_square;  // where the white king must stand to catch Black's passers
    u64 white_passer_square;  // where the black king must stand to catch White's passers
    u64 weak_pawns;
    std::uint32_t key_check;
    std::int16_t white_shelter;
    std::int16_t black_shelter;
    std::int16_t score;
    std::uint8_t valid;
    std::int8_t colour_balance;
    std::uint8_t passed[2];
    std::uint8_t connected_passed[2];
    std::uint8_t candidates[2];
    std::uint8_t majority_candidates[2];
    std::uint8_t doubled[2];
    std::uint8_t isolated[2];
    std::uint8_t outside_passers;  // bits 0/1 White queen/king side, 2/3 Black
    std::uint8_t flags;            // bit 0: the kings stand on opposite wings
};
static_assert(sizeof(PawnHashEntry) == 72, "a pawn hash record is 72 bytes");

// Pawn hash memory, one table per search thread (eval/pawn_table.cpp).
constexpr int PAWN_HASH_MIN_KBYTES = 10;
inline thread_local PawnHashEntry* pawn_hash_table = nullptr;
inline thread_local std::uint32_t pawn_hash_entries = 0;
inline thread_local std::uint32_t pawn_hash_mask = 0;
// Resizes this thread's pawn hash to kbytes; below the minimum the engine ends.
int pawn_hash_set_size(int kbytes);
// The same without messages, for a helper thread (an empty table when the
// memory is refused); the emptying (with the evaluation cache); the release.
void pawn_hash_alloc_quiet(int kbytes);
void pawn_table_clear();
void pawn_hash_release();

// Current pawn record and pawn hash counters (this and the working state
// below belong to the thread that evaluates)
inline thread_local PawnHashEntry pawn_scratch{};
inline thread_local PawnHashEntry* pawn_entry = nullptr;  // set by every pawn evaluation
inline thread_local std::uint32_t pawn_probes = 0, pawn_hits = 0;

// Results of evaluate_base for the piece evaluation of the same position
inline thread_local int eval_material = 0;
inline thread_local int shelter_white_term = 0, shelter_black_term = 0;
inline thread_local int endgame_flag = 0;
inline thread_local std::uint32_t eval_count = 0;

// Working state of full_evaluation (attack maps, king pressure, mobility)
// Indexed by colour ([0] White, [1] Black): one indexed access where a
// choice between two thread-local names would cost two addresses.
inline thread_local u64 attacks_by[2]{};
inline thread_local int king_attack_by[2]{};
inline thread_local int king_safety_by[2]{};
inline thread_local int mobility_by[2]{};
// Attack-map snapshots [colour]: after the knights (pawns and knights) and
// after the rooks (pawns, knights, bishops, rooks).
inline thread_local u64 attacks_after_knights[2]{}, attacks_after_rooks[2]{};
inline thread_local u64 king_escapes_by[2]{};

// Sets left for the quiescence search (real squares, both colours)
inline thread_local u64 pinned_pieces = 0, pinning_pieces = 0, discovered_check_candidates = 0;

// Evaluation cache: the full evaluation of recent positions with the sets it
// leaves for the quiescence search, so that a position met again (a re-search,
// a transposition, the next iteration) is not evaluated twice. Emptied with
// the pawn table, whenever a position is set up or a weight changes.
struct EvalCacheEntry {
    u64 key;  // position key with the side to move, phases and epoch folded in
    u64 pinned, pinning, discovered;
    int score;
};
constexpr int EVAL_CACHE_SIZE = 1 << 16;  // entries, a power of two
inline thread_local EvalCacheEntry eval_cache[EVAL_CACHE_SIZE]{};
// Emptying the cache starts a new epoch: the epoch is part of every key, so
// no entry of an older one matches again and no memory is touched.
inline thread_local u64 eval_cache_epoch = 0;

// Evaluation-only masks, White's view (Black reads them at flipped squares)
inline u64 square_zone[64]{};      // rule-of-the-square region of a white pawn
inline u64 big_square_zone[64]{};  // the same with one move more to go

// ---------------------------------------------------------------------------
// Entry, recogniser, material and pawns
// ---------------------------------------------------------------------------
// Builds the evaluation masks; start-up calls it after init_geometry.
void init_eval_tables();
int evaluate();
// The evaluation, or, for a position out of the cache that every side can
// still win, its base score (material, pawn structure, king placement and
// shelter) less `margin` when that already reaches `bound`: the pieces, king
// safety and passed pawns that the full evaluation adds seldom cost more.
int evaluate_at_least(int bound, int margin);
// Empties the evaluation cache.
void eval_cache_clear();
// Which sides can still win: bit 0 White, bit 1 Black (0: a dead draw).
constexpr int CAN_WIN_ALL = 3;
int win_chances();
int evaluate_material();
int evaluate_base();
int evaluate_pawns();
PawnHashEntry* pawn_hash_probe(std::uint32_t key_lo, std::uint32_t key_hi);
void pawn_hash_store(const PawnHashEntry* record, std::uint32_t key_lo, std::uint32_t key_hi);
void evaluate_white_pawns();
void evaluate_black_pawns();
int king_shelter(int colour, int king_sq);
int shelter_file(int colour, int file);
int trapped_bishops();

// ---------------------------------------------------------------------------
// Pieces, kings, pawn terms, passed pawns
// ---------------------------------------------------------------------------
int full_evaluation(int base);
int white_pawn_terms();
int black_pawn_terms();
int opposition_white();
int opposition_black();
int white_pawn_moves();
int black_pawn_moves();
int passed_pawns();
int pawnless_mate();

// Static exchange of moving the man on from to to (promotion code or 0),
// from the mover's side, with pinned men held back; -987 for a pinned mover.
int exchange_with_pins(int from, int to, int promotion, u64 pinned, u64 pinning);
