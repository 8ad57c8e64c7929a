// The tablebase kit: registers the table files of the tbpath directories,
// hands out index functions, and reads value bytes through a block cache in
// the engine's buffer.
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "knowledge/tb_format.h"
#include "shell/output.h"

namespace {

// One registered file: its handle, its size and the checksum of each block.
struct KitFile {
    std::FILE* f = nullptr;
    char path[320] = {};
    tb_u32 entries = 0;
    std::vector<tb_u32> sums;
};

KitFile kit_files[TB_TABLE_COUNT][2];

// The cache: slots of one block each in the engine's buffer; a slot's key is
// file number + 1 in the high half and the block number in the low half.
tb_u8* cache_data = nullptr;
std::vector<tb_u64> cache_keys;
// Used when the engine gave no buffer: a single block of the kit's own.
tb_u8 own_block[TB_BLOCK];
tb_u64 own_key = 0;

// Prints one of the kit's own error messages.
void kit_error(const char* path, const char* why) {
    if (tb_kit_messages) print_message(OUT_ALWAYS, 1, 0, "EGTB file %s refused: %s\n", path, why);
}

// Closes a registered file and forgets it.
void kit_close(KitFile& k) {
    if (k.f) std::fclose(k.f);
    k = KitFile{};
}

// Opens and checks one table file; 1 when it is registered.
int kit_register(KitFile& k, const char* path, int t, int s) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    tb_u8 head[TB_HEADER_SIZE];
    TbHeader h{};
    long long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::rewind(f);
    const char* why = nullptr;
    if (size < TB_HEADER_SIZE || std::fread(head, 1, sizeof head, f) != sizeof head)
        why = "truncated";
    else if (!tb_header_get(head, h))
        why = "not a table file";
    else
        why = tb_header_problem(h, t, s, size);
    std::vector<tb_u8> raw;
    if (!why) {
        raw.resize(4 * ((h.entries + TB_BLOCK - 1) / TB_BLOCK));
        if (std::fread(raw.data(), 1, raw.size(), f) != raw.size())
            why = "truncated";
        else if (tb_checksum(raw.data(), raw.size(), tb_checksum(head, 44)) != h.checksum)
            why = "checksum mismatch";
    }
    if (why) {
        kit_error(path, why);
        std::fclose(f);
        return 0;
    }
    k.f = f;
    std::snprintf(k.path, sizeof k.path, "%s", path);
    k.entries = static_cast<tb_u32>(h.entries);
    k.sums.resize(raw.size() / 4);
    for (std::size_t b = 0; b < k.sums.size(); ++b)
        k.sums[b] = raw[4 * b] | raw[4 * b + 1] << 8 | raw[4 * b + 2] << 16 | static_cast<tb_u32>(raw[4 * b + 3]) << 24;
    return 1;
}

// Reads one block into dst and checks it; 0 (and the file dropped) on failure.
int kit_load_block(int t, int s, tb_u32 block, tb_u8* dst) {
    KitFile& k = kit_files[t - 1][s];
    const tb_u64 start = static_cast<tb_u64>(block) * TB_BLOCK;
    const std::size_t len = k.entries - start < TB_BLOCK ? static_cast<std::size_t>(k.entries - start) : TB_BLOCK;
    const long offset = static_cast<long>(TB_HEADER_SIZE + 4 * k.sums.size() + start);
    ++tb_kit_block_reads;
    const char* why = nullptr;
    if (std::fseek(k.f, offset, SEEK_SET) != 0 || std::fread(dst, 1, len, k.f) != len)
        why = "read error";
    else if (tb_checksum(dst, len) != k.sums[block])
        why = "corrupt block";
    if (!why) return 1;
    kit_error(k.path, why);
    kit_close(k);
    return 0;
}

// Index function of table T (catalogue position) with side S to move.
template <int T, int S>
tb_u32 index_of(const int* first, const int* second, int ep, int invert) {
    const TbMaterial& m = TB_TABLES[T];
    int sq[TB_MEN_MAX];
    int used[10] = {};
    for (int i = 0; i < m.men; ++i) {
        const int c = m.code[i];
        const int* list = c > 0 ? first : second;
        if (c == 6 || c == -6) {
            sq[i] = list[15];
        } else {
            const int kind = (c > 0 ? c : -c) - 1;
            int& n = used[(c > 0 ? 0 : 5) + kind];
            sq[i] = list[3 * kind + n++];
        }
        sq[i] &= 63;
        if (invert) sq[i] ^= 56;
    }
    if (ep != TB_NO_EP) tb_ep_code(m, sq, S, invert ? (ep & 63) ^ 56 : ep & 63);
    return tb_pack(m, sq);
}

