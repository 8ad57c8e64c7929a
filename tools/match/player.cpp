// UCI and xboard dialogues (see player.h).
#include "player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Goes through microseconds so that fractions of a millisecond survive: 0.5 becomes 500
// microseconds.
SteadyClock::time_point after_ms(double ms) {
    return SteadyClock::now() + std::chrono::microseconds(long(ms * 1000));
}

double ms_between(SteadyClock::time_point a, SteadyClock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Compares placement, side to move, castling and en passant; the two move counters are ignored, so
// they may differ or be absent.
bool is_start_fen(const std::string& fen) {
    auto w = words(fen), s = words(START_FEN);
    return w.size() >= 4 && std::equal(w.begin(), w.begin() + 4, s.begin());
}

// Score of a UCI "info" line, kept when it has one.
void read_uci_info(const std::string& line, MoveReply& r) {
    auto w = words(line);
    // Starts after "info" and stops at "pv", since the words from there on are moves. A later info
    // line overwrites the values of an earlier one.
    for (size_t i = 1; i + 1 < w.size(); i++) {
        if (w[i] == "depth") r.depth = std::atoi(w[i + 1].c_str());
        if (w[i] == "score" && i + 2 < w.size()) {
            // Mates count in moves, so they are doubled to plies: "mate 3" gives 29994 and "mate
            // -3" gives -29994. "mate 0" falls to the second branch and gives -30000.
            int v = std::atoi(w[i + 2].c_str());
            if (w[i + 1] == "cp") r.score = v;
            else if (w[i + 1] == "mate") r.score = v > 0 ? 30000 - 2 * v : -30000 - 2 * v;
            else continue;
            r.has_score = true;
        }
        if (w[i] == "pv") break;
    }
}

// xboard thinking line: ply score time nodes pv.
void read_xboard_thinking(const std::string& line, MoveReply& r) {
    auto w = words(line);
    if (w.size() < 4) return;
    // The first four words must be whole numbers, with an optional sign, before anything is
    // stored, so other chatter leaves the reply as it was. The ply word may also hold '.' or '&',
    // so "9." still reads as depth 9.
    for (int k = 0; k < 4; k++) {
        const std::string& t = w[size_t(k)];
        size_t start = t[0] == '-' || t[0] == '+' ? 1 : 0;
        if (t.size() <= start) return;
        for (size_t c = start; c < t.size(); c++)
            if (!std::isdigit(static_cast<unsigned char>(t[c])) && !(k == 0 && (t[c] == '.' || t[c] == '&'))) return;
    }
    r.depth = std::atoi(w[0].c_str());
    r.score = std::atoi(w[1].c_str());
    // Mates as xboard writes them: 100000 + moves.
    if (r.score > 90000) r.score = 30000 - 2 * (r.score - 100000);
    // -100003 becomes -30000 + 2 * 3 = -29994, the same value read_uci_info gives for "mate -3".
    if (r.score < -90000) r.score = -30000 + 2 * (-r.score - 100000);
    r.has_score = true;
}

// The base time is written as minutes with optional seconds, padded to two digits: 60 s gives "1"
// and 65 s gives "1:05". So "8+0.08" becomes "level 0 0:08 0.08".
std::string xboard_level(const MatchControl& tc) {
    long seconds = long(tc.base_ms / 1000);
    std::string base = std::to_string(seconds / 60) + (seconds % 60 ? ":" + std::string(seconds % 60 < 10 ? "0" : "") +
                                                                         std::to_string(seconds % 60)
                                                                   : "");
    std::ostringstream inc;
    inc << tc.inc_ms / 1000.0;
    return "level " + std::to_string(tc.moves) + " " + base + " " + inc.str();
}

}  // namespace

