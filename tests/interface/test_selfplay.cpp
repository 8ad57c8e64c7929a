// Self-play smoke games: two engine processes play each other over the xboard
// protocol while this process referees every move with its own board.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "interface/handlers.h"
#include "interface/protocol.h"

namespace {

// One engine process with its standard input and output on pipes.
struct Engine {
    pid_t pid = -1;
    // to_fd feeds the engine's standard input; from_fd carries its standard output and standard
    // error mixed.
    int to_fd = -1, from_fd = -1;
    std::string buffer;
    std::vector<std::string> seen;

    void start(const std::string& dir, const std::string& program = MORVIK_BINARY) {
        int in_pipe[2], out_pipe[2];
        ASSERT_EQ(pipe(in_pipe), 0);
        ASSERT_EQ(pipe(out_pipe), 0);
        pid = fork();
        ASSERT_GE(pid, 0);
        // The child wires the pipe ends to descriptors 0, 1 and 2 and changes directory before
        // execl, so a relative program path would be looked up from dir. _exit leaves without
        // running the test program's exit handlers or flushing its copied stdio buffers.
        if (pid == 0) {
            dup2(in_pipe[0], 0);
            dup2(out_pipe[1], 1);
            dup2(out_pipe[1], 2);
            close(in_pipe[1]);
            close(out_pipe[0]);
            if (chdir(dir.c_str()) != 0) _exit(127);
            execl(program.c_str(), program.c_str(), "selfplay", (char*)nullptr);
            _exit(127);
        }
        // The parent must drop the child's ends: with its own copy of out_pipe[1] open, read()
        // could not report the end of the output after the engine exits.
        close(in_pipe[0]);
        close(out_pipe[1]);
        to_fd = in_pipe[1];
        from_fd = out_pipe[0];
    }

    void send(const std::string& text) {
        std::string line = text + "\n";
        // With SIGPIPE ignored in SetUp, writing to an engine that has gone fails this check
        // instead of ending the test process.
        ASSERT_EQ(write(to_fd, line.data(), line.size()), (ssize_t)line.size());
    }

    // Next complete output line, or false after timeout_ms without one.
    bool read_line(std::string& line, int timeout_ms) {
        // One deadline covers the whole call, so output that trickles in without a line break does
        // not prolong the wait.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            // Buffered lines are served first. With abc, a line break and de in the buffer, abc is
            // returned and de waits for its rest.
            auto nl = buffer.find('\n');
            if (nl != std::string::npos) {
                line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                seen.push_back(line);
                return true;
            }
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                               deadline - std::chrono::steady_clock::now())
                               .count());
            if (left <= 0) return false;
            pollfd p{from_fd, POLLIN, 0};
            if (poll(&p, 1, left) <= 0) continue;
            char chunk[4096];
            ssize_t n = read(from_fd, chunk, sizeof chunk);
            // 0 means that the engine closed its output; an unfinished last line stays in the
            // buffer and is not returned.
            if (n <= 0) return false;
            buffer.append(chunk, size_t(n));
        }
    }

    // Reads lines until one starts with prefix; collects result claims on the way.
    bool wait_for(const std::string& prefix, std::string& line, int timeout_ms,
                  std::string* result = nullptr) {
        // timeout_ms applies to each line anew, so an engine that keeps printing can hold this
        // loop longer than one timeout.
        while (read_line(line, timeout_ms)) {
            // Tested before the prefix, so that a result is kept even on the line that ends the
            // wait; a later claim replaces an earlier one.
            if (result && is_result(line)) *result = line;
            if (line.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }

    static bool is_result(const std::string& l) {
        return l.rfind("1-0 {", 0) == 0 || l.rfind("0-1 {", 0) == 0 || l.rfind("1/2-1/2 {", 0) == 0;
    }

    void stop() {
        if (pid <= 0) return;
        send("quit");
        int status = 0;
        // Gives the engine about 50 * 100 ms = 5 seconds to quit. If it is reaped here, the
        // waitpid below returns -1 and not 0, so no signal goes to a pid that is no longer a
        // child.
        for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(100000);
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        close(to_fd);
        close(from_fd);
        pid = -1;
    }
};

// Turns an engine's move text into a legal move of the referee's position, or 0.
u32 referee_move(const std::string& text) {
    generate_moves();
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        u32 m = move_stack[i].move;
        bool castle = move_flags(m) & F_CASTLE;
        // Castling moves have the target H1 or A1 for both colours, so O-O and O-O-O are matched
        // by flag and target, other texts by move_to_text.
        if ((text == "O-O" && castle && move_to(m) == H1) ||
            (text == "O-O-O" && castle && move_to(m) == A1) ||
            std::string(move_to_text(m)) == text) {
            // The list may hold moves that are not legal; make_move rejects those with 0. An
            // accepted move is taken back at once, so the caller's board is unchanged.
            if (!make_move(m)) return 0;
            unmake_move();
            return m;
        }
    }
    return 0;
}

