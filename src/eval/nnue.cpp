/*
 * Turns the board into a score with a small integer network and decides which network is in force.
 * Weights are decoded from bytes into a global network, and replacing or swapping it clears this
 * thread's accumulators and the evaluation cache, since both hold results of the old weights. An
 * evaluation picks the accumulator at the current ply, fills it from itself, a nearby earlier ply
 * or the bare board, then clips and weighs it for the side to move. Pins are found here
 * separately, from the bitboards alone.
 */
#include "eval/nnue.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "eval/eval.h"
#include "shell/output.h"
#include "shell/settings.h"

namespace {

// CRC-32 (the polynomial of zip and PNG), a byte at a time from a table.
constexpr auto CRC_TABLE = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        // The term 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        t[i] = c;
    }
    return t;
}();

std::uint32_t crc32(const unsigned char* p, long n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (long i = 0; i < n; ++i) c = CRC_TABLE[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

// Assembled byte by byte, so the result depends on neither the host's byte order nor the alignment
// of p.
std::uint32_t read_u32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::int16_t read_i16(const unsigned char* p) { return std::int16_t(std::uint16_t(p[0] | p[1] << 8)); }

// Input of a man (board code) on sq for perspective 0 (White) or 1 (Black).
inline int feature(int perspective, int code, int sq) {
    // The code must not be 0, which would give kind -1. Codes of size 1 to 6 give inputs 0 to 767.
    // Example: code 1 on square 52 is 0 + 0 + (52 ^ 56) = 12 for White's perspective and 384 + 0 +
    // 52 = 436 for Black's.
    const int kind = (code > 0 ? code : -code) - 1;
    const bool own = (code > 0) == (perspective == 0);
    return (own ? 0 : 384) + kind * 64 + (perspective == 0 ? sq ^ 56 : sq);
}

inline void add_feature(std::int16_t* acc, int f) {
    const std::int16_t* w = nnue_network.feature_weight[f];
    for (int i = 0; i < NNUE_HIDDEN; ++i) acc[i] = std::int16_t(acc[i] + w[i]);
}

inline void sub_feature(std::int16_t* acc, int f) {
    const std::int16_t* w = nnue_network.feature_weight[f];
    for (int i = 0; i < NNUE_HIDDEN; ++i) acc[i] = std::int16_t(acc[i] - w[i]);
}

// Brings `to` from the accumulator `from` of other men to the board's men.
void update_from(const NnueAccumulator& from, NnueAccumulator& to) {
    // The two may be the same object; then the values are corrected in place and no copy is
    // needed.
    if (&from != &to) std::memcpy(to.values, from.values, sizeof to.values);
    for (int sq = 0; sq < 64; ++sq) {
        const int before = from.men[sq], now = board[sq];
        // Only squares that differ cost work: a plain capture touches two, the one left empty and
        // the one whose man is replaced.
        if (before == now) continue;
        for (int p = 0; p < 2; ++p) {
            if (before) sub_feature(to.values[p], feature(p, before, sq));
            if (now) add_feature(to.values[p], feature(p, now, sq));
        }
    }
    // Stored after the comparison above, because for an in-place update from.men is this very
    // array.
    for (int sq = 0; sq < 64; ++sq) to.men[sq] = std::int8_t(board[sq]);
    to.key = Hashkey;
}

// Output of the network on an accumulator for the side to move.
int output(const NnueAccumulator& a) {
    const std::int16_t* own = a.values[side == WHITE ? 0 : 1];
    const std::int16_t* their = a.values[side == WHITE ? 1 : 0];
    const std::int16_t* w = nnue_network.output_weight;
    std::int32_t sum = 0;
    for (int i = 0; i < NNUE_HIDDEN; ++i) sum += std::clamp<std::int32_t>(own[i], 0, NNUE_QA) * w[i];
    for (int i = 0; i < NNUE_HIDDEN; ++i)
        sum += std::clamp<std::int32_t>(their[i], 0, NNUE_QA) * w[NNUE_HIDDEN + i];
    // The sum is in units of 1 / (255 * 64), so 16320 becomes 16320 * 400 / 16320 = 400. The
    // product is taken in 64 bits because the factor 400 could overflow 32.
    const long long cp = (static_cast<long long>(sum) + nnue_network.output_bias) * NNUE_SCALE / (NNUE_QA * NNUE_QB);
    return int(std::clamp<long long>(cp, -20000, 20000));
}

// Reads a network file's bytes into net; 0 on success, else the reason in why.
int decode_network(const unsigned char* data, long size, NnueNetwork& net, const char** why) {
    // The size is tested first, so an empty or short buffer is refused before any header byte is
    // read.
    if (size < NNUE_HEADER_BYTES || std::memcmp(data, "MVKN", 4) != 0) {
        *why = "not a Morvik network file";
        return 1;
    }
    if (read_u32(data + 4) != NNUE_VERSION) {
        *why = "unknown network version";
        return 1;
    }
    if (read_u32(data + 8) != NNUE_INPUTS || read_u32(data + 12) != NNUE_HIDDEN) {
        *why = "network of another shape (768 inputs, 256 hidden expected)";
        return 1;
    }
    // The length must match exactly: 20 header bytes, 394756 of payload and 4 of checksum, 394780
    // in all. This also keeps the reads below within the buffer.
    if (read_u32(data + 16) != NNUE_PAYLOAD_BYTES || size != NNUE_HEADER_BYTES + NNUE_PAYLOAD_BYTES + 4) {
        *why = "wrong size";
        return 1;
    }
    const unsigned char* p = data + NNUE_HEADER_BYTES;
    // This is the last check, and nothing has been written to net before it, so a refused file
    // leaves the old weights whole.
    if (crc32(p, NNUE_PAYLOAD_BYTES) != read_u32(p + NNUE_PAYLOAD_BYTES)) {
        *why = "checksum mismatch (damaged file)";
        return 1;
    }
    // The pointer p runs on through all the loops, so their order must follow the payload's
    // layout; it ends on the output bias.
    for (int f = 0; f < NNUE_INPUTS; ++f)
        for (int i = 0; i < NNUE_HIDDEN; ++i, p += 2) net.feature_weight[f][i] = read_i16(p);
    for (int i = 0; i < NNUE_HIDDEN; ++i, p += 2) net.feature_bias[i] = read_i16(p);
    for (int i = 0; i < 2 * NNUE_HIDDEN; ++i, p += 2) net.output_weight[i] = read_i16(p);
    net.output_bias = std::int32_t(read_u32(p));
    net.present = 1;
    return 0;
}

}  // namespace

int nnue_load_bytes(const unsigned char* data, long size, const char** why) {
    *why = "";
    if (decode_network(data, size, nnue_network, why) != 0) return 1;
    nnue_reset();
    eval_cache_clear();
    return 0;
}

void nnue_use_levels_network(bool on) {
    // A swap undoes itself when repeated, so a request for the state already in force must return
    // here.
    if (on == bool(nnue_levels_in_force) || !nnue_levels_network.present) return;
    // The two trade places, so the one in force for full strength (built in
    // or from evalfile) comes back as it was.
    // Member by member: arrays swap in place, with no copy of a whole network on the stack.
    std::swap(nnue_network.feature_weight, nnue_levels_network.feature_weight);
    std::swap(nnue_network.feature_bias, nnue_levels_network.feature_bias);
    std::swap(nnue_network.output_weight, nnue_levels_network.output_weight);
    std::swap(nnue_network.output_bias, nnue_levels_network.output_bias);
    std::swap(nnue_network.present, nnue_levels_network.present);
    nnue_levels_in_force = on;
    nnue_reset();
    eval_cache_clear();
}

int nnue_load_file(const char* path, const char** why) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        *why = "cannot open the file";
        return 1;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        // Stops just past 16 MiB, so a wrong path to a huge file does not fill memory. A file cut
        // short here still fails the exact size check.
        if (bytes.size() > 16u << 20) break;
    }
    std::fclose(f);
    return nnue_load_bytes(bytes.data(), long(bytes.size()), why);
}