// Starts from default values, so nothing of an earlier parse remains. After a false return the
// fields may be partly filled and should not be used.
bool MatchControl::parse(const std::string& text) {
    *this = MatchControl();
    char* end = nullptr;
    if (starts_with(text, "nodes=")) {
        kind = Kind::Nodes;
        nodes = std::strtol(text.c_str() + 6, &end, 10);
        // `end` must stand on the terminator, so trailing text such as "nodes=100k" is refused.
        return *end == 0 && nodes > 0;
    }
    if (starts_with(text, "depth=")) {
        kind = Kind::Depth;
        depth = int(std::strtol(text.c_str() + 6, &end, 10));
        return *end == 0 && depth > 0;
    }
    std::string rest = text;
    if (size_t slash = rest.find('/'); slash != std::string::npos) {
        moves = int(std::strtol(rest.c_str(), &end, 10));
        // The number must run right up to the slash. `end` points into `rest`, so this test has to
        // come before `rest` is replaced.
        if (end != rest.c_str() + slash || moves <= 0) return false;
        rest = rest.substr(slash + 1);
    }
    // Seconds are read and milliseconds kept: "8+0.08" gives base_ms 8000 and inc_ms 80. strtod
    // stops at the '+', which is how the increment is found.
    double base = std::strtod(rest.c_str(), &end);
    if (end == rest.c_str() || base <= 0) return false;
    base_ms = base * 1000;
    if (*end == '+') {
        // The start is saved because strtod overwrites `end`; if the two are equal afterwards, no
        // number followed the '+', as in "8+".
        const char* inc_text = end + 1;
        inc_ms = std::strtod(inc_text, &end) * 1000;
        if (end == inc_text || inc_ms < 0) return false;
    }
    return *end == 0;
}

// Writes the form that parse reads, in seconds again. A period of 0 moves and an increment of 0
// are left out, so 8000 ms alone is "8".
std::string MatchControl::pgn_text() const {
    std::ostringstream out;
    if (kind == Kind::Nodes) return "nodes=" + std::to_string(nodes);
    if (kind == Kind::Depth) return "depth=" + std::to_string(depth);
    if (moves) out << moves << "/";
    out << base_ms / 1000;
    if (inc_ms > 0) out << "+" << inc_ms / 1000;
    return out.str();
}

Player::Player(EngineSetup setup, std::string folder, std::FILE* log)
    : setup_(std::move(setup)), folder_(std::move(folder)) {
    // The log label is the last part of the folder path. Without a slash, npos + 1 wraps to 0 and
    // the whole name is used. It reads folder_ because the parameter has already been moved from.
    process_.set_log(log, folder_.substr(folder_.find_last_of('/') + 1));
}

// For other variants than the normal one the answer rests on what the handshake learned, so
// new_game asks after it. A UCI engine can offer Fischer through its option; the configured list
// is used for xboard engines.
bool Player::supports(Variant v) const {
    if (v == Variant::Normal) return true;
    if (setup_.protocol == Protocol::Uci) return v == Variant::Fischer && uci_chess960_option_;
    const char* name = v == Variant::Fischer ? "fischerandom" : "3check";
    // Commas at both ends make the search match whole names, including the first and last in
    // either list.
    std::string list = "," + variants_ + "," + setup_.variants + ",";
    return list.find("," + std::string(name) + ",") != std::string::npos;
}

// Splits the line into name=value pairs, stores the features the dialogue depends on and answers
// each name.
void Player::read_features(const std::string& line) {
    // feature name=value name="text with blanks" ...
    size_t i = 7;
    // Index 7 is just past the word "feature". Each round leaves `i` behind the value it read;
    // text without a further '=' ends the loop.
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') i++;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i), value;
        i = eq + 1;
        if (i < line.size() && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // A missing closing quote makes the value run to the end of the line.
            if (close == std::string::npos) close = line.size();
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t sp = line.find(' ', i);
            if (sp == std::string::npos) sp = line.size();
            value = line.substr(i, sp - i);
            i = sp;
        }
        if (key == "ping") ping_ = value == "1";
        else if (key == "usermove") usermove_ = value == "1";
        else if (key == "setboard") setboard_ = value == "1";
        else if (key == "san") san_ = value == "1";
        else if (key == "nps") nps_ = value == "1";
        else if (key == "variants") variants_ = value;
        // Names the class does not use are accepted too; "done" is a marker for handshake and gets
        // no answer.
        if (key != "done") process_.send("accepted " + key);
    }
}

