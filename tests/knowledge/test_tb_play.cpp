// The real engine with the 3-man tables: mates announced with the table's
// distance (raw score in xboard, "MATE%d" on the console) and delivered in
// that many moves against the defences this test plays; a drawn pawn
// ending scores 0.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

#include "tb_fixture.h"

namespace {

// One engine process with its standard input and output on pipes.
struct EngineProcess {
    pid_t pid = -1;
    int to_fd = -1, from_fd = -1;
    std::string buffer;

    // Runs the engine in dir, where SetUp has written tbplay.ini, the name also passed as the
    // argument. Error output joins standard output, so read_line sees both in one stream.
    void start(const std::string& dir) {
        int in_pipe[2], out_pipe[2];
        ASSERT_EQ(pipe(in_pipe), 0);
        ASSERT_EQ(pipe(out_pipe), 0);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(in_pipe[0], 0);
            dup2(out_pipe[1], 1);
            dup2(out_pipe[1], 2);
            close(in_pipe[1]);
            close(out_pipe[0]);
            if (chdir(dir.c_str()) != 0) _exit(127);
            execl(MORVIK_BINARY, MORVIK_BINARY, "tbplay", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent drops the child's ends. If it kept the write end of out_pipe, read would not
        // report end of file once the engine has gone, and read_line would wait for its full
        // timeout.
        close(in_pipe[0]);
        close(out_pipe[1]);
        to_fd = in_pipe[1];
        from_fd = out_pipe[0];
    }

    void send(const std::string& text) {
        const std::string line = text + "\n";
        ASSERT_EQ(write(to_fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }

    // Next output line (a carriage return also ends one), or false after
    // timeout_ms without one.
    bool read_line(std::string& line, int timeout_ms) {
        // The deadline covers the whole call, so poll gets only the time that is left, and a poll
        // that times out or is interrupted goes back to the check of left. Text without a line end
        // stays in buffer for the next call. A line ended by both characters is followed by an
        // empty one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            const auto end = buffer.find_first_of("\r\n");
            if (end != std::string::npos) {
                line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                return true;
            }
            const int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count());
            if (left <= 0) return false;
            pollfd p{from_fd, POLLIN, 0};
            if (poll(&p, 1, left) <= 0) continue;
            char chunk[4096];
            const ssize_t n = read(from_fd, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Reads until a line starts with prefix; every line read goes to seen.
    bool wait_for(const std::string& prefix, std::string& line, std::vector<std::string>& seen) {
        // The 20 seconds apply to each line, not to the whole wait. seen is only added to, so
        // callers clear it when older lines must not count.
        while (read_line(line, 20000)) {
            seen.push_back(line);
            if (line.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }

    void stop() {
        if (pid <= 0) return;
        send("quit");
        int status = 0;
        // Gives the engine about 5 seconds, 50 times 0.1 s, to quit. If this loop has already
        // collected the process, the next waitpid returns -1 and not 0, so kill is reached only
        // for a child not yet collected.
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

// The score of the last xboard thinking line among lines, or -99999.
int last_thinking_score(const std::vector<std::string>& lines) {
    int score = -99999;
    for (const std::string& l : lines) {
        int depth, s;
        char marker;
        long time, nodes;
        // All five fields must match: "3. 32748 1 250 Kb2" counts, with score 32748, while
        // ordinary text does not. Later lines overwrite earlier ones.
        if (std::sscanf(l.c_str(), "%d%c %d %ld %ld", &depth, &marker, &s, &time, &nodes) == 5) score = s;
    }
    return score;
}

// Legal moves of the referee's board.
std::vector<u32> legal_moves() {
    std::vector<u32> moves;
    generate_moves();
    // The generated moves may include illegal ones; make_move returns 0 for those and they are not
    // taken back. Legal ones are undone at once, which leaves the board as it was.
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i)
        if (make_move(move_stack[i].move)) {
            unmake_move();
            moves.push_back(move_stack[i].move);
        }
    return moves;
}

// The engine's move text as a legal move of the referee's board, or 0.
u32 referee_move(const std::string& text) {
    for (u32 m : legal_moves())
        if (text == move_to_text(m)) return m;
    return 0;
}

// LONGEST has to last exactly the table's distance; the other two may be mated sooner.
enum Defence { LONGEST, FIRST, RANDOM };

struct MateCase {
    const char* fen;  // the engine's side to move
};

const MateCase kMates[] = {
    {"8/8/8/3k4/8/8/8/K5Q1 w - - 0 1"},
    {"8/8/8/8/4k3/8/8/R3K3 w - - 0 1"},
    {"8/8/8/8/8/2k5/r7/7K b - - 0 1"},  // Black mates: the colours exchanged
};

class TbPlay : public TbTest {
protected:
    std::string dir_;
    void SetUp() override {
        TbTest::SetUp();
        // A write to an engine that has died then fails with an error, which send reports, instead
        // of ending the test program by a signal.
        signal(SIGPIPE, SIG_IGN);
        dir_ = (std::filesystem::temp_directory_path() / ("morvik-tbplay-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ + "/tbplay.ini") << "log off\nhash 1024\nshash 64\nlearning 0\nresign 0\ntbpath "
                                            << MORVIK_TB3_DIR << "\ncache 512\n";
        ASSERT_EQ(tb_kit_init(MORVIK_TB3_DIR), 3);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        TbTest::TearDown();
    }

    // Plays fen to the end with the engine on move and the test defending;
    // returns the engine's moves until mate (-1 on failure).
    int play_out(const char* fen, Defence defence, int announced_moves) {
        EngineProcess e;
        e.start(dir_);
        std::vector<std::string> seen;
        std::string line;
        e.send("xboard");
        e.send("protover 2");
        if (!e.wait_for("feature done=1", line, seen)) return -1;
        e.send("new");
        // In force mode the engine takes the position without moving; go makes it play the side on
        // move, and it then answers each move sent. Three plies are far short of a long mate, so
        // its distance has to come from the tables.
        e.send("force");
        e.send(std::string("setboard ") + fen);
        e.send("post");
        e.send("sd 3");
        if (setboard(fen) != 1) return -1;
        std::mt19937 random(7);
        int engine_moves = 0;
        e.send("go");
        for (;;) {
            seen.clear();
            if (!e.wait_for("move ", line, seen)) {
                ADD_FAILURE() << "no move in " << board_to_fen();
                break;
            }
            // Each announced distance is the table's, one move shorter each time.
            const int score = last_thinking_score(seen);
            // A mate in n own moves lies 2n - 1 plies away and the score is 32767 less that: mate
            // in 10 gives 32767 - 19 = 32748.
            EXPECT_EQ(score, 32768 - 2 * announced_moves) << board_to_fen();
            const u32 m = referee_move(line.substr(5));
            if (!m) {
                ADD_FAILURE() << "illegal move " << line << " in " << board_to_fen();
                break;
            }
            make_move(m);
            // The move is played for good, so the new position becomes the root, and legal_moves,
            // which indexes first_move by ply, starts from there.
            ply = 0;
            ++engine_moves;
            const std::vector<u32> replies = legal_moves();
            if (replies.empty()) break;
            if (engine_moves > 60) break;
            // The defender: longest resistance by the tables, the first
            // generated move, or a random one.
            u32 reply = replies[0];
            if (defence == RANDOM) reply = replies[random() % replies.size()];
            if (defence == LONGEST) {
                int longest = -1;
                for (u32 r : replies) {
                    make_move(r);
                    // The engine is on move after r, so v is its view: 32758 means mate in 9. Bare
                    // kings count as a draw without a probe, and a reply that leaves no mate
                    // counts 0. On equal distances the earlier reply stays.
                    const int v = piece_count == 2 ? 0 : tb_probe();
                    unmake_move();
                    const int mate = v > 0 && v != 32767 ? 32767 - v : 0;
                    if (mate > longest) longest = mate, reply = r;
                }
            }
            make_move(reply);
            ply = 0;
            const int v = tb_probe();
            if (v <= 0 || v == 32767) {
                ADD_FAILURE() << "the defence escaped in " << board_to_fen();
                break;
            }
            // Taken anew from the table and not counted down, as a weak reply can shorten the mate
            // by more than one move.
            announced_moves = 32767 - v;
            e.send(move_to_text(reply));
        }
        e.stop();
        // Having no legal move is also true of stalemate, so in_check decides. A game broken off
        // while moves remain gives -1.
        return in_check && legal_moves().empty() ? engine_moves : -1;
    }
};

}  // namespace

TEST_F(TbPlay, TableMatesAreAnnouncedAndDelivered) {
    for (const MateCase& c : kMates) {
        ASSERT_EQ(setboard(c.fen), 1);
        const int v = tb_probe();
        if (v <= 0) continue;  // only the mating side's positions
        const int moves = 32767 - v;
        for (Defence d : {LONGEST, FIRST, RANDOM}) {
            SCOPED_TRACE(std::string(c.fen) + " defence " + std::to_string(d));
            const int played = play_out(c.fen, d, moves);
            if (d == LONGEST)
                EXPECT_EQ(played, moves);
            else
                EXPECT_TRUE(played >= 1 && played <= moves) << played << " of " << moves;
        }
    }
}

TEST_F(TbPlay, ConsoleAnnouncesMateAndPawnEndingDrawScoresZero) {
    const char* fen = "8/8/8/8/4k3/8/8/R3K3 w - - 0 1";
    ASSERT_EQ(setboard(fen), 1);
    const int moves = 32767 - tb_probe();
    EngineProcess e;
    e.start(dir_);
    std::vector<std::string> seen;
    std::string line;
    e.send(std::string("setboard ") + fen);
    e.send("post");
    e.send("sd 3");
    e.send("go");
    // Without the xboard command the engine announces its move in the console's form. seen has not
    // been cleared since the start, so the start-up banner is still in it for the check below.
    ASSERT_TRUE(e.wait_for("Computer's move", line, seen));
    bool announced = false;
    for (const std::string& l : seen)
        if (l.find(" MATE" + std::to_string(moves)) != std::string::npos) announced = true;
    EXPECT_TRUE(announced) << "no MATE" << moves;
    bool banner = false;
    for (const std::string& l : seen)
        if (l == "Including 3-man Endgame Table Bases") banner = true;
    EXPECT_TRUE(banner);
    e.stop();

    EngineProcess x;
    x.start(dir_);
    seen.clear();
    x.send("xboard");
    x.send("protover 2");
    ASSERT_TRUE(x.wait_for("feature done=1", line, seen));
    x.send("new");
    x.send("force");
    x.send("setboard 8/8/8/8/8/k7/P7/K7 w - - 0 1");
    x.send("post");
    x.send("sd 4");
    x.send("go");
    seen.clear();
    ASSERT_TRUE(x.wait_for("move ", line, seen));
    // With no thinking line at all the helper returns -99999, so a silent engine cannot pass for a
    // draw score.
    EXPECT_EQ(last_thinking_score(seen), 0);
    x.stop();
}