// The built-in network is loaded first, so a refused evalfile leaves it in force. The levels'
// network is only decoded into its own place, with no cache to clear, as it is not yet in use.
void nnue_startup() {
    long size = 0;
    const unsigned char* data = nnue_builtin_data(size);
    const char* why = "";
    if (size > 0 && nnue_load_bytes(data, size, &why) != 0)
        print_message(OUT_ALWAYS, 1, 0, "Built-in network refused: %s\n", why);
    data = nnue_levels_data(size);
    if (size > 0 && decode_network(data, size, nnue_levels_network, &why) != 0)
        print_message(OUT_ALWAYS, 1, 0, "Built-in network of the strength levels refused: %s\n", why);
    if (engine_settings.evalfile[0]) {
        if (nnue_load_file(engine_settings.evalfile, &why) == 0)
            print_message(OUT_USER, 1, 0, "Network %s loaded\n", engine_settings.evalfile);
        else
            print_message(OUT_ALWAYS, 1, 0, "Network file %s refused: %s; %s\n", engine_settings.evalfile, why,
                          nnue_network.present ? "the built-in network stays" : "no network in force");
    }
}

// Reads whether a network is present, so it has to run after loading for the network to be chosen.
void nnue_select(int modern) {
    const int active = modern && engine_settings.use_nnue && nnue_network.present ? 1 : 0;
    if (active != nnue_active) eval_cache_clear();
    nnue_active = active;
}