// Brings a fresh process to the point where it has taken its options. False means it exited or
// stayed silent too long, and new_game then stops it.
bool Player::handshake(std::string& error) {
    std::string line;
    SteadyClock::time_point when;
    if (setup_.protocol == Protocol::Uci) {
        process_.send("uci");
        // One deadline covers the whole exchange, so a stream of option lines does not extend it.
        auto deadline = after_ms(10000);
        for (;;) {
            auto r = process_.read_line(line, deadline, when);
            if (r != Process::Read::Line) {
                error = r == Process::Read::Eof ? "exited during uci" : "no uciok within 10 s";
                return false;
            }
            if (line == "uciok") break;
            // The blank at the end of the prefix makes the option name match as a whole word.
            if (starts_with(line, "option name UCI_Chess960 ")) uci_chess960_option_ = true;
        }
        // Options go out after uciok, then the raw init commands, so that those can override them.
        // The sync confirms that the engine has worked through all of it.
        for (auto& [key, value] : setup_.options) process_.send("setoption name " + key + " value " + value);
        if (setup_.ponder) process_.send("setoption name Ponder value true");
        for (const std::string& c : setup_.init) process_.send(c);
        // The comma expression sets the error text and yields false when sync fails.
        return sync(10000) || (error = "no readyok within 10 s", false);
    }
    // Features belong to one process, so a restart must not inherit them. Setting up positions is
    // assumed to work until a feature line denies it.
    ping_ = usermove_ = san_ = nps_ = false;
    setboard_ = true;
    variants_.clear();
    // Some engines drop what comes before they are ready: the first words
    // wait for their banner (at most half a second).
    if (process_.read_line(line, after_ms(500), when) == Process::Read::Eof) {
        error = "exited at start";
        return false;
    }
    process_.send("xboard");
    process_.send("protover 2");
    // Some engines answer protover only when the next command comes: after
    // two quiet seconds a ping wakes them.
    bool done = false, waiting = false, woken = false;
    auto deadline = after_ms(2000);
    while (!done) {
        auto r = process_.read_line(line, deadline, when);
        if (r == Process::Read::Eof) {
            error = "exited during protover";
            return false;
        }
        if (r == Process::Read::Timeout) {
            if (waiting && !woken) deadline = after_ms(20000);
            // Silence after the wake-up ping is no failure: the engine is taken to announce no
            // more features and the values read so far stand.
            if (woken) break;
            process_.send("ping 0");
            woken = true;
            deadline = after_ms(2000);
            continue;
        }
        if (starts_with(line, "feature ")) {
            // "done=0" is the engine's request for more time, and the wait grows to 20 seconds.
            if (line.find("done=0") != std::string::npos) {
                waiting = true;
                deadline = after_ms(20000);
            }
            // The flag ends the loop after this round, so features on the same line as "done=1"
            // are still read below.
            if (line.find("done=1") != std::string::npos) done = true;
            read_features(line);
        }
        // The answer to the wake-up ping also ends the wait. Its number 0 can't be confused with
        // the pings of sync, which count from 1.
        if (starts_with(line, "pong 0")) break;
    }
    for (auto& [key, value] : setup_.options) process_.send("option " + key + "=" + value);
    for (const std::string& c : setup_.init) process_.send(c);
    return sync(10000) || (error = "no pong within 10 s", false);
}

