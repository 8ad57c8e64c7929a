// An engine in a game: its process and the UCI or xboard (protocol 2)
// dialogue that sets up a game, asks for a move on the clock, ponders and
// ends the game.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "process.h"
#include "referee.h"

enum class Protocol { Uci, Xboard };

struct EngineSetup {
    std::string name;
    std::string command;
    Protocol protocol = Protocol::Uci;
    std::string dir;  // template folder: its files are copied into each instance's own folder
    std::vector<std::pair<std::string, std::string>> options;  // setoption / xboard "option"
    std::vector<std::string> init;                             // raw commands after the handshake
    bool ponder = false;
    std::string variants;  // variants the engine plays beyond what it announces
};

struct MatchControl {
    enum class Kind { Clock, Nodes, Depth } kind = Kind::Clock;
    int moves = 0;         // moves per period (0: whole game)
    double base_ms = 0;    // period time
    double inc_ms = 0;     // increment per move
    long nodes = 0;
    int depth = 0;
    // Reads "40/20", "8+0.08", "60", "nodes=N", "depth=D"; false when unreadable.
    bool parse(const std::string& text);
    std::string pgn_text() const;
    bool timed() const { return kind == Kind::Clock; }
};

// One side's clock as the referee keeps it.
struct SideClock {
    double left_ms = 0;
    int moves = 0;  // moves made in this game
};

struct MoveRequest {
    const RefGame* game = nullptr;
    const MatchControl* tc = nullptr;
    SideClock own, other;
    int side = 1;            // +1 White, -1 Black: the side the engine plays
    double margin_ms = 0;    // grace beyond the clock before the forfeit
    double stall_ms = 0;     // untimed controls: longest wait for a move
};

struct MoveReply {
    enum class Kind { Move, Resign, Claim, Timeout, Crash, Rejected } kind = Kind::Crash;
    std::string move;       // the move (also with a claim that came with one)
    std::string ponder;     // UCI ponder move
    std::string claim;      // "1-0", "0-1", "1/2-1/2"
    std::string note;       // claim comment or the engine's complaint
    double elapsed_ms = 0;
    bool has_score = false;
    int score = 0;          // centipawns from the mover's side; mates as +-(30000 - plies)
    int depth = 0;
};

class Player {
public:
    Player(EngineSetup setup, std::string folder, std::FILE* log);
    const std::string& name() const { return setup_.name; }
    // Starts the engine when it is not running and prepares a new game from
    // the opening (its moves already made). False with `error` set.
    bool new_game(const RefGame& opening, const MatchControl& tc, std::string& error);
    MoveReply think(const MoveRequest& request);
    // UCI pondering on the expected reply after the engine's own move.
    void start_ponder(const RefGame& game, const std::string& expected, const MoveRequest& clocks);
    // Tells the result, stops any search and leaves the engine ready for a new
    // game (restarted at the next game when it no longer answers).
    void game_over(const std::string& result, const std::string& reason);
    // Kills the process (the next new_game starts it again).
    void restart_later() { process_.stop(); }
    bool supports(Variant v) const;

private:
    EngineSetup setup_;
    std::string folder_;
    Process process_;
    bool ready_ = false;          // handshake done
    // UCI
    bool uci_chess960_option_ = false;
    bool thinking_ = false;       // a go (or go ponder) without its bestmove yet
    std::string pondering_;       // move pondered on ("" when not pondering)
    // xboard
    bool ping_ = false, usermove_ = false, setboard_ = true, san_ = false, nps_ = false;
    std::string variants_;
    bool in_force_ = true;
    size_t sent_moves_ = 0;       // game moves the xboard engine knows
    int ping_count_ = 0;
    Variant game_variant_ = Variant::Normal;

    bool handshake(std::string& error);
    bool sync(int timeout_ms);
    bool drain_bestmove(int timeout_ms);
    std::string uci_position(const RefGame& game, const std::string& extra) const;
    std::string uci_clock(const MoveRequest& request) const;
    std::string xboard_move(const PlayedMove& m) const;
    void read_features(const std::string& line);
};
