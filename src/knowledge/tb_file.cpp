// Table files: header, block checksums and whole-file reading and writing.
#include <cstdio>
#include <cstring>
#include <memory>

#include "knowledge/tb_format.h"

namespace {

// Shifting instead of copying memory fixes the byte order on every host: 0x01020304 is stored as
// 04 03 02 01.
void put32(tb_u8* p, tb_u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<tb_u8>(v >> (8 * i));
}

tb_u32 get32(const tb_u8* p) {
    tb_u32 v = 0;
    // The cast comes before the shift so that a top byte of 128 or more is not shifted into the
    // sign bit of an int.
    for (int i = 0; i < 4; ++i) v |= static_cast<tb_u32>(p[i]) << (8 * i);
    return v;
}

// Number of data blocks of a table side.
tb_u64 block_count(tb_u64 entries) { return (entries + TB_BLOCK - 1) / TB_BLOCK; }

// Closes a file when its owner goes.
struct FileCloser {
    // unique_ptr calls this only for a non-null pointer, so a failed fopen needs no check here.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// FNV-1a over a byte range, continuing from seed.
tb_u32 tb_checksum(const tb_u8* data, std::size_t n, tb_u32 seed) {
    tb_u32 h = seed;
    // The product wraps modulo 2^32. Passing one call's result as the next seed gives the same
    // value as hashing both ranges in one run, which is how the header and the block sums share
    // one checksum.
    for (std::size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

// Writes a header in its little-endian layout.
void tb_header_put(tb_u8* buf, const TbHeader& h) {
    std::memcpy(buf, TB_MAGIC, 8);
    put32(buf + 8, h.version);
    put32(buf + 12, h.side);
    put32(buf + 16, h.men);
    std::memcpy(buf + 20, h.counts, 10);
    // The ten counts end at byte 29. These two bytes pad to the next field at 32 and are zeroed
    // because the checksum covers them.
    buf[30] = buf[31] = 0;
    put32(buf + 32, static_cast<tb_u32>(h.entries));
    put32(buf + 36, static_cast<tb_u32>(h.entries >> 32));
    put32(buf + 40, h.block);
    // The checksum sits just behind the 44 bytes it covers, so storing it does not alter its own
    // input.
    put32(buf + 44, h.checksum);
}

// Reads a header; 0 when the magic is not ours.
int tb_header_get(const tb_u8* buf, TbHeader& h) {
    // On a mismatch h is left untouched.
    if (std::memcmp(buf, TB_MAGIC, 8) != 0) return 0;
    h.version = get32(buf + 8);
    h.side = get32(buf + 12);
    h.men = get32(buf + 16);
    std::memcpy(h.counts, buf + 20, 10);
    h.entries = get32(buf + 32) | static_cast<tb_u64>(get32(buf + 36)) << 32;
    h.block = get32(buf + 40);
    h.checksum = get32(buf + 44);
    return 1;
}

// Why a header does not fit table t, side s and the file's size.
const char* tb_header_problem(const TbHeader& h, int t, int s, long long file_size) {
    // Table numbers start at 1, so this test must precede the lookup at t - 1.
    if (t < 1 || t > TB_TABLE_COUNT) return "unknown table";
    const TbMaterial& m = TB_TABLES[t - 1];
    if (h.version != TB_VERSION) return "unsupported version";
    if (h.side != static_cast<tb_u32>(s)) return "wrong side to move";
    if (h.men != static_cast<tb_u32>(m.men)) return "wrong material";
    for (int k = 0; k < 10; ++k)
        if (h.counts[k] != static_cast<tb_u8>(m.counts[k])) return "wrong material";
    if (h.block != TB_BLOCK) return "unsupported block size";
    if (h.entries != m.entries) return "wrong size";
    // One byte per entry plus a 4-byte sum per block, where a partial block counts as a whole one:
    // TB_BLOCK + 1 entries need two sums, 8 bytes. The entry count already equals the table's own
    // here, so a damaged header cannot distort the sum.
    const long long expected =
        TB_HEADER_SIZE + 4 * static_cast<long long>(block_count(h.entries)) + static_cast<long long>(h.entries);
    if (file_size < expected) return "truncated";
    if (file_size > expected) return "wrong size";
    return nullptr;
}

// File name of a table side.
void tb_file_name(int t, int s, char* out, std::size_t size) {
    std::snprintf(out, size, "%s.%s", TB_TABLES[t - 1].name, s == 0 ? "nbw" : "nbb");
}

// Writes a table side: header, block checksums, data.
int tb_write_file(const char* path, int t, int s, const tb_u8* data) {
    // t is not range-checked, and data must hold the table's full number of entries.
    const TbMaterial& m = TB_TABLES[t - 1];
    const tb_u64 blocks = block_count(m.entries);
    std::vector<tb_u8> sums(4 * blocks);
    for (tb_u64 b = 0; b < blocks; ++b) {
        const tb_u64 start = b * TB_BLOCK;
        // The last block may be short, and its sum covers only the bytes it has.
        const tb_u64 len = m.entries - start < TB_BLOCK ? m.entries - start : TB_BLOCK;
        put32(&sums[4 * b], tb_checksum(data + start, len));
    }
    TbHeader h{};
    h.version = TB_VERSION;
    h.side = static_cast<tb_u32>(s);
    h.men = static_cast<tb_u32>(m.men);
    for (int k = 0; k < 10; ++k) h.counts[k] = static_cast<tb_u8>(m.counts[k]);
    h.entries = m.entries;
    h.block = TB_BLOCK;
    tb_u8 head[TB_HEADER_SIZE];
    // The header is laid out twice: first to supply the 44 bytes to hash, then again with the
    // finished checksum.
    tb_header_put(head, h);
    h.checksum = tb_checksum(sums.data(), sums.size(), tb_checksum(head, 44));
    tb_header_put(head, h);
    FilePtr f(std::fopen(path, "wb"));
    if (!f) return 0;
    if (std::fwrite(head, 1, sizeof head, f.get()) != sizeof head) return 0;
    if (std::fwrite(sums.data(), 1, sums.size(), f.get()) != sums.size()) return 0;
    if (std::fwrite(data, 1, m.entries, f.get()) != m.entries) return 0;
    // Flushing here brings late write errors into the result, since FileCloser discards what
    // fclose returns.
    return std::fflush(f.get()) == 0;
}

// Reads a whole table side and checks header, size and every checksum.
int tb_read_file(const char* path, int t, int s, std::vector<tb_u8>& out) {
    // Every failure leaves out empty, so a caller never sees partial data.
    out.clear();
    FilePtr f(std::fopen(path, "rb"));
    if (!f) return 0;
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return 0;
    const long long size = std::ftell(f.get());
    std::rewind(f.get());
    tb_u8 head[TB_HEADER_SIZE];
    TbHeader h{};
    if (std::fread(head, 1, sizeof head, f.get()) != sizeof head || !tb_header_get(head, h)) return 0;
    // This runs before anything is allocated from h.entries. A failed ftell gives -1, which is
    // refused as truncated.
    if (tb_header_problem(h, t, s, size)) return 0;
    std::vector<tb_u8> sums(4 * block_count(h.entries));
    if (std::fread(sums.data(), 1, sums.size(), f.get()) != sums.size()) return 0;
    // Damage to the header or to the block sums shows here, before the data is read and compared
    // with those sums.
    if (tb_checksum(sums.data(), sums.size(), tb_checksum(head, 44)) != h.checksum) return 0;
    out.resize(h.entries);
    if (std::fread(out.data(), 1, out.size(), f.get()) != out.size()) {
        out.clear();
        return 0;
    }
    for (tb_u64 b = 0; b < sums.size() / 4; ++b) {
        const tb_u64 start = b * TB_BLOCK;
        const tb_u64 len = h.entries - start < TB_BLOCK ? h.entries - start : TB_BLOCK;
        if (tb_checksum(&out[start], len) != get32(&sums[4 * b])) {
            out.clear();
            return 0;
        }
    }
    return 1;
}