// Waits until the engine has read everything sent so far.
bool Player::sync(int timeout_ms) {
    std::string line, want;
    SteadyClock::time_point when;
    if (setup_.protocol == Protocol::Uci) {
        process_.send("isready");
        want = "readyok";
    } else {
        // Without the ping feature nothing can confirm the engine's progress, so success is
        // returned at once.
        if (!ping_) return true;
        // A new number for each ping keeps a late pong from an earlier sync from passing as this
        // one.
        want = "pong " + std::to_string(++ping_count_);
        process_.send("ping " + std::to_string(ping_count_));
    }
    auto deadline = after_ms(timeout_ms);
    for (;;) {
        if (process_.read_line(line, deadline, when) != Process::Read::Line) return false;
        if (line == want) return true;
        // A bestmove that a stop asked for may still come first.
        if (starts_with(line, "bestmove")) thinking_ = false;
    }
}

// Reads and discards lines until the pending search has given its bestmove; returns true at once
// when none is pending. On a timeout or a closed output thinking_ stays set and the caller has to
// give the engine up.
bool Player::drain_bestmove(int timeout_ms) {
    std::string line;
    SteadyClock::time_point when;
    auto deadline = after_ms(timeout_ms);
    while (thinking_) {
        if (process_.read_line(line, deadline, when) != Process::Read::Line) return false;
        if (starts_with(line, "bestmove")) thinking_ = false;
    }
    return true;
}

// Starts the engine if needed, then sends the game's setup. A UCI engine gets no position here,
// since think sends the whole game each time; an xboard engine keeps its own board and is given
// the opening move by move.
bool Player::new_game(const RefGame& opening, const MatchControl& tc, std::string& error) {
    // ready_ is false before the first handshake and after an engine stopped answering; either
    // case leads to a new start with the search state cleared.
    if (!process_.running() || !ready_) {
        ready_ = false;
        thinking_ = false;
        pondering_.clear();
        std::error_code ec;
        fs::create_directories(folder_, ec);
        // Copies the regular files at the top level of the template folder and overwrites older
        // copies. Copy errors land in `ec` and do not stop the start here.
        if (!setup_.dir.empty())
            for (const auto& entry : fs::directory_iterator(setup_.dir, ec))
                if (entry.is_regular_file())
                    fs::copy_file(entry.path(), fs::path(folder_) / entry.path().filename(),
                                  fs::copy_options::overwrite_existing, ec);
        if (!process_.start(setup_.command, folder_, error)) return false;
        if (!handshake(error)) {
            process_.stop();
            return false;
        }
        ready_ = true;
    }
    game_variant_ = opening.variant;
    // This has to follow the handshake, which is where the engine's variants become known.
    if (!supports(opening.variant)) {
        error = "does not play this variant";
        return false;
    }
    if (setup_.protocol == Protocol::Uci) {
        // Sent for each game with either value, because the same process may have played another
        // variant before.
        if (uci_chess960_option_)
            process_.send(std::string("setoption name UCI_Chess960 value ") +
                          (opening.variant == Variant::Fischer ? "true" : "false"));
        process_.send("ucinewgame");
        if (!sync(10000)) {
            error = "no readyok after ucinewgame";
            // An engine that misses the sync is marked and stopped, so the next new_game starts it
            // afresh.
            ready_ = false;
            process_.stop();
            return false;
        }
        return true;
    }
    process_.send("new");
    if (opening.variant == Variant::Fischer) process_.send("variant fischerandom");
    if (opening.variant == Variant::ThreeCheck) process_.send("variant 3check");
    // In force mode the engine takes moves without replying, so the opening moves below can't set
    // off a search.
    process_.send("force");
    if (tc.kind == MatchControl::Kind::Clock) {
        process_.send(xboard_level(tc));
    } else if (tc.kind == MatchControl::Kind::Depth) {
        // The search is bounded by "sd"; the level gives a long clock so that time does not cut
        // the depth short.
        process_.send("level 0 60 0");
        process_.send("sd " + std::to_string(tc.depth));
    } else {
        if (!nps_) {
            error = "fixed nodes need UCI or the xboard feature nps";
            return false;
        }
        // Nodes per second times one second per move gives the node count: for 50000 nodes, "nps
        // 50000" with "st 1".
        process_.send("nps " + std::to_string(tc.nodes));
        process_.send("st 1");
    }
    process_.send("post");
    process_.send(setup_.ponder ? "hard" : "easy");
    // After "new" the normal start position is already on the board. Fischer games are set up from
    // their FEN in each case.
    if (!is_start_fen(opening.fen) || opening.variant == Variant::Fischer) {
        if (!setboard_) {
            error = "cannot set up a position (no setboard)";
            return false;
        }
        process_.send("setboard " + opening.fen);
    }
    // The count and the force flag tell think what the engine still has to be sent and that it
    // needs a "go".
    in_force_ = true;
    sent_moves_ = 0;
    for (const PlayedMove& m : opening.moves) {
        process_.send((usermove_ ? "usermove " : "") + xboard_move(m));
        sent_moves_++;
    }
    if (!sync(10000)) {
        error = "no pong after the new game";
        ready_ = false;
        process_.stop();
        return false;
    }
    return true;
}

