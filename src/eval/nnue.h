// The learned evaluation of the modern profile: a perspective network
// (768 inputs per side -> 256) x 2 -> 1 with clipped ReLU, in integers.
//
// Inputs of a side's perspective: own or enemy man, its kind and its square
// counted from that side's first rank (White: square ^ 56, Black: square).
// The accumulators (the hidden layer before the clip, both perspectives)
// are brought up to date lazily when a position is evaluated: from the
// nearest evaluated position of the line below, by the squares whose men
// differ; make and unmake do nothing for the network.
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr int NNUE_INPUTS = 768;
constexpr int NNUE_HIDDEN = 256;
// Quantisation: the hidden layer in units of 1/QA, output weights in 1/QB;
// one unit of the output is NNUE_SCALE centipawns.
constexpr int NNUE_QA = 255, NNUE_QB = 64, NNUE_SCALE = 400;
// Network file: "MVKN", version, inputs, hidden size, payload bytes, the
// payload (feature weights, feature biases, output weights as int16, output
// bias as int32, little-endian) and the CRC-32 of the payload.
constexpr std::uint32_t NNUE_VERSION = 1;
constexpr int NNUE_HEADER_BYTES = 20;
constexpr int NNUE_PAYLOAD_BYTES = 2 * (NNUE_INPUTS * NNUE_HIDDEN + NNUE_HIDDEN + 2 * NNUE_HIDDEN) + 4;

struct NnueNetwork {
    alignas(64) std::int16_t feature_weight[NNUE_INPUTS][NNUE_HIDDEN];
    alignas(64) std::int16_t feature_bias[NNUE_HIDDEN];
    alignas(64) std::int16_t output_weight[2 * NNUE_HIDDEN];  // side to move's half first
    std::int32_t output_bias;
    int present;  // 1 once a network was read
};

// The network in force and whether the evaluation uses it (the modern
// profile with the network switched on and present).
inline NnueNetwork nnue_network{};
inline int nnue_active = 0;

// The network the strength levels were calibrated with, built in apart from
// the main one so that a new main network leaves every level where it was
// measured. While a limited search runs it is in force (the two swapped).
inline NnueNetwork nnue_levels_network{};
inline int nnue_levels_in_force = 0;
// Puts the levels' network in force (on) or the full-strength one back;
// nothing without a levels' network.
void nnue_use_levels_network(bool on);

// One accumulator: both perspectives and the men it was computed for.
struct NnueAccumulator {
    alignas(64) std::int16_t values[2][NNUE_HIDDEN];  // [0] White's perspective, [1] Black's
    std::int8_t men[64];
    u64 key;  // Hashkey of the position, 0 when never computed
};

// The accumulators of a search line, by game ply (hply). Belongs with the
// board it follows: one per searching thread.
struct NnueStack {
    NnueAccumulator entries[MAX_GAME_PLIES + 1];
};
inline thread_local NnueStack nnue_stack{};

// Reads a network from memory / a file; 0 on success, else fills `why` with
// the reason and leaves the network in force as it was.
int nnue_load_bytes(const unsigned char* data, long size, const char** why);
int nnue_load_file(const char* path, const char** why);
// Built-in network (empty when the build has none) and start-up: the
// built-in one, then the setup file's evalfile when it names one.
const unsigned char* nnue_builtin_data(long& size);
const unsigned char* nnue_levels_data(long& size);
void nnue_startup();
// Sets nnue_active for a profile (1 modern) from the settings; empties the
// evaluation cache when that changes the evaluation.
void nnue_select(int modern);
// Forgets every accumulator of this thread (a new position, another network).
void nnue_reset();
// Score of the current position from the side to move's view, centipawns.
int nnue_evaluate();
// The same from a full refresh, for tests.
int nnue_evaluate_refreshed();
// The accumulator of the current position, brought up to date.
const NnueAccumulator& nnue_accumulator();
// Computes an accumulator from scratch from the board.
void nnue_refresh(NnueAccumulator& a);
// The pinned men, pinning sliders and discovered-check candidates that the
// quiescence search reads, found without the hand-written evaluation.
void nnue_pin_sets();
