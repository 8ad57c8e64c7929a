// libFuzzer target for reading learning files: the first input byte chooses
// the table, whether files of other builds are accepted and whether this
// build's header is put in front; the rest is the file. After every read the
// table must be consistent: counts within capacity, every entry in its
// bucket, no key twice, and the size counters equal to the entries.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "knowledge/knowledge.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/settings.h"

// The file the input is written to (one per fuzzing process).
static const std::string& fuzz_file() {
    static const std::string name = "/tmp/morvik_fuzz_learn_" + std::to_string(long(getpid())) + ".wlp";
    return name;
}

// Buckets that the file's records fall into: only these can hold anything.
static unsigned char seen[LEARN_BUCKETS];
static std::vector<u32> touched;

// Stops the run when the table breaks one of its rules.
static void check_table(int t, const std::string& bytes) {
    long entries = 0;
    for (std::size_t at = LEARN_HEADER_SIZE; at + LEARN_RECORD_SIZE <= bytes.size(); at += LEARN_RECORD_SIZE) {
        const u32 bucket = learn_decode(reinterpret_cast<const unsigned char*>(bytes.data() + at)).key_lo & learn_mask;
        if (seen[bucket]) continue;
        seen[bucket] = 1;
        touched.push_back(bucket);
        const LearnBucket& b = learn_table[t][bucket];
        if (b.count < 0 || b.count > b.capacity || (b.capacity > 0 && !b.entries)) __builtin_trap();
        for (int i = 0; i < b.count; ++i) {
            if ((b.entries[i].key_lo & learn_mask) != bucket) __builtin_trap();
            for (int j = 0; j < i; ++j)
                if (b.entries[j].key_lo == b.entries[i].key_lo && b.entries[j].key_hi == b.entries[i].key_hi)
                    __builtin_trap();
        }
        entries += b.count;
    }
    if (entries != learn_size[t] || learn_size[1 - t] != 0) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    engine_settings.log_enabled = 0;
    const int flags = data[0];
    const int t = flags & 1;
    engine_settings.learn_version_check = (flags & 2) ? 0 : 1;
    std::string bytes;
    if (flags & 4) {
        bytes.assign(LEARN_HEADER_SIZE, 'x');
        std::memcpy(bytes.data(), date_string, sizeof date_string);
    }
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
    std::FILE* f = std::fopen(fuzz_file().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    static bool cleared = (learn_clear(), true);
    (void)cleared;
    const int result = learn_read_file(t, fuzz_file().c_str());
    if (result != 0 && result != -1) __builtin_trap();
    if (result == -1 && learn_size[t] != 0) __builtin_trap();
    check_table(t, bytes);
    // Empties what the file filled; learn_clear would visit every bucket,
    // which costs more than the read itself under coverage instrumentation.
    for (const u32 bucket : touched) {
        seen[bucket] = 0;
        delete[] learn_table[t][bucket].entries;
        learn_table[t][bucket] = LearnBucket{nullptr, 0, 0};
    }
    touched.clear();
    learn_size[t] = 0;
    // No writer thread runs: drop the queued messages.
    terminate_log();
    std::remove(fuzz_file().c_str());
    return 0;
}