// Engines that asked for SAN get it without check and mate marks, so "Qh7#" goes out as "Qh7";
// others get the coordinate form.
std::string Player::xboard_move(const PlayedMove& m) const {
    if (san_) {
        std::string s = m.san;
        while (!s.empty() && (s.back() == '+' || s.back() == '#')) s.pop_back();
        return s;
    }
    return m.xboard;
}

// Builds the full position command, with `extra` as one more move for pondering. Fischer games are
// sent by FEN even from the usual start, with their moves in the uci960 form; others give, say,
// "position startpos moves e2e4 e7e5".
std::string Player::uci_position(const RefGame& game, const std::string& extra) const {
    std::string out = is_start_fen(game.fen) && game.variant != Variant::Fischer ? "position startpos"
                                                                                  : "position fen " + game.fen;
    if (game.moves.empty() && extra.empty()) return out;
    out += " moves";
    const bool frc = game.variant == Variant::Fischer;
    for (const PlayedMove& m : game.moves) out += " " + (frc ? m.uci960 : m.uci);
    if (!extra.empty()) out += " " + extra;
    return out;
}

std::string Player::uci_clock(const MoveRequest& q) const {
    const MatchControl& tc = *q.tc;
    if (tc.kind == MatchControl::Kind::Nodes) return "go nodes " + std::to_string(tc.nodes);
    if (tc.kind == MatchControl::Kind::Depth) return "go depth " + std::to_string(tc.depth);
    // The request speaks of own and other, UCI of White and Black, so the clocks are swapped when
    // the engine plays Black.
    const SideClock& white = q.side > 0 ? q.own : q.other;
    const SideClock& black = q.side > 0 ? q.other : q.own;
    // At least 1 ms is reported, since the time left can be 0 or below while the margin still lets
    // the game go on.
    auto ms = [](double v) { return std::to_string(std::max(1L, long(v))); };
    std::string out = "wtime " + ms(white.left_ms) + " btime " + ms(black.left_ms);
    if (tc.inc_ms > 0) out += " winc " + std::to_string(long(tc.inc_ms)) + " binc " + std::to_string(long(tc.inc_ms));
    // Moves left in the current period: with 40 per period and 45 made, 40 - 45 % 40 = 35. After
    // exactly 40 the count starts again at 40.
    if (tc.moves) out += " movestogo " + std::to_string(tc.moves - q.own.moves % tc.moves);
    return "go " + out;
}

// Starts a search on the position after the expected reply and returns without waiting. The search
// ends in a later think, by ponderhit or stop, or in game_over.
void Player::start_ponder(const RefGame& game, const std::string& expected, const MoveRequest& clocks) {
    if (setup_.protocol != Protocol::Uci || !setup_.ponder || expected.empty() || thinking_) return;
    // The expected move is tried on a copy, so the caller's game stays unchanged; a move the
    // referee refuses means no pondering.
    RefGame after = game;
    if (!referee_play(after, expected)) return;
    const PlayedMove& m = after.moves.back();
    // Kept in the notation that think compares with the last move played.
    pondering_ = game.variant == Variant::Fischer ? m.uci960 : m.uci;
    process_.send(uci_position(game, pondering_));
    std::string go = uci_clock(clocks);
    // substr(2) drops "go" and keeps the blank: "go wtime 8000" becomes "go ponder wtime 8000".
    process_.send("go ponder" + go.substr(2));
    thinking_ = true;
}

