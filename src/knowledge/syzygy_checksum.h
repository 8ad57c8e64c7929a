// The checksum that every Syzygy table file carries in its last 16 bytes:
// each 16 MB piece of the rest hashed to 256 bits (CityHash-CRC, version
// 1.0.3 of the hash), the list of those hashed again to 128 bits. The
// probing library trusts a file's body blindly, so a damaged file is found
// here, before the library maps it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace syzygy_checksum {

// CRC-32C of one little-endian 64-bit word, continuing crc (the
// processor's crc32 instruction where the build has it).
std::uint64_t crc32c_word(std::uint64_t crc, std::uint64_t word);
std::uint64_t crc32c_word_portable(std::uint64_t crc, std::uint64_t word);

// The 256-bit hash of one piece and the 128-bit hash of a short run.
void hash256(const char* s, std::size_t len, std::uint64_t out[4]);
void hash128(const char* s, std::size_t len, std::uint64_t out[2]);

// The bytes a file's checksum covers come in pieces of this size.
constexpr std::size_t PIECE = std::size_t(1) << 24;

}  // namespace syzygy_checksum

// Reads the file and compares its checksum with the one it carries. False
// for a file that cannot be read or has no room for a checksum.
bool syzygy_checksum_matches(const char* file);
