// Learning files and the table in memory: what is written is read back, the
// merge and store rules, the header check, damaged files and file names.
#include "learn_util.h"
#include "search/search_fixture.h"

namespace {

// GoogleTest builds a new fixture object for each test, so every test gets its own directory
// object, while the tables, settings and program name it works on are globals of the engine.
class LearnTest : public SearchTest {
protected:
    TempDir dir;
    // Loads the own files of base name (a path in the temporary directory).
    void load(const std::string& base) {
        // The path is copied into the global program_name, so that a later
        // learn_save(program_name) writes back to the files this load read. snprintf cuts a path
        // that does not fit the buffer.
        std::snprintf(program_name, sizeof program_name, "%s", base.c_str());
        learn_load(program_name);
    }
};

// Positions whose keys are known: the start position and a few after it.
const char* const FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "r1bqkbnr/pppppppp/2n5/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 2",
};

}  // namespace

TEST_F(LearnTest, SavedTablesReadBackTheSame) {
    // Equal keys would be folded by learn_merge, so the exact counts below also need each list to
    // hold distinct keys.
    const auto white = random_records(3000, 1), black = random_records(2000, 2);
    for (const LearnEntry& e : white) learn_merge(0, e);
    for (const LearnEntry& e : black) learn_merge(1, e);
    ASSERT_EQ(learn_size[0], 3000);
    ASSERT_EQ(learn_size[1], 2000);
    ASSERT_EQ(learn_save((dir / "round").c_str()), 0);
    // A file is a header of 32 bytes and 16 bytes per record, here 32 + 48000 = 48032.
    EXPECT_EQ(read_bytes(dir / "round.wlp").size(), 32u + 16u * 3000u);
    EXPECT_EQ(read_bytes(dir / "round.wlp").substr(0, 32), learn_header_bytes());
    load(dir / "round");
    EXPECT_EQ(table_contents(0), as_tuples(white));
    EXPECT_EQ(table_contents(1), as_tuples(black));
    EXPECT_NE(console_text().find("Size of white learnfile: 3000 positions\nSize of black learnfile: 2000 positions\n"),
              std::string::npos);
    // No temporary file is left beside the saved ones.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2);
}