// Brings the engine up to date with the game, starts its search and reads lines until a move,
// resignation, claim, refusal, timeout or closed output settles the reply. It does not play the
// move or change a clock; both are left to the caller.
MoveReply Player::think(const MoveRequest& q) {
    MoveReply r;
    const RefGame& game = *q.game;
    // Timed games may run past the clock by the margin; node and depth limits have no clock, so
    // stall_ms bounds the wait.
    const double allowed = q.tc->timed() ? q.own.left_ms + q.margin_ms : q.stall_ms;
    SteadyClock::time_point start;
    if (setup_.protocol == Protocol::Uci) {
        const bool frc = game.variant == Variant::Fischer;
        const std::string last = game.moves.empty() ? "" : (frc ? game.moves.back().uci960 : game.moves.back().uci);
        // The opponent played the expected move, so the running search already has the right
        // position and ponderhit turns it into a normal one.
        if (!pondering_.empty() && thinking_ && last == pondering_) {
            process_.send("ponderhit");
            start = SteadyClock::now();
        } else {
            // A search on another position must end first. Its bestmove has to be read and
            // dropped, or the loop below would take it for the answer to this request.
            if (thinking_) {
                process_.send("stop");
                if (!drain_bestmove(5000)) {
                    r.kind = MoveReply::Kind::Crash;
                    r.note = "no bestmove after stop";
                    // new_game will start the engine again because of this.
                    ready_ = false;
                    return r;
                }
            }
            process_.send(uci_position(game, ""));
            process_.send(uci_clock(q));
            start = SteadyClock::now();
            thinking_ = true;
        }
        pondering_.clear();
    } else {
        // Lines left from the engine's last move: a claim there spoke of the
        // position after that move, which the referee found still going.
        std::string stale;
        SteadyClock::time_point at;
        // A deadline of now takes in what has already arrived without waiting for more.
        while (process_.read_line(stale, SteadyClock::now(), at) == Process::Read::Line) {
            auto w = words(stale);
            if (w.empty()) continue;
            if (w[0] == "resign") {
                r.kind = MoveReply::Kind::Resign;
                return r;
            }
            if (w[0] == "1-0" || w[0] == "0-1" || w[0] == "1/2-1/2") {
                r.kind = MoveReply::Kind::Claim;
                r.claim = w[0];
                r.note = stale.substr(w[0].size()) + " after its move";
                return r;
            }
        }
        if (q.tc->kind == MatchControl::Kind::Clock) {
            // xboard counts in hundredths of a second: 8000 ms is sent as 800, and at least 1. The
            // clocks go out before the move, since the move itself can start the search.
            process_.send("time " + std::to_string(std::max(1L, long(q.own.left_ms / 10))));
            process_.send("otim " + std::to_string(std::max(1L, long(q.other.left_ms / 10))));
        }
        // A playing engine answers the opponent's move at once; otherwise
        // the moves it does not know yet go in force mode, then "go".
        const size_t n = game.moves.size();
        const auto send_move = [&](size_t i) {
            process_.send((usermove_ ? "usermove " : "") + xboard_move(game.moves[i]));
        };
        // Exactly one unknown move means the engine is waiting for its opponent. The clock starts
        // before the move is sent, because that move makes the engine think.
        if (!in_force_ && sent_moves_ + 1 == n) {
            start = SteadyClock::now();
            send_move(sent_moves_++);
        } else {
            // Force mode keeps the engine from answering while it catches up, and "go" then gives
            // it the side to move. After new_game sent 8 opening moves and the opponent added one,
            // move 9 goes out here, followed by "go".
            if (!in_force_) process_.send("force");
            while (sent_moves_ < n) send_move(sent_moves_++);
            process_.send("go");
            start = SteadyClock::now();
        }
        in_force_ = false;
        thinking_ = true;
    }
    const auto deadline = start + std::chrono::microseconds(long(allowed * 1000));
    std::string line;
    SteadyClock::time_point when;
    // Equal to the deadline until a claim arrives and shortens it.
    SteadyClock::time_point claim_deadline = deadline;
    for (;;) {
        auto got = process_.read_line(line, std::min(deadline, claim_deadline), when);
        // A line is charged by the time read_line reports for it, not by when it is handled here.
        r.elapsed_ms = ms_between(start, got == Process::Read::Line ? when : SteadyClock::now());
        if (got == Process::Read::Eof) {
            r.kind = MoveReply::Kind::Crash;
            r.note = "engine output closed";
            ready_ = false;
            thinking_ = false;
            return r;
        }
        if (got == Process::Read::Timeout) {
            // A claim whose move did not follow in time is returned without a move. On a plain
            // timeout thinking_ stays set, so game_over still stops a UCI search.
            if (!r.claim.empty()) {
                r.kind = MoveReply::Kind::Claim;
                return r;
            }
            r.kind = MoveReply::Kind::Timeout;
            return r;
        }
        if (setup_.protocol == Protocol::Uci) {
            if (starts_with(line, "info ")) {
                read_uci_info(line, r);
            } else if (starts_with(line, "bestmove")) {
                thinking_ = false;
                auto w = words(line);
                r.kind = MoveReply::Kind::Move;
                // A bestmove without a move gives an empty string, still as Kind::Move, so the
                // caller has to expect one.
                r.move = w.size() > 1 ? w[1] : "";
                if (w.size() > 3 && w[2] == "ponder") r.ponder = w[3];
                return r;
            }
            continue;
        }
        auto w = words(line);
        if (w.empty()) continue;
        // GNU Chess outside xboard mode (it may miss the "xboard" line at start-up).
        if (starts_with(line, "My move is") && w.size() > 1) w = {"move", w.back()};
        if (w[0] == "move" && w.size() > 1) {
            thinking_ = false;
            // Counts the engine's own move as known to it. This relies on the caller adding that
            // move to the game before the next request.
            sent_moves_ = game.moves.size() + 1;
            r.move = w[1];
            r.kind = r.claim.empty() ? MoveReply::Kind::Move : MoveReply::Kind::Claim;
            return r;
        }
        if (w[0] == "resign") {
            r.kind = MoveReply::Kind::Resign;
            return r;
        }
        if (w[0] == "1-0" || w[0] == "0-1" || w[0] == "1/2-1/2") {
            // A claim may come just before the move that makes it true.
            r.claim = w[0];
            r.note = line.substr(w[0].size());
            // The move gets 200 ms to follow, but never beyond the move's own deadline.
            claim_deadline = std::min(deadline, after_ms(200));
            continue;
        }
        if (starts_with(line, "Illegal move")) {
            r.kind = MoveReply::Kind::Rejected;
            r.note = line;
            return r;
        }
        // Lines that matched nothing above are tried as thinking output; the last one that fits
        // sets depth and score.
        read_xboard_thinking(line, r);
    }
}

// Brings the engine to rest so the process can serve the next game. One that exited or does not
// answer in time loses ready_, and new_game starts it again.
void Player::game_over(const std::string& result, const std::string& reason) {
    if (!process_.running()) {
        ready_ = false;
        return;
    }
    if (setup_.protocol == Protocol::Uci) {
        if (thinking_) {
            process_.send("stop");
            // The late bestmove is read here so that it does not turn up in the next game.
            if (!drain_bestmove(1000)) ready_ = false;
        }
        pondering_.clear();
    } else {
        process_.send("result " + result + " {" + reason + "}");
        // Force mode keeps the engine from moving after the result, and the sync that follows
        // confirms it has read both commands if it supports ping.
        process_.send("force");
        in_force_ = true;
        if (!sync(3000)) ready_ = false;
        thinking_ = false;
    }
    if (!ready_) process_.stop();
}
