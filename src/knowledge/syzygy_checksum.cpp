// CityHash 1.0.3 (128-bit and the 256-bit CRC variant), as the Syzygy table
// generator uses it to seal each file, written out for that one purpose.
#include "knowledge/syzygy_checksum.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#ifdef __SSE4_2__
#include <nmmintrin.h>
#endif

namespace syzygy_checksum {
namespace {

using u64 = std::uint64_t;
using u32 = std::uint32_t;
using Pair = std::pair<u64, u64>;

// These multipliers, like every shift, rotation and offset below, are part of the hash itself:
// changing one gives different sums, and intact files stop matching.
constexpr u64 K0 = 0xc3a5c85c97cb3127ULL, K1 = 0xb492b66fbe98f273ULL, K2 = 0x9ae16a3b2f90404fULL,
              K3 = 0xc949d7c7509e6557ULL;

u64 fetch64(const char* p) {
    // Copying through memcpy allows a read at any address; the callers pass offsets that are not
    // multiples of eight.
    u64 r;
    std::memcpy(&r, p, 8);
    return r;
}
u32 fetch32(const char* p) {
    u32 r;
    std::memcpy(&r, p, 4);
    return r;
}
// A shift of 0 is handled apart because the other branch would then shift a 64-bit value by 64,
// which is undefined.
u64 rotate(u64 v, int shift) { return shift == 0 ? v : (v >> shift) | (v << (64 - shift)); }
u64 shift_mix(u64 v) { return v ^ (v >> 47); }

// Murmur-style mix of two words into one.
u64 hash16(u64 u, u64 v) {
    constexpr u64 MUL = 0x9ddfea08eb382d69ULL;
    u64 a = (u ^ v) * MUL;
    a ^= a >> 47;
    u64 b = (v ^ a) * MUL;
    b ^= b >> 47;
    return b * MUL;
}

u64 hash_0_to_16(const char* s, std::size_t len) {
    if (len > 8) {
        const u64 a = fetch64(s), b = fetch64(s + len - 8);
        return hash16(a, rotate(b + len, int(len))) ^ b;
    }
    if (len >= 4) return hash16(len + (u64(fetch32(s)) << 3), fetch32(s + len - 4));
    if (len > 0) {
        const u32 y = u32(std::uint8_t(s[0])) + (u32(std::uint8_t(s[len >> 1])) << 8);
        const u32 z = u32(len) + (u32(std::uint8_t(s[len - 1])) << 2);
        return shift_mix(y * K2 ^ z * K3) * K2;
    }
    return K2;
}

Pair weak_hash32(const char* s, u64 a, u64 b) {
    const u64 w = fetch64(s), x = fetch64(s + 8), y = fetch64(s + 16), z = fetch64(s + 24);
    a += w;
    b = rotate(b + a + z, 21);
    // Keeps a as it is after the first word only; the second result needs it without x and y.
    const u64 c = a;
    a += x + y;
    b += rotate(a, 44);
    return {a + z, b + c};
}

// The short-input path of the 128-bit hash.
Pair murmur(const char* s, std::size_t len, Pair seed) {
    u64 a = seed.first, b = seed.second, c, d;
    if (len <= 16) {
        a = shift_mix(a * K1) * K1;
        c = b * K1 + hash_0_to_16(s, len);
        d = shift_mix(a + (len >= 8 ? fetch64(s) : c));
    } else {
        c = hash16(fetch64(s + len - 8) + K1, a);
        d = hash16(b + len, c + fetch64(s + len - 16));
        a += d;
        // The last 16 bytes are already mixed into c and d, so the loop stops once it reaches
        // them. With len 40, left runs 24, 8, -8: two steps cover bytes 0..31, and bytes 24..39
        // came from above. The counter must be signed because it ends at or below zero.
        for (long left = long(len) - 16; left > 0; left -= 16, s += 16) {
            a ^= shift_mix(fetch64(s) * K1) * K1;
            a *= K1;
            b ^= a;
            c ^= shift_mix(fetch64(s + 8) * K1) * K1;
            c *= K1;
            d ^= c;
        }
    }
    a = hash16(a, c);
    b = hash16(d, b);
    return {a ^ b, hash16(b, a)};
}

Pair hash128_seeded(const char* s, std::size_t len, Pair seed) {
    if (len < 128) return murmur(s, len, seed);
    u64 x = seed.first, y = seed.second, z = len * K1;
    Pair v, w;
    v.first = rotate(y ^ K1, 49) * K1 + fetch64(s);
    v.second = rotate(v.first, 42) * K1 + fetch64(s + 8);
    w.first = rotate(y + z, 35) * K1 + x;
    w.second = rotate(x + fetch64(s + 88), 53) * K1;
    do {
        for (int half = 0; half < 2; ++half, s += 64) {
            x = rotate(x + y + v.first + fetch64(s + 8), 37) * K1;
            y = rotate(y + v.second + fetch64(s + 48), 42) * K1;
            x ^= w.second;
            y += v.first + fetch64(s + 40);
            z = rotate(z + w.first, 33) * K1;
            v = weak_hash32(s, v.second * K1, x + w.first);
            w = weak_hash32(s + 32, z + w.second, y + fetch64(s + 16));
            std::swap(z, x);
        }
        len -= 128;
    } while (len >= 128);
    x += rotate(v.first + z, 49) * K0;
    z += rotate(w.first, 37) * K0;
    // Up to four 32-byte runs from the end of what is left.
    for (std::size_t done = 0; done < len;) {
        done += 32;
        y = rotate(x + y, 42) * K0 + v.second;
        w.first += fetch64(s + len - done + 16);
        x = x * K0 + w.first;
        z += w.second + fetch64(s + len - done);
        w.second += v.first;
        v = weak_hash32(s + len - done, v.first + z, v.second);
    }
    x = hash16(x, v.first);
    y = hash16(y + z, w.first);
    return {hash16(x + v.second, w.second) + y, hash16(x + w.second, y + v.second)};
}

Pair city128(const char* s, std::size_t len) {
    if (len >= 16) return hash128_seeded(s + 16, len - 16, {fetch64(s) ^ K3, fetch64(s + 8)});
    // From 8 to 15 bytes the two overlapping words carry the whole input in the seed, so nothing
    // is left to hash and the null pointer is never read.
    if (len >= 8) return hash128_seeded(nullptr, 0, {fetch64(s) ^ (len * K0), fetch64(s + len - 8) ^ K1});
    return hash128_seeded(s, len, {K0, K1});
}

// Reflected CRC-32C table (polynomial 0x82f63b78), no inversion before or
// after, as the crc32 instruction computes it.
constexpr std::array<u32, 256> CRC_TABLE = [] {
    std::array<u32, 256> t{};
    for (u32 i = 0; i < 256; ++i) {
        u32 c = i;
        // For i = 128, seven shifts bring the bit down to 1 and the eighth leaves the polynomial
        // itself, so t[128] is 0x82f63b78.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ ((c & 1) ? 0x82f63b78u : 0u);
        t[i] = c;
    }
    return t;
}();

// At least 240 bytes.
void hash256_long(const char* s, std::size_t len, u32 seed, u64* out) {
    u64 a = fetch64(s + 56) + K0, b = fetch64(s + 96) + K0;
    u64 c = out[0] = hash16(b, len);
    u64 d = out[1] = fetch64(s + 120) * K0 + len;
    u64 e = fetch64(s + 184) + seed, f = seed, g = 0, h = 0, i = 0, j = 0, t = c + d;
    // One 40-byte step: five words stirred in, one CRC lane each.
    auto step = [&](u64 mul, int z) {
        // Each line reads the next variable before that one is overwritten, so the order of the
        // assignments matters. The old a waits in t and enters e one step later.
        const u64 old_a = a;
        a = rotate(b, 41 ^ z) * mul + fetch64(s);
        b = rotate(c, 27 ^ z) * mul + fetch64(s + 8);
        c = rotate(d, 41 ^ z) * mul + fetch64(s + 16);
        d = rotate(e, 33 ^ z) * mul + fetch64(s + 24);
        e = rotate(t, 25 ^ z) * mul + fetch64(s + 32);
        t = old_a;
        f = crc32c_word(f, a);
        g = crc32c_word(g, b);
        h = crc32c_word(h, c);
        i = crc32c_word(i, d);
        j = crc32c_word(j, e);
        s += 40;
    };
    // A round is six steps of 40 bytes. The loop below runs before it tests, so it relies on
    // rounds being at least 1.
    std::size_t rounds = len / 240;
    len -= rounds * 240;
    do {
        for (int k = 0; k < 3; ++k) step(1, 1), step(K0, 0);
    } while (--rounds > 0);
    for (; len >= 40; len -= 40) step(K0, 0);
    if (len > 0) {
        // Steps back so that the last step takes exactly the final 40 bytes. With len 300, s
        // stands at 280 with 20 left and moves to 260, hashing 260..279 a second time.
        s += len - 40;
        step(K0, 0);
    }
    // The CRC lanes hold 32-bit values, so shifting one up by 32 packs two of them into a word
    // without overlap.
    j += i << 32;
    a = hash16(a, j);
    h += g << 32;
    b += h;
    c = hash16(c, f) + i;
    d = hash16(d, e + out[0]);
    j += e;
    i += hash16(h, t);
    e = hash16(a, d) + j;
    f = hash16(b, c) + a;
    g = hash16(j, i) + c;
    out[0] = e + f + g + h;
    a = shift_mix((a + g) * K0) * K0 + b;
    out[1] += a + out[0];
    a = shift_mix(a * K0) * K0 + c;
    out[2] = a + out[1];
    a = shift_mix((a + e) * K0) * K0;
    out[3] = a + out[2];
}

}  // namespace

u64 crc32c_word_portable(u64 crc, u64 word) {
    u32 c = u32(crc);
    // Takes the word's bytes from the lowest up. Only the low half of crc counts, and the result's
    // upper half is zero, as with the instruction.
    for (int k = 0; k < 8; ++k, word >>= 8) c = CRC_TABLE[(c ^ u32(word)) & 0xff] ^ (c >> 8);
    return c;
}

u64 crc32c_word(u64 crc, u64 word) {
#ifdef __SSE4_2__
    return _mm_crc32_u64(crc, word);
#else
    return crc32c_word_portable(crc, word);
#endif
}

void hash256(const char* s, std::size_t len, u64 out[4]) {
    if (len >= 240) return hash256_long(s, len, 0, out);
    char padded[240] = {};
    std::memcpy(padded, s, len);
    // The padded block is always hashed as 240 bytes, so the true length enters through the seed;
    // otherwise an input and the same input with a zero byte appended would hash alike.
    hash256_long(padded, 240, ~u32(len), out);
}

void hash128(const char* s, std::size_t len, u64 out[2]) {
    // The caller passes 32 bytes per piece, so up to 28 pieces (896 bytes) take the first path and
    // 29 (928 bytes) take the wide hash, of which the last two words are kept.
    if (len <= 900) {
        const Pair p = city128(s, len);
        out[0] = p.first, out[1] = p.second;
        return;
    }
    u64 wide[4];
    hash256(s, len, wide);
    out[0] = wide[2], out[1] = wide[3];
}

}  // namespace syzygy_checksum