TEST_F(LearnTest, RecordsAreLittleEndianSixteenBytes) {
    // The fields are key_lo, key_hi, move, score and depth. The bytes count up from 01 so that a
    // swapped field or byte order shows; the score -2 is 0xfffe and is stored as fe ff, which also
    // checks the sign.
    const LearnEntry e{0x04030201u, 0x08070605u, 0x0c0b0a09u, std::int16_t(-2), std::int16_t(0x0f0e)};
    EXPECT_EQ(learn_record_bytes({e}), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\xfe\xff\x0e\x0f", 16));
    // The temporary string lives until the end of the full expression, so the pointer stays valid
    // during the decoding.
    const LearnEntry back = learn_decode(reinterpret_cast<const unsigned char*>(learn_record_bytes({e}).data()));
    EXPECT_EQ(as_tuples({back}), as_tuples({e}));
}

TEST_F(LearnTest, SameKeyKeepsTheDeeperAndOfEqualDepthTheFirst) {
    const u32 lo = 0x1234, hi = 0x99;
    // Depth 7 replaces depth 5, the second record of depth 7 loses to the first, and depth 6 loses
    // too, which leaves move 2. The key lo + 65536 has the same low 16 bits as lo but is another
    // key, so it stays as an entry of its own in spite of its depth of 1.
    write_learn_file(dir / "dup.wlp", {{lo, hi, 1, 10, 5}, {lo, hi, 2, 20, 7}, {lo, hi, 3, 30, 7},
                                       {lo, hi, 4, 40, 6}, {lo + 65536, hi, 5, 50, 1}});
    load(dir / "dup");
    EXPECT_EQ(table_contents(0), as_tuples({{lo, hi, 2, 20, 7}, {lo + 65536, hi, 5, 50, 1}}));
    EXPECT_EQ(learn_size[0], 2);
}

TEST_F(LearnTest, HeaderOfAnotherBuildIsRefusedUnlessOldFilesAreAccepted) {
    std::string header = learn_header_bytes();
    // Whatever the first character is, the new one differs from it, so the header cannot match by
    // chance.
    header[0] = header[0] == 'A' ? 'B' : 'A';
    const std::string records = learn_record_bytes(random_records(5, 3));
    struct Case {
        std::string bytes;
        // This is the opposite of learn_version_check: 1 turns the comparison of the header off.
        int accept_old;
        int result;
        long size;
        // With nullptr the console text is not compared.
        const char* message;
    } cases[] = {
        {header + records, 0, -1, 0, "Position file belongs to different version: "},
        {header + records, 1, 0, 5, nullptr},
        // Padding behind the NUL is not compared.
        {learn_header_bytes().substr(0, sizeof date_string) + std::string(32 - sizeof date_string, '\x7f') + records,
         0, 0, 5, nullptr},
        // The NUL is compared: a longer string is another build.
        {std::string(date_string) + "1" + std::string(32 - sizeof date_string, '\0') + records, 0, -1, 0,
         "Position file belongs to different version: "},
        {"short", 0, -1, 0, "Position file belongs to different version: "},
        {"", 1, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Table and console are emptied for each case, because the size and the whole console text
        // are compared and would otherwise include the cases before.
        learn_clear();
        console_clear();
        engine_settings.learn_version_check = c.accept_old ? 0 : 1;
        write_bytes(dir / "v.wlp", c.bytes);
        EXPECT_EQ(learn_read_file(0, (dir / "v.wlp").c_str()), c.result);
        EXPECT_EQ(learn_size[0], c.size);
        if (c.message) {
            EXPECT_EQ(console_text(), c.message + (dir / "v.wlp") + "\n");
        }
    }
}

TEST_F(LearnTest, MissingFileIsReportedAndLoadingGoesOn) {
    // With the white file missing, the black count of 4 proves that loading went on to the second
    // file.
    write_learn_file(dir / "only.blp", random_records(4, 4));
    load(dir / "only");
    const std::string out = console_text();
    EXPECT_NE(out.find("Not able to open the position file: " + (dir / "only.wlp") + "\n"), std::string::npos);
    EXPECT_NE(out.find("Size of white learnfile: 0 positions\nSize of black learnfile: 4 positions\n"),
              std::string::npos);
}

TEST_F(LearnTest, PartialRecordsJunkAndBareHeadersLoadSafely) {
    const auto records = random_records(10, 5);
    // 70000 records of one key, more than one block's worth, then 9 bytes.
    std::string same_key;
    // All 70000 records have the same key and depth 1, so the first one stays and the expected
    // size is 1. They take 1120000 bytes.
    for (int i = 0; i < 70000; ++i) same_key += learn_record_bytes({{~0u, ~0u, ~0u, -1, 1}});
    struct Case {
        std::string bytes;
        // Entries left after the read. In the last case a score must lie strictly between -30000
        // and 30000 and a depth within 0 to 64, so of seven records just 29999 at depth 64 and
        // -29999 at depth 0 remain.
        long size;
    } cases[] = {
        {learn_header_bytes() + learn_record_bytes(records) + std::string(15, '\x55'), 10},
        {learn_header_bytes(), 0},
        {learn_header_bytes().substr(0, 20), 0},
        {learn_header_bytes() + same_key + std::string(9, '\xff'), 1},
        // Scores in the mate range and impossible depths are skipped.
        {learn_header_bytes() + learn_record_bytes({{1, 2, 3, 30000, 5}, {4, 5, 6, -30000, 5}, {7, 8, 9, -32768, 5},
                                                    {10, 11, 12, 50, -1}, {13, 14, 15, 50, 65}, {16, 17, 18, 29999, 64},
                                                    {19, 20, 21, -29999, 0}}),
         2},
    };
    for (const Case& c : cases) {
        learn_clear();
        write_bytes(dir / "p.wlp", c.bytes);
        engine_settings.learn_version_check = 1;
        learn_read_file(0, (dir / "p.wlp").c_str());
        EXPECT_EQ(learn_size[0], c.size);
    }
    // Junk without the check: every 16 bytes are taken as a record.
    std::string junk;
    // These are 8039 bytes. The first 32 are the place of the header even when it is not compared,
    // so 500 whole records and 7 spare bytes follow. The formula gives the same junk on each run.
    for (int i = 0; i < 32 + 16 * 500 + 7; ++i) junk += char(i * 131 + (i >> 3));
    write_bytes(dir / "junk.wlp", junk);
    engine_settings.learn_version_check = 0;
    learn_clear();
    EXPECT_EQ(learn_read_file(0, (dir / "junk.wlp").c_str()), 0);
    EXPECT_LE(learn_size[0], 500);
    // The tuples hold key_hi before key_lo, the reverse of the order in LearnEntry.
    for (const auto& [hi, lo, move, score, depth] : table_contents(0))
        EXPECT_TRUE(score > -30000 && score < 30000 && depth >= 0 && depth <= 64) << score << " " << depth;
}

TEST_F(LearnTest, OneBucketStopsGrowingAtItsLargestCapacity) {
    // A bucket of distinct keys filled close to what its 16-bit capacity can
    // describe (built directly: thousands of single appends scan the bucket
    // each time). It grows once more to 32764 entries and then drops records.
    ASSERT_EQ(setboard(FENS[0]), 1);
    // The bucket is chosen by the low key bits of the position on the board, so that the
    // learn_store below meets the same full bucket as the merges.
    const u32 bucket = u32(Hashkey) & learn_mask;
    LearnBucket& b = learn_table[0][bucket];
    b.entries = new LearnEntry[32760];
    // Every entry has the same key_lo and its own index as key_hi, which makes the keys distinct
    // and puts key_hi 7 at index 7 for the last check.
    for (int i = 0; i < 32760; ++i) b.entries[i] = LearnEntry{bucket, u32(i), 1, 0, 1};
    // Count equal to capacity makes the next append grow the bucket. The total in learn_size has
    // to be set by hand as well, since the entries did not come through learn_merge.
    b.count = b.capacity = 32760;
    learn_size[0] = 32760;
    // The first of these new keys forces the growth and the four together fill it: 32760 + 4 =
    // 32764. The result 0 means the record was taken, 1 that it was dropped.
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(learn_merge(0, {bucket, 100000 + i, 2, 0, 1}), 0);
    EXPECT_EQ(b.capacity, 32764);
    EXPECT_EQ(learn_merge(0, {bucket, 200000, 3, 0, 1}), 1);
    // With bit 0 clear learn_store appends, so it needs a free place and must report the full
    // bucket.
    engine_settings.learning = 2;
    EXPECT_EQ(learn_store(10, 5, 0x44), 1);
    EXPECT_EQ(b.count, 32764);
    EXPECT_EQ(learn_size[0], 32764);
    // A known key is still updated in place.
    EXPECT_EQ(learn_merge(0, {bucket, 7, 9, 0, 30}), 0);
    EXPECT_EQ(b.entries[7].move, 9u);
}

TEST_F(LearnTest, StoreRules) {
    ASSERT_EQ(setboard(FENS[0]), 1);
    struct Case {
        int learning;
        int score;
        bool stored;
    } cases[] = {
        {3, 30000, false}, {3, -30000, false}, {3, 32000, false}, {3, -31000, false},
        {3, 29999, true},  {3, -29999, true},  {3, 0, true},      {2, 17, true},
        {1, 17, false},    {0, 17, false},
    };
    for (const Case& c : cases) {
        // The position is the same in each case, so an entry left from the case before would hide
        // a result that was not stored.
        learn_clear();
        engine_settings.learning = c.learning;
        // A result that the rules leave out also returns 0, so the table size has to tell whether
        // it was stored. Bit 1 of learning allows storing, which is why 2 and 3 store and 0 and 1
        // do not.
        EXPECT_EQ(learn_store(c.score, 9, 0x1234), 0);
        EXPECT_EQ(learn_size[0], c.stored ? 1 : 0) << c.learning << " " << c.score;
    }
}

TEST_F(LearnTest, StoreOverwritesWithBitZeroAndAppendsWithout) {
    ASSERT_EQ(setboard(FENS[0]), 1);
    // The value 3 sets bit 0, which lets learn_lookup answer and learn_store overwrite, and bit 1,
    // which allows storing and saving.
    engine_settings.learning = 3;
    learn_store(50, 12, 0x111);
    learn_store(-40, 3, 0x222);  // shallower, still overwrites
    ASSERT_EQ(learn_size[0], 1);
    const LearnEntry* e = learn_lookup();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->move, 0x222u);
    EXPECT_EQ(e->score, -40);
    EXPECT_EQ(e->depth, 3);

    // Bit 0 clear: every store appends; the deepest wins at the next load.
    learn_clear();
    engine_settings.learning = 2;
    EXPECT_EQ(learn_lookup(), nullptr);
    learn_store(10, 4, 0x301);
    learn_store(20, 9, 0x302);
    learn_store(30, 9, 0x303);
    learn_store(40, 2, 0x304);
    EXPECT_EQ(learn_size[0], 4);
    ASSERT_EQ(learn_save((dir / "fold").c_str()), 0);
    // Saving does not fold equal keys: all four entries are written, 32 + 64 = 96 bytes.
    EXPECT_EQ(read_bytes(dir / "fold.wlp").size(), 32u + 4 * 16u);
    engine_settings.learning = 3;
    // Loading starts from empty tables, or the four entries in memory would still count. Merging
    // depths 4, 9, 9 and 2 in file order leaves the first record of depth 9, move 0x302 with score
    // 20.
    load(dir / "fold");
    EXPECT_EQ(learn_size[0], 1);
    e = learn_lookup();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->move, 0x302u);
    EXPECT_EQ(e->score, 20);
}