// False means checkmate or stalemate. A rejected make_move needs no unmake_move; an accepted one
// is undone before returning.
bool has_legal_move() {
    generate_moves();
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        if (make_move(move_stack[i].move)) {
            unmake_move();
            return true;
        }
    }
    return false;
}

// Whether the referee sees the game as over after the last move.
bool game_finished(int var) {
    if (!has_legal_move()) return true;
    // fifty counts single plies, so 100 stands for fifty moves by each side.
    if (fifty >= 100 || count_repetitions() >= 2) return true;
    if (piece_count == 2) return true;
    // A lone knight or bishop beside the two kings cannot mate. The + 6 turns piece codes,
    // negative for one colour, into array indexes.
    if (piece_count == 3 && (type_count[KNIGHT + 6] + type_count[-KNIGHT + 6] +
                             type_count[BISHOP + 6] + type_count[-BISHOP + 6]) == 1)
        return true;
    if (var == VARIANT_3CHECK && (checks_given[0] >= 3 || checks_given[1] >= 3)) return true;
    return false;
}

// Castlings (king side, queen side) played in Fischer Random games, and promotions.
int frc_castles[2] = {0, 0};
int promotions = 0;

// variant is the word sent to the engines and variant_code the referee's value for the same rules;
// the two have to match.
struct GameCase {
    const char* name;
    const char* variant;  // nullptr for normal chess
    int variant_code;
    const char* fen;      // nullptr for the start position
    int max_plies;
};

// Plays one game; every move must be legal and the game must end with a result.
void play_game(const GameCase& gc, const std::string& dir) {
    Engine eng[2];
    // eng[0] plays White and eng[1] Black. The game commands wait for feature done=1, and force
    // keeps both engines from moving until they are told to go.
    for (auto& e : eng) {
        e.start(dir);
        e.send("xboard");
        e.send("protover 2");
        std::string line;
        ASSERT_TRUE(e.wait_for("feature done=1", line, 10000)) << "no feature list";
        e.send("new");
        if (gc.variant) e.send(std::string("variant ") + gc.variant);
        e.send("force");
        if (gc.fen) e.send(std::string("setboard ") + gc.fen);
        e.send("sd 4");
    }

    // Set before the set-up, which thus runs under the right rules, and again after it, so that
    // the value holds whatever the set-up did to it.
    variant = gc.variant_code;
    if (gc.fen)
        ASSERT_EQ(setboard(gc.fen), 1);
    else
        new_game();
    variant = gc.variant_code;

    std::string result;
    bool over = false;
    for (int plies = 0; plies < gc.max_plies && !over; ++plies) {
        Engine& mover = eng[side == WHITE ? 0 : 1];
        Engine& other = eng[side == WHITE ? 1 : 0];
        // go makes the mover play, and the force after its move stops it there. The opponent is in
        // force mode when the move is sent, so it only updates its board until its own go.
        mover.send("go");
        std::string line;
        ASSERT_TRUE(mover.wait_for("move ", line, 30000, &result))
            << gc.name << ": no move at ply " << plies << " in " << board_to_fen();
        mover.send("force");
        std::string text = line.substr(5);
        u32 m = referee_move(text);
        ASSERT_NE(m, 0u) << gc.name << ": illegal move " << text << " in " << board_to_fen();
        std::string sent = move_to_text(m);
        if ((move_flags(m) & F_CASTLE) && gc.variant_code == VARIANT_FRC)
            ++frc_castles[move_to(m) == H1 ? 0 : 1];
        if (move_flags(m) & F_PROMO) ++promotions;
        ASSERT_EQ(make_move(m), 1);
        // Keeps the referee's position at the root level, so that the next move list starts at
        // first_move[0] again however long the game gets.
        ply = 0;
        other.send(sent);
        over = game_finished(gc.variant_code);
        if (over) {
            // The mover claims the result after its own move; give it a moment.
            std::string tail;
            for (int k = 0; k < 40 && result.empty() && mover.read_line(tail, 250);)
                if (Engine::is_result(tail)) result = tail;
        }
    }
    for (auto& e : eng) e.stop();
    ASSERT_TRUE(over) << gc.name << ": game did not end within " << gc.max_plies << " plies";
    // In three-check a missing claim is accepted; the check for an empty result thus matters in
    // the other variants.
    if (gc.variant_code == VARIANT_3CHECK && result.empty()) result = "three checks (referee)";
    EXPECT_FALSE(result.empty()) << gc.name << ": game ended without a result line";
    std::printf("%s: %s after %d plies\n", gc.name, result.c_str(), hply);
}