// The index functions of every table and side.
template <std::size_t... I>
constexpr auto make_index_functions(std::index_sequence<I...>) {
    return std::array<TbIndexFunction, 2 * sizeof...(I)>{index_of<I, 0>..., index_of<I, 1>...};
}
constexpr auto index_functions = make_index_functions(std::make_index_sequence<TB_TABLE_COUNT>{});

}  // namespace

// Registers the table files of every directory in paths ("," or ";"
// between directories); returns the most men a registered table has.
int tb_kit_init(const char* paths) {
    for (auto& sides : kit_files)
        for (KitFile& k : sides) kit_close(k);
    // A new registration starts without a cache: tb_kit_set_cache follows.
    cache_data = nullptr;
    cache_keys.clear();
    own_key = 0;
    int most = 0;
    const char* p = paths ? paths : "";
    while (*p) {
        const char* end = p;
        while (*end && *end != ',' && *end != ';') ++end;
        const char* a = p;
        const char* b = end;
        while (a < b && (*a == ' ' || *a == '\t')) ++a;
        while (b > a && (b[-1] == ' ' || b[-1] == '\t' || b[-1] == '\r' || b[-1] == '\n')) --b;
        if (b > a && b - a < 256) {
            char dir[256];
            std::memcpy(dir, a, static_cast<std::size_t>(b - a));
            dir[b - a] = '\0';
            for (int t = 1; t <= TB_TABLE_COUNT; ++t)
                for (int s = 0; s < 2; ++s) {
                    KitFile& k = kit_files[t - 1][s];
                    if (k.f) continue;
                    char name[16], path[320];
                    tb_file_name(t, s, name, sizeof name);
                    std::snprintf(path, sizeof path, "%s/%s", dir, name);
                    if (kit_register(k, path, t, s) && TB_TABLES[t - 1].men > most) most = TB_TABLES[t - 1].men;
                }
        }
        p = *end ? end + 1 : end;
    }
    return most;
}

// Serves blocks from the engine's buffer from now on.
int tb_kit_set_cache(void* buffer, long size) {
    if (!buffer || size < static_cast<long>(TB_BLOCK)) return 0;
    cache_data = static_cast<tb_u8*>(buffer);
    cache_keys.assign(static_cast<std::size_t>(size / TB_BLOCK), 0);
    return 1;
}

// Table number for the material in counts (negative: colours exchanged).
int tb_kit_find_table(const int* counts) {
    const int t = tb_table_for_counts(counts);
    const int a = t < 0 ? -t : t;
    if (a == 0 || (!kit_files[a - 1][0].f && !kit_files[a - 1][1].f)) return 0;
    return t;
}

// Non-zero when the file of table t with side s to move is available.
int tb_kit_registered(int t, int s) {
    if (t < 1 || t > TB_TABLE_COUNT || s < 0 || s > 1) return 0;
    return kit_files[t - 1][s].f != nullptr;
}

// The index function of table t, side s.
TbIndexFunction tb_kit_index_function(int t, int s) {
    if (t < 1 || t > TB_TABLE_COUNT || s < 0 || s > 1) return nullptr;
    return index_functions[static_cast<std::size_t>(s * TB_TABLE_COUNT + t - 1)];
}

// The value at index of table t, side s, or 32767.
int tb_kit_probe(int t, int s, tb_u32 index) {
    if (!tb_kit_registered(t, s)) return TB_NO_RESULT;
    const KitFile& k = kit_files[t - 1][s];
    if (index >= k.entries) return TB_NO_RESULT;
    const tb_u32 block = index / TB_BLOCK;
    const tb_u64 key = static_cast<tb_u64>(s * TB_TABLE_COUNT + t) << 32 | block;
    tb_u8* data;
    if (!cache_keys.empty()) {
        const std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) % cache_keys.size();
        data = cache_data + slot * TB_BLOCK;
        if (cache_keys[slot] != key) {
            cache_keys[slot] = 0;
            if (!kit_load_block(t, s, block, data)) return TB_NO_RESULT;
            cache_keys[slot] = key;
        }
    } else {
        data = own_block;
        if (own_key != key) {
            own_key = 0;
            if (!kit_load_block(t, s, block, data)) return TB_NO_RESULT;
            own_key = key;
        }
    }
    return tb_byte_to_value(data[index % TB_BLOCK]);
}