void nnue_reset() {
    // Clearing the key is enough, because nnue_accumulator skips entries with key 0. It is needed
    // after a network change, since comparing men cannot reveal that the weights differ.
    for (NnueAccumulator& a : nnue_stack.entries) a.key = 0;
}

void nnue_refresh(NnueAccumulator& a) {
    for (int p = 0; p < 2; ++p) std::memcpy(a.values[p], nnue_network.feature_bias, sizeof a.values[p]);
    for (int sq = 0; sq < 64; ++sq) {
        a.men[sq] = std::int8_t(board[sq]);
        if (board[sq])
            for (int p = 0; p < 2; ++p) add_feature(a.values[p], feature(p, board[sq], sq));
    }
    a.key = Hashkey;
}

// The nearest accumulator of this line known to be computed, else a refresh.
const NnueAccumulator& nnue_accumulator() {
    NnueAccumulator& here = nnue_stack.entries[hply];
    if (here.key == Hashkey && here.key != 0) {
        update_from(here, here);  // exact even after a key collision
        return here;
    }
    // Looks back at most six plies: from ply 10 it tries 9 down to 4. The key must match the game
    // history, as an entry may be left over from another branch at the same ply.
    for (int j = hply - 1; j >= 0 && j >= hply - 6; --j) {
        const NnueAccumulator& below = nnue_stack.entries[j];
        if (below.key != 0 && below.key == game_history[j].hashkey) {
            update_from(below, here);
            return here;
        }
    }
    nnue_refresh(here);
    return here;
}

int nnue_evaluate() { return output(nnue_accumulator()); }

int nnue_evaluate_refreshed() {
    static NnueAccumulator scratch;
    nnue_refresh(scratch);
    return output(scratch);
}

void nnue_pin_sets() {
    pinned_pieces = pinning_pieces = discovered_check_candidates = 0;
    for (int colour = 0; colour < 2; ++colour) {
        const bool white = colour == 0;
        const int king = white ? black_king_sq : white_king_sq;
        const u64 enemy = white ? Blackpieces : Whitepieces;
        const u64 diagonal = white ? Whitebishops | Whitequeens : Blackbishops | Blackqueens;
        const u64 straight = white ? Whiterooks | Whitequeens : Blackrooks | Blackqueens;
        for (u64 b = diagonal | straight; b;) {
            const int q = pop_lsb(b);
            // A queen is in both sets and so gets both kinds of line.
            const u64 lines = ((diagonal >> q & 1) ? bishop_attacks[q] : 0) | ((straight >> q & 1) ? rook_attacks[q] : 0);
            if (!(lines >> king & 1)) continue;
            const u64 men = between[q][king] & All;
            // No man between means the king is attacked directly, and two or more mean that moving
            // one opens nothing. Only a single man matters.
            if (popcount(men) != 1) continue;
            // With a white rook on e1 and Black's king on e8, a lone black knight on e5 is pinned
            // and the rook pins it; a white knight there could instead uncover a check.
            if (men & enemy) {
                pinned_pieces |= men;
                pinning_pieces |= u64(1) << q;
            } else {
                discovered_check_candidates |= men;
            }
        }
    }
}
