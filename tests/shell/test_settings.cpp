// Setup-file reading: defaults, prefix matching, clamps, piece values and
// junk input.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "board/board.h"
#include "search/timeman.h"
#include "shell/engine.h"
#include "shell/settings.h"
#include "test_helpers.h"

namespace {

// Writes setup.ini in the temporary directory with the given text and reads it.
void read_text(const std::string& text) {
    // Each call overwrites the same file, so only the latest text counts. read_setup takes the
    // path without its suffix and adds .ini itself.
    write_file(program_temp_dir() + "/setup.ini", text);
    read_setup((program_temp_dir() + "/setup").c_str());
}

struct SetupCase {
    const char* text;
    // A callable rather than a value, because the setting must be read after the setup text has
    // been processed, not when the table is built.
    std::function<int()> field;
    int expected;
};

TEST(Setup, MissingFileNamesTheFileAndKeepsDefaults) {
    // Values away from the defaults are put in first, so the checks below prove that read_setup
    // resets them even when it finds no file to read.
    engine_settings.hash = 4096;
    piece_value[KNIGHT] = 1;
    time_control[1] = {60, 40, 0};
    max_depth = 20;
    std::string base = program_temp_dir() + "/no_such_setup";
    // Capture has to begin before read_setup, which prints its notice straight to standard output.
    testing::internal::CaptureStdout();
    read_setup(base.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "No setup file " + base + ".ini found, using defaults\n");
    EXPECT_EQ(engine_settings.hash, 256);
    EXPECT_EQ(engine_settings.shash, 10);
    EXPECT_EQ(engine_settings.log_enabled, 1);
    EXPECT_EQ(engine_settings.resign_threshold, -987);
    EXPECT_EQ(engine_settings.tb_cache, 2097152);
    EXPECT_STREQ(engine_settings.tb_path, "C:\\TB");
    EXPECT_STREQ(engine_settings.book_base, "morvik");
    EXPECT_EQ(engine_settings.iidmindepth, 1024);
    EXPECT_EQ(piece_value[KNIGHT], 315);
    // Every period gets the default, including period 1, which was changed above.
    for (const TimeControl& period : time_control) {
        EXPECT_EQ(period.seconds, 32767);
        EXPECT_EQ(period.moves, 1);
        EXPECT_EQ(period.increment, 0);
    }
    EXPECT_EQ(max_depth, 6);
    EXPECT_EQ(tc_period, 0);
    EXPECT_EQ(tc_start_hply, 0);
}

TEST(Setup, KeysClampsAndPrefixRules) {
    // The reference is bound to the global settings, so the lambdas that capture it see whatever
    // the latest read_setup left there.
    const EngineSettings& s = engine_settings;
    // A key counts only at the very start of a line and with its blank: "hashsize 1024", " hash
    // 1024" and "patzeron" change nothing. The value may carry a tail, so "log onx" still switches
    // the log on. An unknown word such as "search fast" keeps the earlier setting, a later valid
    // line replaces it, and "end" stops the reading. Some values are scaled: cache 1024 gives 1024
    // * 1024 = 1048576 and iidmindepth 3 gives 3 * 256 = 768.
    const std::vector<SetupCase> cases = {
        {"end\nhash 1024\n", [&] { return s.hash; }, 256},
        {"hash 1024\n", [&] { return s.hash; }, 1024},
        {"hash 1024\r\n", [&] { return s.hash; }, 1024},
        {"hash 65536 kbytes\n", [&] { return s.hash; }, 65536},
        {"hashsize 1024\n", [&] { return s.hash; }, 256},
        {"hash lots\n", [&] { return s.hash; }, 256},
        {"# hash 1024\n", [&] { return s.hash; }, 256},
        {"#hash 1024\nshash 64\n", [&] { return s.hash * 1000 + s.shash; }, 256064},
        {" hash 1024\n", [&] { return s.hash; }, 256},
        {"hash 99999999999\n", [&] { return s.hash; }, INT_MAX},
        {"shash 64\n", [&] { return s.shash; }, 64},
        {"threads 4\n", [&] { return s.threads; }, 4},
        {"threads 0\n", [&] { return s.threads; }, 1},
        {"threads 100000\n", [&] { return s.threads; }, MAX_SEARCH_THREADS},
        {"cache 1024\n", [&] { return s.tb_cache; }, 1048576},
        {"cache 99999999\n", [&] { return s.tb_cache; }, INT_MAX},
        {"learning 1\n", [&] { return s.learning; }, 1},
        {"acceptoldlrn on\n", [&] { return s.learn_version_check; }, 0},
        {"acceptoldlrn off\n", [&] { return s.learn_version_check; }, 1},
        {"log off\n", [&] { return s.log_enabled; }, 0},
        {"log no\n", [&] { return s.log_enabled; }, 0},
        {"log 0\n", [&] { return s.log_enabled; }, 0},
        {"log on\n", [&] { return s.log_enabled; }, 1},
        {"log onx\n", [&] { return s.log_enabled; }, 1},
        {"log off\nlogx on\n", [&] { return s.log_enabled; }, 0},
        {"logmode append\n", [&] { return s.log_append * 10 + s.log_enabled; }, 11},
        {"logmode truncate\n", [&] { return s.log_append; }, 0},
        {"resign 0\n", [&] { return s.resign_threshold; }, 0},
        {"resign -500\n", [&] { return s.resign_threshold; }, -500},
        {"kingsafety -5\n", [&] { return s.kingsafety; }, 0},
        {"kingsafety 150\n", [&] { return s.kingsafety; }, 150},
        {"pawnshield -1\n", [&] { return s.pawnshield; }, 0},
        {"sacrifices 12\n", [&] { return s.sacrifices; }, 8},
        {"sacrifices -3\n", [&] { return s.sacrifices; }, 0},
        {"extensions -1\n", [&] { return s.extensions; }, 0},
        {"extensionlimit -2\n", [&] { return s.extensionlimit; }, 0},
        {"extensionlimit 20\n", [&] { return s.extensionlimit * 1000 + s.extensions; }, 20100},
        {"iidmindepth 3\n", [&] { return s.iidmindepth; }, 768},
        {"etcmindepth 2\n", [&] { return s.etcmindepth; }, 512},
        {"etcmindepth 99999999\n", [&] { return s.etcmindepth; }, INT_MAX},
        {"scoutthreshold 7\n", [&] { return s.scoutthreshold; }, 7},
        {"easymove -1\n", [&] { return s.easymove; }, 0},
        {"patzer on\n", [&] { return s.patzer; }, 1},
        {"patzer off\n", [&] { return s.patzer; }, 0},
        {"patzeron\n", [&] { return s.patzer; }, 0},
        {"useotime 500\n", [&] { return s.useotime; }, 200},
        {"useotime -1\n", [&] { return s.useotime; }, 0},
        {"variant normal\n", [&] { return s.setup_variant; }, 0},
        {"variant frc\n", [&] { return s.setup_variant; }, 3},
        {"blitzbase -5\n", [&] { return s.blitzbase; }, 1},
        {"blitzmin 0\n", [&] { return s.blitzmin; }, 1},
        {"bookhole 2\n", [&] { return s.bookhole; }, 2},
        {"hash 512\n", [&] { return s.search_profile; }, 0},
        {"search modern\n", [&] { return s.search_profile; }, 1},
        {"search modern\r\n", [&] { return s.search_profile; }, 1},
        {"search modern\nsearch classic\n", [&] { return s.search_profile; }, 0},
        {"search modern\nsearch fast\n", [&] { return s.search_profile; }, 1},
        {"# search modern\n", [&] { return s.search_profile; }, 0},
        {"knightvalue 100\nbishopvalue 98\n", [] { return piece_value[KNIGHT] * 1000 + piece_value[BISHOP]; }, 315313},
        {"bishopvalue 0\nknightvalue 0\n", [] { return piece_value[KNIGHT] * 1000 + piece_value[BISHOP]; }, 1},
        {"bishopvalue 0\nknightvalue 0\n", [] { return see_value[KNIGHT] * 1000 + see_value[BISHOP]; }, 1},
        {"bishopvalue 0\nknightvalue 0\n", [] { return root_piece_value[KNIGHT] * 1000 + root_piece_value[BISHOP]; }, 1},
        {"queenvalue 50\n", [] { return piece_value[QUEEN] * 1000 + root_piece_value[QUEEN]; }, 493493},
        {"queenvalue 50\n", [] { return see_value[QUEEN] * 100000 + see_value[KING]; }, 49309999},
        {"rookvalue -10\n", [] { return piece_value[ROOK]; }, 0},
        {"rookvalue 50\nrookvalue 50\n", [] { return piece_value[ROOK]; }, 129},
        {"rookvalue x\n", [] { return piece_value[ROOK]; }, 517},
        {"knightvalue 200\n", [] { return piece_value[PAWN] * 10000 + piece_value[KNIGHT]; }, 1000630},
        // Repeated lines compound up to what the largest percentage gives the default.
        {"rookvalue 10000\n", [] { return piece_value[ROOK]; }, 51700},
        {"rookvalue 10000\nrookvalue 10000\nrookvalue 10000\n", [] { return piece_value[ROOK]; }, 51700},
        {"rookvalue 10000\nrookvalue 10000\nrookvalue 10000\n", [] { return see_value[ROOK]; }, 51700},
        {"rookvalue 10000\nrookvalue 10000\nrookvalue 10000\n", [] { return root_piece_value[ROOK]; }, 51700},
        {"queenvalue 10000\nqueenvalue 1\n", [] { return piece_value[QUEEN]; }, 987},
        {"hash 512\n", [&] { return s.syzygy_probe_depth * 10 + s.syzygy_50_move_rule; }, 11},
        {"SyzygyProbeDepth 4\n", [&] { return s.syzygy_probe_depth; }, 4},
        {"syzygyprobedepth 0\n", [&] { return s.syzygy_probe_depth; }, 1},
        {"SyzygyProbeDepth 500\n", [&] { return s.syzygy_probe_depth; }, 100},
        {"Syzygy50MoveRule false\n", [&] { return s.syzygy_50_move_rule; }, 0},
        {"Syzygy50MoveRule off\r\n", [&] { return s.syzygy_50_move_rule; }, 0},
        {"Syzygy50MoveRule false\nSyzygy50MoveRule true\n", [&] { return s.syzygy_50_move_rule; }, 1},
        {"Syzygy50MoveRule maybe\n", [&] { return s.syzygy_50_move_rule; }, 1},
        {"elo 1800\n", [&] { return s.elo; }, 1800},
        {"elo 1800\nelo off\n", [&] { return s.elo; }, 0},
        {"elo 1800\nelo 0\n", [&] { return s.elo; }, 0},
        {"elo -5\n", [&] { return s.elo; }, 0},
        {"# elo 1800\n", [&] { return s.elo; }, 0},
    };
    // Several fields pack two settings into one number: hash 256 and shash 64 give 256 * 1000 + 64
    // = 256064. Piece values are percentages that compound over repeated lines, so rookvalue 50
    // twice takes 517 to 258 and then 129. The product is capped at 51700, a hundred times the
    // default, and the copies in see_value and root_piece_value follow. With both minor pieces set
    // to 0 the knight becomes 0 and the bishop 1, which keeps the two values different.
    for (const SetupCase& c : cases) {
        // Reading starts from the defaults each time, so cases don't depend on their order:
        // "hashsize 1024" expects 256 although the case before it set 65536.
        read_text(c.text);
        EXPECT_EQ(c.field(), c.expected) << "setup text: " << c.text;
    }
}

TEST(Setup, TextValues) {
    // tbpath keeps the rest of the line, without the blanks around it and the carriage return,
    // while bookfile takes only the first word and drops "extra".
    read_text("tbpath   /tb/one;/tb/two  \r\nbookfile mybook extra\nlearnfile lrn\n");
    EXPECT_STREQ(engine_settings.tb_path, "/tb/one;/tb/two");
    EXPECT_STREQ(engine_settings.book_base, "mybook");
    EXPECT_STREQ(program_name, "lrn");
    EXPECT_STREQ(engine_settings.syzygy_path, "");
    read_text("SyzygyPath  /syzygy/345:/syzygy/6 \r\n");
    EXPECT_STREQ(engine_settings.syzygy_path, "/syzygy/345:/syzygy/6");

    std::string text;
    // Twelve lines are given; the last two must not shift or overwrite the entries checked at 0
    // and 9.
    for (int i = 0; i < 12; i++) text += "addlrnfile extra" + std::to_string(i) + "\n";
    read_text(text);
    EXPECT_STREQ(engine_settings.add_learn_files[0], "extra0");
    EXPECT_STREQ(engine_settings.add_learn_files[9], "extra9");

    read_text("bookfile " + std::string(400, 'b') + "\n");
    // The 400 characters are cut to 255, which with the terminator makes 256 bytes.
    EXPECT_EQ(std::strlen(engine_settings.book_base), 255u);
    // learnfile wrote "lrn" into the global program_name, so a fixed name is put back for later
    // tests.
    std::snprintf(program_name, sizeof program_name, "frcmorvik");
}

// The "# " and 509 letters make 511 characters, just what fgets takes into a 512-byte buffer. A
// reader working in such pieces would find "hash 2048" at the start of the next one and obey it.
TEST(Setup, OverLongLineIsOneLine) {
    // The tail of a long comment must not be read as a line of its own.
    read_text("# " + std::string(509, 'x') + "hash 2048\nshash 20\n");
    EXPECT_EQ(engine_settings.hash, 256);
    // Skipping the long tail must stop at its newline, so that the following line still takes
    // effect.
    EXPECT_EQ(engine_settings.shash, 20);
}

TEST(Setup, JunkNeverCrashes) {
    // With a fixed seed the standard generator gives the same sequence everywhere, so a failing
    // round can be repeated.
    std::mt19937 rng(12345);
    const char* keys[] = {"hash", "tbpath", "bookfile", "addlrnfile", "knightvalue", "log ", "cache", "#", "end"};
    for (int round = 0; round < 40; round++) {
        std::string text;
        for (int line = 0; line < 30; line++) {
            // About half of the lines start with a real key, to get the junk past the key matching
            // and into the value parsing. The 9 is the number of entries in keys and must change
            // with it.
            if (rng() % 2) text += keys[rng() % 9];
            int length = int(rng() % 700);
            // All byte values occur, so a line may hold zero bytes or be split by a newline of its
            // own; lengths up to 699 exceed the 255 characters that text settings keep.
            for (int i = 0; i < length; i++) text += char(rng() % 256);
            // One line in four gets no newline and runs into the next, which makes still longer
            // lines.
            if (rng() % 4) text += '\n';
        }
        read_text(text);
        // Whatever percentages the junk produced, the two minor pieces must keep different values.
        EXPECT_NE(piece_value[BISHOP], piece_value[KNIGHT]);
        // A length below 256 shows that the text was cut and still ends inside its limit.
        EXPECT_LT(std::strlen(engine_settings.tb_path), 256u);
    }
    // An empty setup text brings the defaults back, so no junk settings reach later tests.
    read_text("");
    std::snprintf(program_name, sizeof program_name, "frcmorvik");
}

}  // namespace
