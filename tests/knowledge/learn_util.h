// Helpers of the learning tests: a private temporary directory, learning
// files built byte by byte, and the table read back as a sorted list.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "knowledge/knowledge.h"
#include "shell/engine.h"

// A fresh directory under the system's temporary folder, removed at the end.
struct TempDir {
    std::string path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "morvik_learn_XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// The header this build writes: date string, NUL, "x" up to 32 bytes.
inline std::string learn_header_bytes() {
    std::string header(LEARN_HEADER_SIZE, 'x');
    std::memcpy(header.data(), date_string, sizeof date_string);
    return header;
}

// The bytes of records on disk.
inline std::string learn_record_bytes(const std::vector<LearnEntry>& records) {
    std::string bytes;
    for (const LearnEntry& e : records) {
        unsigned char raw[LEARN_RECORD_SIZE];
        learn_encode(e, raw);
        bytes.append(reinterpret_cast<const char*>(raw), sizeof raw);
    }
    return bytes;
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

// A learning file of this build holding the records.
inline void write_learn_file(const std::string& path, const std::vector<LearnEntry>& records) {
    write_bytes(path, learn_header_bytes() + learn_record_bytes(records));
}

// Every entry of table t, sorted, as comparable tuples.
using LearnTuple = std::tuple<u32, u32, u32, int, int>;
inline std::vector<LearnTuple> table_contents(int t) {
    std::vector<LearnTuple> all;
    for (const LearnBucket& b : learn_table[t])
        for (int i = 0; i < b.count; ++i) {
            const LearnEntry& e = b.entries[i];
            all.emplace_back(e.key_hi, e.key_lo, e.move, e.score, e.depth);
        }
    std::sort(all.begin(), all.end());
    return all;
}

inline std::vector<LearnTuple> as_tuples(std::vector<LearnEntry> records) {
    std::vector<LearnTuple> all;
    for (const LearnEntry& e : records) all.emplace_back(e.key_hi, e.key_lo, e.move, e.score, e.depth);
    std::sort(all.begin(), all.end());
    return all;
}

// Records with distinct pseudo-random keys (a fixed sequence for a seed).
inline std::vector<LearnEntry> random_records(int count, u32 seed) {
    std::vector<LearnEntry> records;
    u32 x = seed * 2654435761u + 1;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int i = 0; i < count; ++i) {
        const u32 lo = next();
        records.push_back(LearnEntry{lo, u32(i) ^ (seed << 24), next(), std::int16_t(int(next() % 59999) - 29999),
                                     std::int16_t(next() % 40)});
    }
    return records;
}