// Holds one piece in memory at a time and collects 32 bytes of hash for each, then hashes that
// list and compares it with the file's last 16 bytes.
bool syzygy_checksum_matches(const char* file) {
    using namespace syzygy_checksum;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file, "rb"), &std::fclose);
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return false;
    const long end = std::ftell(f.get());
    // The covered part must be a multiple of 64 bytes: a size of 80 passes, 96 does not. A failed
    // ftell gives -1 and is refused here too.
    if (end < 16 || (end % 64) != 16 || std::fseek(f.get(), 0, SEEK_SET) != 0) return false;
    const std::size_t covered = std::size_t(end) - 16;
    std::vector<char> piece(std::min(covered, PIECE));
    std::vector<std::uint64_t> hashes;
    for (std::size_t at = 0; at < covered; at += PIECE) {
        const std::size_t len = std::min(PIECE, covered - at);
        if (std::fread(piece.data(), 1, len, f.get()) != len) return false;
        // Growing the list may move it, so the address for the new hash is taken only afterwards.
        hashes.resize(hashes.size() + 4);
        hash256(piece.data(), len, &hashes[hashes.size() - 4]);
    }
    std::uint64_t stored[2], computed[2];
    // The pieces end exactly where the stored sum begins, so no seek is needed.
    if (std::fread(stored, 1, 16, f.get()) != 16) return false;
    hash128(reinterpret_cast<const char*>(hashes.data()), hashes.size() * 8, computed);
    return stored[0] == computed[0] && stored[1] == computed[1];
}