TEST_F(LearnTest, EachSideHasItsOwnTable) {
    engine_settings.learning = 3;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(setboard(FENS[i]), 1);
        learn_store(i * 10, i + 1, 0x100 + i);
    }
    // White is to move in the first and third position and Black in the second, hence two entries
    // and one.
    EXPECT_EQ(learn_size[0], 2);
    EXPECT_EQ(learn_size[1], 1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(setboard(FENS[i]), 1);
        const LearnEntry* e = learn_lookup();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->move, u32(0x100 + i));
        EXPECT_EQ(e->key_lo, u32(Hashkey));
        EXPECT_EQ(e->key_hi, u32(Hashkey >> 32));
    }
    engine_settings.learning = 2;
    // The last position is still on the board and its entry is in the table, so the null result
    // comes from the cleared bit 0 alone.
    EXPECT_EQ(learn_lookup(), nullptr);
}

TEST_F(LearnTest, NothingIsSavedWithoutBitOne) {
    learn_merge(0, {1, 2, 3, 4, 5});
    engine_settings.learning = 1;
    // The result 0 does not prove that a file was written; saving that is switched off counts as
    // success.
    EXPECT_EQ(learn_save((dir / "none").c_str()), 0);
    EXPECT_FALSE(file_exists(dir / "none.wlp"));
}

