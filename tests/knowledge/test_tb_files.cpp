// Table files that are not ours, truncated or damaged: the kit refuses them
// when it registers them or answers "no result", never a wrong value; and
// the cache, however small, serves the same values as the file.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tb_fixture.h"

namespace {

std::vector<unsigned char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Values of every index of table t, side s, through the kit.
std::vector<int> all_values(int t, int s) {
    std::vector<int> v(TB_TABLES[t - 1].entries);
    for (tb_u32 i = 0; i < v.size(); ++i) v[i] = tb_kit_probe(t, s, i);
    return v;
}

// How a good file is spoilt before registration.
struct Damage {
    const char* name;
    const char* as_file;  // file name the bytes are stored under
    void (*spoil)(std::vector<unsigned char>&);
    bool registers;       // the header still passes
};

const Damage kDamages[] = {
    {"intact", "kqk.nbw", [](std::vector<unsigned char>&) {}, true},
    {"truncated by one byte", "kqk.nbw", [](std::vector<unsigned char>& b) { b.pop_back(); }, false},
    {"cut inside the header", "kqk.nbw", [](std::vector<unsigned char>& b) { b.resize(20); }, false},
    {"empty", "kqk.nbw", [](std::vector<unsigned char>& b) { b.clear(); }, false},
    {"one byte longer", "kqk.nbw", [](std::vector<unsigned char>& b) { b.push_back(0); }, false},
    {"foreign magic", "kqk.nbw", [](std::vector<unsigned char>& b) { b[0] = 'X'; }, false},
    {"text file", "kqk.nbw",
     [](std::vector<unsigned char>& b) { b.assign({'n', 'o', 't', ' ', 'a', ' ', 't', 'b', '\n'}); }, false},
    {"other version", "kqk.nbw", [](std::vector<unsigned char>& b) { b[8] = 9; }, false},
    {"block checksum changed", "kqk.nbw", [](std::vector<unsigned char>& b) { b[TB_HEADER_SIZE + 2] ^= 1; }, false},
    {"header checksum changed", "kqk.nbw", [](std::vector<unsigned char>& b) { b[45] ^= 0x40; }, false},
    {"entry count changed", "kqk.nbw", [](std::vector<unsigned char>& b) { b[33] ^= 1; }, false},
    {"data byte changed", "kqk.nbw", [](std::vector<unsigned char>& b) { b[b.size() - 100] ^= 0x21; }, true},
    {"other side's file", "kqk.nbb", [](std::vector<unsigned char>&) {}, false},
    {"other material's name", "krk.nbw", [](std::vector<unsigned char>&) {}, false},
};

}  // namespace

TEST_F(TbTest, DamagedFilesAreRefusedOrAnswerNoResult) {
    const int t = tb_table_by_name("kqk");
    ASSERT_EQ(tb_kit_init(MORVIK_TB3_DIR), 3);
    const std::vector<int> good = all_values(t, 0);
    const std::vector<unsigned char> bytes = read_bytes(std::string(MORVIK_TB3_DIR) + "/kqk.nbw");
    ASSERT_GT(bytes.size(), static_cast<std::size_t>(TB_HEADER_SIZE));
    TempDir dir("damage");
    static std::vector<unsigned char> cache(64 * 1024);
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.name);
        std::filesystem::remove_all(dir.path);
        std::filesystem::create_directories(dir.path);
        std::vector<unsigned char> spoilt = bytes;
        d.spoil(spoilt);
        write_bytes(dir.path + "/" + d.as_file, spoilt);
        console_clear();
        const int men = tb_kit_init(dir.path.c_str());
        tb_kit_set_cache(cache.data(), static_cast<long>(cache.size()));
        const int which = tb_table_by_name(d.as_file[1] == 'q' ? "kqk" : "krk");
        const int s = d.as_file[6] == 'w' ? 0 : 1;
        EXPECT_EQ(tb_kit_registered(which, s) != 0, d.registers);
        EXPECT_EQ(men, d.registers ? 3 : 0);
        if (!d.registers) {
            EXPECT_NE(console_text().find("refused"), std::string::npos) << console_text();
            for (tb_u32 i = 0; i < 5000; i += 7) EXPECT_EQ(tb_kit_probe(which, s, i), 32767);
            continue;
        }
        // Every value is the true one or no result; a damaged block is
        // reported once and the file given up.
        const std::vector<int> got = all_values(t, 0);
        long unknown = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (got[i] == 32767 && good[i] != 32767) ++unknown;
            if (got[i] != 32767) {
                ASSERT_EQ(got[i], good[i]) << "index " << i;
            }
        }
        if (std::string(d.name) == "intact") EXPECT_EQ(unknown, 0);
        else EXPECT_GT(unknown, 0);
        // Indexes beyond the table and unknown sides never read anything.
        EXPECT_EQ(tb_kit_probe(t, 0, TB_TABLES[t - 1].entries), 32767);
        EXPECT_EQ(tb_kit_probe(t, 2, 0), 32767);
        EXPECT_EQ(tb_kit_probe(0, 0, 0), 32767);
    }
}