class SelfPlay : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        board_startup();
    }
    std::string dir_;
    void SetUp() override {
        signal(SIGPIPE, SIG_IGN);
        // The pid keeps test processes running side by side out of each other's directory.
        dir_ = std::filesystem::temp_directory_path() / ("morvik-selfplay-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        std::ofstream ini(dir_ + "/selfplay.ini");
        ini << "log off\nhash 1024\nshash 64\nlearning 0\nresign 0\n";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
};

// Short games: endgames that finish quickly by mate, the fifty-move rule or
// material, plus three-check from the start and a Fischer Random middlegame.
const GameCase kGames[] = {
    {"rook-endgame", nullptr, VARIANT_NORMAL, "8/8/3k4/8/8/3K4/8/3R4 w - - 0 1", 260},
    {"queen-vs-pawn", nullptr, VARIANT_NORMAL, "8/8/8/3k4/8/1p6/8/QK6 b - - 0 1", 260},
    {"pawn-race-promotion", nullptr, VARIANT_NORMAL, "8/6P1/3k4/8/8/3K4/1p6/8 w - - 0 1", 260},
    {"castling-and-ep", nullptr, VARIANT_NORMAL, "r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 0 1", 260},
    {"three-check", "3check", VARIANT_3CHECK, nullptr, 300},
    {"frc-endgame", "fischerandom", VARIANT_FRC, "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", 260},
    // Castling mates: only the castling rook can reach the king's file.
    {"frc-short-castle-mates", "fischerandom", VARIANT_FRC, "4rkr1/4p1p1/8/8/8/8/8/5KR1 w K - 0 1", 4},
    {"frc-long-castle-mates", "fischerandom", VARIANT_FRC, "2rkr3/2p1p3/8/8/8/8/8/RK6 w Q - 0 1", 4},
};

TEST_F(SelfPlay, ShortGamesAreLegalAndEndWithAResult) {
    for (const auto& gc : kGames) {
        SCOPED_TRACE(gc.name);
        play_game(gc, dir_);
        // An ASSERT in play_game leaves only that function, so the failure has to be looked up
        // here to stop the series.
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(frc_castles[0], 1) << "no Fischer Random king-side castling played";
    EXPECT_GE(frc_castles[1], 1) << "no Fischer Random queen-side castling played";
    EXPECT_GE(promotions, 1) << "no promotion played";
}

// Lines of a text file.
std::vector<std::string> file_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// A game under a real clock with pondering on for both engines: the referee
// keeps both clocks, sends "time" and "otime" before each move, and checks
// that every move is legal and comes before the mover's clock runs out. Each
// engine runs from a directory of its own, so each writes its own log.
TEST_F(SelfPlay, PonderingGameUnderAClockIsLegalAndInTime) {
    const char* fen = "8/8/3k4/8/8/3K4/8/3R4 w - - 0 1";
    // Milliseconds. The engines are told the same 15 seconds as 0:15 in level and as 1500
    // hundredths in time and otime.
    const long clock_start = 15000;
    const char* names[2] = {"white", "black"};
    Engine eng[2];
    for (int i = 0; i < 2; ++i) {
        const std::string dir = dir_ + "/" + names[i];
        std::filesystem::create_directories(dir);
        // The temporary stream is closed at the end of this statement, so the settings are on file
        // before the engine starts.
        std::ofstream(dir + "/selfplay.ini") << "log on\nhash 1024\nshash 64\nlearning 0\nresign 0\n";
        std::filesystem::create_symlink(MORVIK_BINARY, dir + "/morvik");
        eng[i].start(dir, dir + "/morvik");
        eng[i].send("xboard");
        eng[i].send("protover 2");
        std::string line;
        ASSERT_TRUE(eng[i].wait_for("feature done=1", line, 10000)) << "no feature list";
        for (const char* c : {"new", "force"}) eng[i].send(c);
        eng[i].send(std::string("setboard ") + fen);
        for (const char* c : {"level 0 0:15 0", "hard", "time 1500", "otime 1500"}) eng[i].send(c);
    }
    ASSERT_EQ(setboard(fen), 1);
    ply = 0;
    // White is to move, so playother gives Black to the second engine. After this neither gets a
    // go or force per move, which leaves each free to ponder while the other thinks.
    eng[1].send("playother");
    eng[0].send("go");

    long clock_left[2] = {clock_start, clock_start};
    auto sent_at = std::chrono::steady_clock::now();
    bool over = false;
    std::string result;
    for (int plies = 0; plies < 160 && !over; ++plies) {
        const int me = side == WHITE ? 0 : 1;
        std::string line;
        // Waits 3 seconds more than the clock allows, so that a slightly late move is reported as
        // lost on time and not as missing.
        ASSERT_TRUE(eng[me].wait_for("move ", line, int(clock_left[me]) + 3000, &result))
            << names[me] << " made no move at ply " << plies << " in " << board_to_fen();
        const auto now = std::chrono::steady_clock::now();
        clock_left[me] -= long(std::chrono::duration_cast<std::chrono::milliseconds>(now - sent_at).count());
        ASSERT_GT(clock_left[me], 0) << names[me] << " lost on time at ply " << plies;
        const std::string text = line.substr(5);
        const u32 m = referee_move(text);
        ASSERT_NE(m, 0u) << names[me] << ": illegal move " << text << " in " << board_to_fen();
        ASSERT_EQ(make_move(m), 1);
        ply = 0;
        over = game_finished(VARIANT_NORMAL);
        if (over) break;
        Engine& other = eng[1 - me];
        // Times are seen from the receiver, own clock first, in hundredths: 14870 ms is sent as
        // 1487.
        other.send("time " + std::to_string(clock_left[1 - me] / 10));
        other.send("otime " + std::to_string(clock_left[me] / 10));
        sent_at = std::chrono::steady_clock::now();
        other.send(move_to_text(m));
    }
    for (auto& e : eng) e.stop();
    ASSERT_TRUE(over) << "the game did not end: " << board_to_fen();
    int selected = 0, hits = 0;
    for (int i = 0; i < 2; ++i) {
        for (const std::string& l : eng[i].seen) {
            EXPECT_TRUE(l.rfind("Error", 0) != 0 && l.rfind("Illegal", 0) != 0) << names[i] << ": " << l;
            // Sanitizer builds of the engine report on the same pipe.
            EXPECT_EQ(l.find("Sanitizer"), std::string::npos) << names[i] << ": " << l;
            EXPECT_EQ(l.find("runtime error:"), std::string::npos) << names[i] << ": " << l;
        }
        for (const std::string& l : file_lines(dir_ + "/" + names[i] + "/morvik.log")) {
            // Each comparison adds 1 or 0. A missing log yields no lines, so it counts as no
            // pondering.
            selected += l.rfind("Pondermove selected: ", 0) == 0;
            hits += l == "Ponderhit";
        }
    }
    // Hits are only printed, since they depend on how well the engines predict each other; one
    // selected move by either engine is enough.
    EXPECT_GT(selected, 0) << "no engine pondered";
    std::printf("pondering game: %d plies, %d ponder moves, %d ponder hits, clocks %ld/%ld ms left\n", hply,
                selected, hits, clock_left[0], clock_left[1]);
}

}  // namespace