// A missing or refused file leaves its table empty too, so writing empty tables would replace such
// a file with a bare header.
TEST_F(LearnTest, AnEmptyTableLeavesItsFileUntouched) {
    write_bytes(dir / "keep.blp", "not even a learning file");
    learn_merge(0, {1, 2, 3, 4, 5});
    ASSERT_EQ(learn_save((dir / "keep").c_str()), 0);
    EXPECT_EQ(read_bytes(dir / "keep.blp"), "not even a learning file");
    EXPECT_EQ(read_bytes(dir / "keep.wlp").size(), 48u);
    const std::string out = console_text();
    EXPECT_NE(out.find("White learning file: 1 positions\n"), std::string::npos);
    EXPECT_EQ(out.find("Black learning file"), std::string::npos);
}

TEST_F(LearnTest, FileNamesAreCutAtExe) {
    EXPECT_EQ(learn_file_name("frcmorvik.exe", 0), "frcmorvik.wlp");
    EXPECT_EQ(learn_file_name("frcmorvik.exe", 1), "frcmorvik.blp");
    EXPECT_EQ(learn_file_name("C:\\engines\\frcmorvik.exe", 0), "C:\\engines\\frcmorvik.wlp");
    EXPECT_EQ(learn_file_name("./morvik", 1), "./morvik.blp");
    // The name is cut at the first ".exe", not at the last, and the next check shows that the
    // search is case-sensitive.
    EXPECT_EQ(learn_file_name("a.exe.b.exe", 0), "a.wlp");
    EXPECT_EQ(learn_file_name("FRCMORVIK.EXE", 0), "FRCMORVIK.EXE.wlp");
}

TEST_F(LearnTest, AdditionalFilesAreMergedIntoTheOwnFiles) {
    const auto own_w = random_records(50, 6), extra_w = random_records(30, 7), extra_b = random_records(20, 8);
    write_learn_file(dir / "frcmorvik.wlp", own_w);
    write_learn_file(dir / "extra.wlp", extra_w);
    write_learn_file(dir / "extra.blp", extra_b);
    // Entry 1 stays empty between the two names, so the list ends there and the name in entry 2
    // must not show up on the console.
    std::snprintf(engine_settings.add_learn_files[0], 256, "%s", (dir / "extra").c_str());
    // An empty entry ends the list.
    std::snprintf(engine_settings.add_learn_files[2], 256, "%s", (dir / "never").c_str());
    load(dir / "frcmorvik.exe");
    EXPECT_EQ(console_text().find("never"), std::string::npos);
    ASSERT_EQ(learn_save(program_name), 0);
    EXPECT_FALSE(file_exists(dir / "frcmorvik.exe.wlp"));
    std::vector<LearnEntry> all_w = own_w;
    all_w.insert(all_w.end(), extra_w.begin(), extra_w.end());
    // Without the additional file the second load can get the extra records just from the own
    // files, which proves that the save put them there: 50 + 30 white and 20 black.
    engine_settings.add_learn_files[0][0] = 0;
    load(dir / "frcmorvik.exe");
    EXPECT_EQ(table_contents(0), as_tuples(all_w));
    EXPECT_EQ(table_contents(1), as_tuples(extra_b));
}