TEST_F(TbTest, CacheOfAnySizeServesTheFileValues) {
    const int t = tb_table_by_name("kpk");
    std::vector<int> reference[2];
    ASSERT_EQ(tb_kit_init(MORVIK_TB3_DIR), 3);
    for (int s = 0; s < 2; ++s) reference[s] = all_values(t, s);  // no cache: the kit's own block
    // A one-block cache, a small one and one larger than the tables.
    for (long size : {static_cast<long>(TB_BLOCK), 5L * TB_BLOCK + 17, 4L * 1024 * 1024}) {
        SCOPED_TRACE(size);
        std::vector<unsigned char> buffer(static_cast<std::size_t>(size));
        ASSERT_EQ(tb_kit_init(MORVIK_TB3_DIR), 3);
        ASSERT_EQ(tb_kit_set_cache(buffer.data(), size), 1);
        for (int s = 0; s < 2; ++s) EXPECT_EQ(all_values(t, s), reference[s]);
        // Other tables in between must not disturb what the cache holds.
        for (int s = 0; s < 2; ++s)
            for (tb_u32 i = 0; i < reference[s].size(); i += 61) {
                ASSERT_EQ(tb_kit_probe(t, s, i), reference[s][i]) << i;
                tb_kit_probe(tb_table_by_name("krk"), 1 - s, (i * 7919u) % TB_TABLES[1].entries);
            }
        tb_kit_init("");
    }
    // A buffer smaller than a block is refused; the kit goes on uncached.
    unsigned char tiny[100];
    EXPECT_EQ(tb_kit_set_cache(tiny, sizeof tiny), 0);
    EXPECT_EQ(tb_kit_set_cache(nullptr, 1 << 20), 0);
}

TEST_F(TbTest, WrittenFilesReadBackAndDirectoriesAreSearchedInOrder) {
    TempDir dir("write");
    const int t = tb_table_by_name("krk");
    std::vector<tb_u8> data;
    ASSERT_EQ(tb_read_file((std::string(MORVIK_TB3_DIR) + "/krk.nbb").c_str(), t, 1, data), 1);
    ASSERT_EQ(data.size(), TB_TABLES[t - 1].entries);
    // A changed copy in a second directory is not used while the first has one.
    data[12345] = 0;
    ASSERT_EQ(tb_write_file((dir.path + "/krk.nbb").c_str(), t, 1, data.data()), 1);
    std::vector<tb_u8> back;
    ASSERT_EQ(tb_read_file((dir.path + "/krk.nbb").c_str(), t, 1, back), 1);
    EXPECT_EQ(back, data);
    EXPECT_EQ(tb_read_file((dir.path + "/krk.nbb").c_str(), t, 0, back), 0);
    const std::string both = std::string(MORVIK_TB3_DIR) + ";" + dir.path;
    ASSERT_EQ(tb_kit_init(both.c_str()), 3);
    std::vector<tb_u8> original;
    ASSERT_EQ(tb_read_file((std::string(MORVIK_TB3_DIR) + "/krk.nbb").c_str(), t, 1, original), 1);
    EXPECT_EQ(tb_kit_probe(t, 1, 12345), tb_byte_to_value(original[12345]));
    const std::string reversed = dir.path + "," + MORVIK_TB3_DIR;
    ASSERT_EQ(tb_kit_init(reversed.c_str()), 3);
    EXPECT_EQ(tb_kit_probe(t, 1, 12345), tb_byte_to_value(0));
}
