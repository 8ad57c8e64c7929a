// The checksum sealed into every Syzygy file: each reference file matches
// its own, and one changed byte anywhere (body, header, the seal itself)
// is caught. The CRC lanes agree with the processor's instruction.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "knowledge/syzygy_checksum.h"
#include "syzygy_fixture.h"

namespace {

// Binary mode keeps every byte as stored, so offsets and sizes taken from the string are file
// offsets. A file that cannot be opened gives an empty string.
std::string read_all(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(SyzygyChecksum, EveryReferenceFileMatchesItsSeal) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(syzygy_dir())) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".rtbw" && ext != ".rtbz") continue;
        ++files;
        EXPECT_TRUE(syzygy_checksum_matches(entry.path().c_str())) << entry.path();
    }
    // Without the exact count, a directory holding no table files would pass with nothing checked.
    EXPECT_EQ(files, 70);
}

TEST(SyzygyChecksum, OneChangedByteIsCaught) {
    TempDir dir("syzygy-checksum");
    const std::string original = read_all(syzygy_dir() + "/KQvKR.rtbz");
    // Keeps the offsets below inside the file: n - 17 is unsigned and would wrap for a tiny file.
    ASSERT_GT(original.size(), 1000u);
    const std::string copy = dir.path + "/KQvKR.rtbz";
    const size_t n = original.size();
    struct Case {
        const char* where;
        size_t at;
    };
    // The seal is the last 16 bytes, so with n = 5008 it covers offsets 4992 to 5007 and the last
    // covered byte is 4991.
    const Case cases[] = {{"first byte", 0},         {"header", 40},         {"body", n / 2},
                          {"last covered byte", n - 17}, {"seal", n - 16}, {"last byte", n - 1}};
    for (const Case& c : cases) {
        std::string data = original;
        // XOR with a nonzero mask flips one bit, so the byte differs whatever it held.
        data[c.at] = char(data[c.at] ^ 0x10);
        // The temporary stream closes at the end of the statement, so the data is written out
        // before the check opens the file.
        std::ofstream(copy, std::ios::binary | std::ios::trunc) << data;
        EXPECT_FALSE(syzygy_checksum_matches(copy.c_str())) << c.where;
    }
    // The restored copy must pass, which ties the failures above to the changed byte and not to
    // the copying.
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << original;
    EXPECT_TRUE(syzygy_checksum_matches(copy.c_str()));
    // No room for a seal, or no file at all.
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << original.substr(0, n - 1);
    EXPECT_FALSE(syzygy_checksum_matches(copy.c_str()));
    EXPECT_FALSE(syzygy_checksum_matches((dir.path + "/missing.rtbw").c_str()));
}

TEST(SyzygyChecksum, PortableCrcAgreesWithTheInstruction) {
    // The fixed seed repeats the same pairs on each run.
    std::mt19937_64 random(11);
    for (int i = 0; i < 10000; ++i) {
        const std::uint64_t crc = random() & 0xffffffffu, word = random();
        const std::uint64_t fast = syzygy_checksum::crc32c_word(crc, word);
        ASSERT_EQ(syzygy_checksum::crc32c_word_portable(crc, word), fast) << crc << " " << word;
    }
}
