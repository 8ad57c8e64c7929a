// Learning through the real engine: what one run learns the next run knows,
// file names follow the program name, a failed save says so and keeps the
// old files, and a save killed at any moment never leaves a damaged file.
#include <sys/stat.h>

#include <chrono>
#include <random>
#include <thread>

#include "engine_process.h"
#include "learn_util.h"

namespace {

// Setup file of these tests: small tables, learning on, the log on.
void write_setup(const TempDir& dir, const std::string& extra_lines = "") {
    std::ofstream(dir / "learn.ini") << "hash 256\nshash 10\nlearning 3\nlog on\n" << extra_lines;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Kill rounds of the interrupted-save test: sanitizer builds run the slow
// instrumented engine and do a few; the release build does many.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int KILL_ROUNDS = 5;
#else
constexpr int KILL_ROUNDS = 30;
#endif

}  // namespace

TEST(LearnEngine, WhatOneRunLearnsTheNextRunKnows) {
    TempDir dir;
    write_setup(dir);
    // Run 1: one own move as White from the start position.
    EngineProcess run1;
    run1.start(dir.path, "morvik", "learn");
    run1.send("sd 4\ngo\n");
    ASSERT_TRUE(run1.wait_for("Computer's move: ")) << run1.out;
    run1.send("quit\n");
    EXPECT_EQ(run1.finish(), 0);
    EXPECT_TRUE(contains(run1.out, "Size of white learnfile: 0 positions\n")) << run1.out;
    EXPECT_TRUE(contains(run1.out, "Saving learned positions ... White learning file: 1 positions\ndone.\n"))
        << run1.out;
    EXPECT_EQ(read_bytes(dir / "morvik.wlp").size(), 48u);
    EXPECT_FALSE(file_exists(dir / "morvik.blp"));
    const std::size_t at = run1.out.find("Computer's move: ");
    const std::string first_answer = run1.out.substr(at, run1.out.find('\n', at) - at);

    // Run 2: the same position is answered from the file, then one more move.
    EngineProcess run2;
    run2.start(dir.path, "morvik", "learn");
    run2.send("sd 4\ngo\n");
    ASSERT_TRUE(run2.wait_for("Computer's move: ")) << run2.out;
    EXPECT_TRUE(contains(run2.out, "Size of white learnfile: 1 positions\n")) << run2.out;
    EXPECT_TRUE(contains(run2.out, first_answer)) << run2.out;
    run2.send("a7a6\n");
    ASSERT_TRUE(run2.wait_for("Computer's move: ", 2)) << run2.out;
    run2.send("quit\n");
    EXPECT_EQ(run2.finish(), 0);
    EXPECT_TRUE(contains(read_bytes(dir / "morvik.log"), "Rootposition found in learnfile: depth=4, score="))
        << read_bytes(dir / "morvik.log");

    // Run 3: both positions are in the file.
    EngineProcess run3;
    run3.start(dir.path, "morvik", "learn");
    run3.send("quit\n");
    EXPECT_EQ(run3.finish(), 0);
    EXPECT_TRUE(contains(run3.out, "Size of white learnfile: 2 positions\n")) << run3.out;
}

TEST(LearnEngine, ProgramNameWithExeAndAdditionalFiles) {
    TempDir dir;
    write_setup(dir, "addlrnfile extra\n");
    const auto own = random_records(40, 11), extra_w = random_records(25, 12), extra_b = random_records(15, 13);
    write_learn_file(dir / "frcmorvik.wlp", own);
    write_learn_file(dir / "extra.wlp", extra_w);
    write_learn_file(dir / "extra.blp", extra_b);
    EngineProcess engine;
    engine.start(dir.path, "frcmorvik.exe", "learn");
    engine.send("quit\n");
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_TRUE(contains(engine.out, "Size of white learnfile: 65 positions\nSize of black learnfile: 15 positions\n"))
        << engine.out;
    EXPECT_TRUE(contains(engine.out, "White learning file: 65 positions\nBlack learning file: 15 positions\ndone.\n"))
        << engine.out;
    EXPECT_EQ(read_bytes(dir / "frcmorvik.wlp").size(), 32u + 16u * 65u);
    EXPECT_EQ(read_bytes(dir / "frcmorvik.blp").size(), 32u + 16u * 15u);
    EXPECT_FALSE(file_exists(dir / "frcmorvik.exe.wlp"));
    EXPECT_TRUE(file_exists(dir / "frcmorvik.log"));
}

TEST(LearnEngine, FailedSaveKeepsTheOldFilesAndSaysSo) {
    TempDir dir;
    write_learn_file(dir / "extra.wlp", random_records(30, 21));
    write_learn_file(dir / "extra.blp", random_records(30, 22));
    write_learn_file(dir / "own.wlp", random_records(10, 23));
    write_learn_file(dir / "own.blp", random_records(10, 24));
    const std::string old_w = read_bytes(dir / "own.wlp"), old_b = read_bytes(dir / "own.blp");
    write_bytes(dir / "plain", "a file, not a directory");
    struct Case {
        const char* name;
        std::string learnfile;  // base name of the learning files
        std::string failing;    // the file the message names
        bool blocks_temp;       // a directory sits where the temporary file would go
        bool read_only_dir;     // the directory is not writable (meaningless as root)
    } cases[] = {
        {"no such directory", dir / "plain/sub/lrn", dir / "plain/sub/lrn.wlp", false, false},
        {"temporary file cannot be made", dir / "own", dir / "own.wlp", true, false},
        {"directory not writable", dir / "ro/own", dir / "ro/own.wlp", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.read_only_dir) {
            if (geteuid() == 0) continue;  // root writes into read-only directories
            std::filesystem::create_directory(dir / "ro");
            write_bytes(dir / "ro/own.wlp", old_w);
            write_bytes(dir / "ro/own.blp", old_b);
            chmod((dir / "ro").c_str(), 0555);
        }
        write_setup(dir, "addlrnfile extra\nlearnfile " + c.learnfile + "\n");
        EngineProcess engine;
        engine.start(dir.path, "morvik", "learn");
        if (c.blocks_temp)
            std::filesystem::create_directory(c.failing + "." + std::to_string(long(engine.pid)) + ".tmp");
        engine.send("quit\n");
        EXPECT_EQ(engine.finish(), 0);
        EXPECT_TRUE(contains(engine.out, "Saving learned positions ... "));
        EXPECT_TRUE(contains(engine.out, "Not able to create the learningfile: " + c.failing + "\n")) << engine.out;
        EXPECT_FALSE(contains(engine.out, "done.")) << engine.out;
        EXPECT_FALSE(contains(engine.out, "Black learning file")) << engine.out;
        EXPECT_TRUE(contains(read_bytes(dir / "morvik.log"), "Saving learned positions ... failed.\n"));
        if (c.blocks_temp || c.read_only_dir) {
            const std::string base = c.read_only_dir ? dir / "ro/own" : dir / "own";
            EXPECT_EQ(read_bytes(base + ".wlp"), old_w);
            EXPECT_EQ(read_bytes(base + ".blp"), old_b);
        }
        if (c.read_only_dir) chmod((dir / "ro").c_str(), 0755);
    }
}

// The engine is killed while it saves a table of about a megabyte per file, at
// random moments over the whole save; each learning file on disk is then
// either the complete old file or the complete new one.
TEST(LearnEngine, KilledSaveLeavesTheOldOrTheNewFile) {
    TempDir dir;
    write_setup(dir, "addlrnfile extra\n");
    const std::string old_w = learn_header_bytes() + learn_record_bytes(random_records(60000, 31));
    const std::string old_b = learn_header_bytes() + learn_record_bytes(random_records(60000, 32));
    write_learn_file(dir / "extra.wlp", random_records(5000, 33));
    write_learn_file(dir / "extra.blp", random_records(5000, 34));
    auto restore = [&] {
        write_bytes(dir / "big.wlp", old_w);
        write_bytes(dir / "big.blp", old_b);
    };
    // Runs the engine up to its save; returns when "Saving" showed.
    auto start_saving = [&](EngineProcess& engine) {
        engine.start(dir.path, "big", "learn");
        engine.send("quit\n");
        return engine.wait_for("Saving learned positions ... ");
    };

    // One complete save gives the new files and the length of a save.
    restore();
    EngineProcess full;
    ASSERT_TRUE(start_saving(full)) << full.out;
    const auto saving = std::chrono::steady_clock::now();
    ASSERT_TRUE(full.wait_for("done.\n")) << full.out;
    const long save_us =
        long(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - saving).count());
    ASSERT_EQ(full.finish(), 0);
    const std::string new_w = read_bytes(dir / "big.wlp"), new_b = read_bytes(dir / "big.blp");
    ASSERT_EQ(new_w.size(), 32u + 16u * 65000u);
    ASSERT_EQ(new_b.size(), 32u + 16u * 65000u);
    ASSERT_NE(new_w, old_w);

    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(0, save_us + save_us / 4);
    int old_seen = 0, new_seen = 0, interrupted = 0;
    for (int round = 0; round < KILL_ROUNDS; ++round) {
        restore();
        EngineProcess engine;
        ASSERT_TRUE(start_saving(engine)) << engine.out;
        const long delay = moment(random);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        engine.kill_now();
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ", killed after " +
                     std::to_string(delay) + " us");
        const std::string w = read_bytes(dir / "big.wlp"), b = read_bytes(dir / "big.blp");
        EXPECT_TRUE(w == old_w || w == new_w) << "white file of " << w.size() << " bytes";
        EXPECT_TRUE(b == old_b || b == new_b) << "black file of " << b.size() << " bytes";
        // The black file is written after the white one.
        EXPECT_FALSE(b == new_b && w == old_w);
        old_seen += w == old_w;
        new_seen += w == new_w;
        // Temporary files of killed saves are left behind; clear them for the next round.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            if (entry.path().extension() == ".tmp") {
                std::filesystem::remove(entry.path());
                ++interrupted;
            }
    }
    RecordProperty("save_us", int(save_us));
    RecordProperty("old_kept", old_seen);
    RecordProperty("new_written", new_seen);
    RecordProperty("killed_while_writing", interrupted);
}
