// The learning files <name>.wlp and <name>.blp: a 32-byte header naming the
// build that wrote them, then 16-byte little-endian records to the end.
// Saving writes a complete new file beside the old one and renames it over
// the old one only when every byte is on disk, so an interrupted save never
// leaves a truncated file behind.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "knowledge/knowledge.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/settings.h"

static_assert(sizeof date_string <= LEARN_HEADER_SIZE, "the date string fits the header");

// Records read or written per block.
constexpr int LEARN_BLOCK_RECORDS = 4096;

// The 16 bytes of a record on disk, least significant byte first.
void learn_encode(const LearnEntry& e, unsigned char* out) {
    const u32 words[3] = {e.key_lo, e.key_hi, e.move};
    for (int w = 0; w < 3; ++w)
        for (int i = 0; i < 4; ++i) out[4 * w + i] = (unsigned char)(words[w] >> (8 * i));
    const auto score = std::uint16_t(e.score), depth = std::uint16_t(e.depth);
    out[12] = (unsigned char)score;
    out[13] = (unsigned char)(score >> 8);
    out[14] = (unsigned char)depth;
    out[15] = (unsigned char)(depth >> 8);
}

// A record from its 16 bytes on disk.
LearnEntry learn_decode(const unsigned char* in) {
    auto word = [in](int at) {
        return u32(in[at]) | u32(in[at + 1]) << 8 | u32(in[at + 2]) << 16 | u32(in[at + 3]) << 24;
    };
    return LearnEntry{word(0), word(4), word(8), std::int16_t(std::uint16_t(in[12] | in[13] << 8)),
                      std::int16_t(std::uint16_t(in[14] | in[15] << 8))};
}

// The file name of table t: the base name cut at its first ".exe", then the extension.
std::string learn_file_name(const char* name, int t) {
    std::string base = name;
    const std::size_t exe = base.find(".exe");
    if (exe != std::string::npos) base.resize(exe);
    return base + (t == 0 ? ".wlp" : ".blp");
}

// The header of this build: the date string, its NUL, "x" up to 32 bytes.
static void learn_header(unsigned char* header) {
    std::memset(header, 'x', LEARN_HEADER_SIZE);
    std::memcpy(header, date_string, sizeof date_string);
}

// Whether a record read from a file is one the engine can have written: a
// score short of the mate range (mates are never learned) and the depth of an
// iteration. The other records of a damaged or foreign file are skipped, so
// that none reaches the search as a score beyond a mate or as a depth limit.
static bool learn_record_possible(const LearnEntry& e) {
    return e.score > -LEARN_SCORE_LIMIT && e.score < LEARN_SCORE_LIMIT && e.depth >= 0 && e.depth <= MAXPLY;
}

// Reads an open learning file into table t. Only the date string and its
// NUL are compared; the padding behind them may be anything.
int learn_read_stream(int t, std::FILE* in, const char* file) {
    unsigned char header[LEARN_HEADER_SIZE] = {};
    const std::size_t got = std::fread(header, 1, sizeof header, in);
    if (engine_settings.learn_version_check &&
        (got < sizeof date_string || std::memcmp(header, date_string, sizeof date_string) != 0)) {
        print_message(OUT_USER, 1, 0, "Position file belongs to different version: %s\n", file);
        return -1;
    }
    if (got < sizeof header) return 0;
    static unsigned char block[LEARN_BLOCK_RECORDS * LEARN_RECORD_SIZE];
    for (;;) {
        // A trailing partial record is not counted by fread and so ignored.
        const std::size_t records = std::fread(block, LEARN_RECORD_SIZE, LEARN_BLOCK_RECORDS, in);
        for (std::size_t i = 0; i < records; ++i) {
            const LearnEntry e = learn_decode(block + i * LEARN_RECORD_SIZE);
            if (learn_record_possible(e)) learn_merge(t, e);
        }
        if (records < std::size_t(LEARN_BLOCK_RECORDS)) return 0;
    }
}

// Reads one learning file into table t; -1 when it cannot be opened or
// belongs to another build.
int learn_read_file(int t, const char* file) {
    std::FILE* in = std::fopen(file, "rb");
    if (!in) {
        print_message(OUT_USER, 1, 0, "Not able to open the position file: %s\n", file);
        return -1;
    }
    const int result = learn_read_stream(t, in, file);
    std::fclose(in);
    return result;
}

// Clears the tables and reads the own files, then merges the additional ones.
int learn_load(const char* name) {
    learn_clear();
    for (int t = 0; t < 2; ++t) learn_read_file(t, learn_file_name(name, t).c_str());
    for (const char* extra : engine_settings.add_learn_files) {
        if (!extra[0]) break;
        for (int t = 0; t < 2; ++t) learn_read_file(t, (std::string(extra) + (t == 0 ? ".wlp" : ".blp")).c_str());
    }
    print_message(OUT_USER, 1, 0, "Size of white learnfile: %ld positions\n", learn_size[0]);
    print_message(OUT_USER, 1, 0, "Size of black learnfile: %ld positions\n", learn_size[1]);
    return 0;
}

// Writes the header and every entry of table t, bucket by bucket; false on a write error.
static bool learn_write_table(int t, std::FILE* out) {
    unsigned char header[LEARN_HEADER_SIZE];
    learn_header(header);
    if (std::fwrite(header, 1, sizeof header, out) != sizeof header) return false;
    static unsigned char block[LEARN_BLOCK_RECORDS * LEARN_RECORD_SIZE];
    std::size_t used = 0;
    for (const LearnBucket& b : learn_table[t])
        for (int i = 0; i < b.count; ++i) {
            learn_encode(b.entries[i], block + used * LEARN_RECORD_SIZE);
            if (++used == std::size_t(LEARN_BLOCK_RECORDS)) {
                if (std::fwrite(block, LEARN_RECORD_SIZE, used, out) != used) return false;
                used = 0;
            }
        }
    return std::fwrite(block, LEARN_RECORD_SIZE, used, out) == used;
}

// Flushes the directory entry of a renamed file to disk (best effort: some
// file systems refuse to sync a directory, which costs nothing here).
static void learn_sync_directory(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Replaces file by the contents of table t: a temporary file beside it is
// written, flushed and synced, then renamed over it. On any failure the
// temporary file is removed and the old file stays as it was.
static bool learn_replace_file(int t, const std::string& file) {
    const std::string temp = file + "." + std::to_string(long(getpid())) + ".tmp";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) return false;
    bool ok = learn_write_table(t, out);
    ok = ok && std::fflush(out) == 0 && fsync(fileno(out)) == 0;
    ok = std::fclose(out) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        std::remove(temp.c_str());
        return false;
    }
    learn_sync_directory(file);
    return true;
}

// Saves the non-empty tables. A file that cannot be written is reported on
// standard output only, and the save stops there.
int learn_save(const char* name) {
    if (!(engine_settings.learning & 2)) return 0;
    for (int t = 0; t < 2; ++t) {
        if (learn_size[t] == 0) continue;
        const std::string file = learn_file_name(name, t);
        if (!learn_replace_file(t, file)) {
            // Queued text goes first, so the message follows what led to it.
            output_wait_idle();
            std::printf("Not able to create the learningfile: %s\n", file.c_str());
            std::fflush(stdout);
            return -1;
        }
        if (t == 0)
            print_message(OUT_USER, 1, 0, "White learning file: %ld positions\n", learn_size[0]);
        else
            print_message(OUT_USER, 1, 0, "Black learning file: %ld positions\n", learn_size[1]);
    }
    return 0;
}
