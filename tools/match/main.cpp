// morvik-match: plays many games at once between two engines (UCI or
// xboard), refereed on Morvik's own board code; PGN of every game, the score
// with its pentanomial Elo interval and, on request, a sequential test.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game.h"
#include "openings.h"
#include "player.h"
#include "referee.h"
#include "stats.h"

namespace fs = std::filesystem;

namespace {

void usage(std::FILE* to) {
    std::fprintf(to,
        "usage: morvik-match -engine WORDS -engine WORDS [options]\n"
        "       morvik-match -random-starts COUNT MIN-PLIES MAX-PLIES SEED\n"
        "engine WORDS (words after -engine, up to the next option):\n"
        "  name=NAME cmd=COMMAND proto=uci|xboard dir=TEMPLATE-FOLDER ponder\n"
        "  variants=LIST        variants it plays beyond its announced list (xboard: 3check,...)\n"
        "  option.NAME=VALUE    UCI setoption / xboard \"option NAME=VALUE\" (repeatable)\n"
        "  init=COMMAND         a raw command after the handshake (repeatable)\n"
        "  -each WORDS adds words to both engines.\n"
        "options:\n"
        "  -tc TC               40/20 (moves/seconds, repeating), 8+0.08, nodes=N, depth=D (default 8+0.08)\n"
        "  -margin MS           grace beyond the clock before a time forfeit (default 100)\n"
        "  -stall MS            nodes= and depth=: longest wait for a move before a forfeit (default 60000)\n"
        "  -games N             games in all, a pair per opening (default 100)\n"
        "  -concurrency N       games at once (default: the number of cores)\n"
        "  -openings FILE       EPD, or PGN (*.pgn); each opening played twice, colours swapped\n"
        "  -plies N             PGN openings: moves taken (default all)\n"
        "  -order sequential|random, -seed N, -start N (first opening, 1-based)\n"
        "  -variant standard|fischerandom|3check\n"
        "  -resign MOVES SCORE  both engines agree on SCORE cp for MOVES moves each (default 4 600; 0 off)\n"
        "  -draw MOVE MOVES SCORE  draw from move MOVE when |score| <= SCORE for MOVES moves each (40 8 10)\n"
        "  -sprt ELO0 ELO1 [ALPHA BETA [logistic|normalized]]   stop when a bound is crossed\n"
        "  -pgnout FILE, -workdir DIR (engine folders; default morvik-match.work), -debug (protocol log)\n"
        "  -progress SECONDS    status line period (default 30)\n");
}

// The date is in UTC. std::gmtime returns a shared static buffer, so this is called once before
// the worker threads start, and all games of a run carry the same date.
std::string today() {
    std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%Y.%m.%d", std::gmtime(&now));
    return text;
}

// Returns false for a word it does not know, leaving the setup unchanged. Repeated option. and
// init= words pile up in order, while a repeated name=, cmd=, dir=, variants= or proto= replaces
// the earlier value.
bool apply_engine_word(EngineSetup& e, const std::string& w) {
    auto value = [&](const char* key) { return w.substr(std::strlen(key)); };
    if (w.rfind("name=", 0) == 0) e.name = value("name=");
    else if (w.rfind("cmd=", 0) == 0) e.command = value("cmd=");
    else if (w.rfind("dir=", 0) == 0) e.dir = value("dir=");
    else if (w.rfind("init=", 0) == 0) e.init.push_back(value("init="));
    else if (w.rfind("variants=", 0) == 0) e.variants = value("variants=");
    else if (w == "ponder") e.ponder = true;
    else if (w.rfind("proto=", 0) == 0) {
        std::string p = value("proto=");
        if (p == "uci") e.protocol = Protocol::Uci;
        else if (p == "xboard") e.protocol = Protocol::Xboard;
        else return false;
    } else if (w.rfind("option.", 0) == 0 && w.find('=') != std::string::npos) {
        // The first equals sign splits name from value, so the value may contain more of them.
        // "option.Hash=64" gives Hash and 64; the 7 is the length of "option.".
        size_t eq = w.find('=');
        e.options.emplace_back(w.substr(7, eq - 7), w.substr(eq + 1));
    } else {
        return false;
    }
    return true;
}

struct Faults {
    // Indexed by the Fault value. Slot 0 is Fault::None and stays out of total(), so a new kind of
    // fault needs a larger array and a place in both methods.
    long count[6] = {0, 0, 0, 0, 0, 0};
    long total() const { return count[1] + count[2] + count[3] + count[4] + count[5]; }
    std::string text() const {
        char out[160];
        std::snprintf(out, sizeof out, "time forfeits %ld, illegal moves %ld, false claims %ld, crashes %ld, rejected moves %ld",
                      count[int(Fault::TimeForfeit)], count[int(Fault::IllegalMove)], count[int(Fault::FalseClaim)],
                      count[int(Fault::Crash)], count[int(Fault::Rejected)]);
        return out;
    }
};

// Everything the workers share, under one lock.
struct Tally {
    // Workers hold this for the whole of their bookkeeping and the reporter while it prints. Only
    // after all of them are joined does main read the fields without it.
    std::mutex lock;
    long wins = 0, losses = 0, draws = 0, played = 0;
    // The index is twice the first engine's points over the two games of a pair: 0 for two losses,
    // 2 for an even pair, 4 for two wins.
    Pentanomial pairs{0, 0, 0, 0, 0};
    std::map<long, double> half_pairs;  // pair -> first engine's score of its first finished game
    Faults faults[2];
    // Keyed by termination and the reason up to its first colon, so the map also gives the final
    // list in sorted order.
    std::map<std::string, long> endings;
    double think_ms[2] = {0, 0};
    long depth_sum[2] = {0, 0}, depth_moves[2] = {0, 0};
    std::FILE* pgn = nullptr;
};

struct Config {
    EngineSetup engines[2];
    GameSettings settings;
    long games = 100;
    // Zero or less is replaced by the number of cores once the options are read.
    int concurrency = 0;
    std::string openings_file, pgn_file, workdir = "morvik-match.work";
    int plies = 1000;
    bool random_order = false;
    std::uint64_t seed = 1;
    // Counted from 0, whereas the option counts from 1: "-start 1" gives 0, and smaller values are
    // raised to 0 as well.
    long start = 0;
    Variant variant = Variant::Normal;
    bool sprt = false;
    double elo0 = 0, elo1 = 5, alpha = 0.05, beta = 0.05;
    SprtModel model = SprtModel::Logistic;
    bool debug = false;
    double progress_s = 30;
};

std::string elo_text(double e) {
    // Infinite figures are written out by hand so that the text does not depend on how printf
    // shows them.
    if (std::isinf(e)) return e > 0 ? "+inf" : "-inf";
    char t[32];
    std::snprintf(t, sizeof t, "%+.1f", e);
    return t;
}

// Reads the tally without locking, so the caller must hold its lock while workers are running. The
// wins, losses, draws and percentage count each finished game, but the Elo figures and the LLR use
// completed pairs only, so the two can differ slightly during a run.
std::string status_line(const Config& c, Tally& t, double hours) {
    char out[512];
    EloFigures f = elo_figures(t.pairs);
    int n = std::snprintf(out, sizeof out, "%ld games: %s vs %s +%ld -%ld =%ld (%.1f %%)  Elo %s [%s, %s]  LOS %.1f %%",
                          t.played, c.engines[0].name.c_str(), c.engines[1].name.c_str(), t.wins, t.losses, t.draws,
                          t.played ? 100.0 * (double(t.wins) + 0.5 * double(t.draws)) / double(t.played) : 50.0,
                          elo_text(f.elo).c_str(), elo_text(f.low).c_str(), elo_text(f.high).c_str(), 100 * f.los);
    if (c.sprt) {
        SprtBounds b = sprt_bounds(c.alpha, c.beta);
        n += std::snprintf(out + n, sizeof out - size_t(n), "  LLR %.2f (%.2f, %.2f)",
                           sprt_llr(t.pairs, c.elo0, c.elo1, c.model), b.lower, b.upper);
    }
    // The rate is left out when no time has been measured, which also avoids a division by zero.
    if (hours > 0) std::snprintf(out + n, sizeof out - size_t(n), "  %.0f games/h", double(t.played) / hours);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Writing to a pipe whose engine has died would otherwise kill the whole match through
    // SIGPIPE. Ignored, the write fails with an error instead, and the other games go on.
    signal(SIGPIPE, SIG_IGN);
    referee_init();
    std::vector<std::string> a(argv + 1, argv + argc);
    // This mode is recognised only as the first argument and takes exactly four values. It prints
    // one FEN per line and exits without needing any engine.
    if (!a.empty() && a[0] == "-random-starts") {
        if (a.size() != 5) {
            usage(stderr);
            return 2;
        }
        for (const std::string& fen : random_starts(std::atoi(a[1].c_str()), std::atoi(a[2].c_str()),
                                                    std::atoi(a[3].c_str()), std::strtoull(a[4].c_str(), nullptr, 10)))
            std::printf("%s\n", fen.c_str());
        return 0;
    }
    Config c;
    // The default is set before the options are read, so a later -tc replaces it.
    c.settings.tc.parse("8+0.08");
    int engine_count = 0;
    std::vector<std::string> each;
    for (size_t i = 0; i < a.size(); i++) {
        const std::string& o = a[i];
        // Takes the next argument even when it starts with a dash, so negative numbers work:
        // "-sprt -3 1" reads -3 and 1. It moves i forward, so several calls in a row read several
        // values.
        auto next = [&]() -> std::string {
            if (i + 1 >= a.size()) {
                std::fprintf(stderr, "%s needs a value\n", o.c_str());
                std::exit(2);
            }
            return a[++i];
        };
        // For optional words and values, a leading dash means the next option has begun. Engine
        // words therefore cannot start with a dash.
        auto more = [&]() { return i + 1 < a.size() && a[i + 1][0] != '-'; };
        if (o == "-h" || o == "--help") {
            usage(stdout);
            return 0;
        } else if (o == "-engine" || o == "-each") {
            if (o == "-engine" && engine_count == 2) {
                std::fprintf(stderr, "two engines at most\n");
                return 2;
            }
            // The words are tried on a throwaway setup first. That way a bad -each word is
            // reported at once, although -each words reach the real engines only after all options
            // are read.
            EngineSetup probe;
            while (more()) {
                std::string w = a[++i];
                if (!apply_engine_word(probe, w)) {
                    std::fprintf(stderr, "unknown engine word: %s\n", w.c_str());
                    return 2;
                }
                if (o == "-each") each.push_back(w);
                else apply_engine_word(c.engines[engine_count], w);
            }
            // Raised only after the words are stored, since engine_count is the index they are
            // written to. The check above keeps that index below 2.
            if (o == "-engine") engine_count++;
        } else if (o == "-tc") {
            std::string t = next();
            if (!c.settings.tc.parse(t)) {
                std::fprintf(stderr, "bad time control: %s\n", t.c_str());
                return 2;
            }
        } else if (o == "-margin") c.settings.margin_ms = std::atof(next().c_str());
        else if (o == "-stall") c.settings.stall_ms = std::atof(next().c_str());
        else if (o == "-games") c.games = std::atol(next().c_str());
        else if (o == "-concurrency") c.concurrency = std::atoi(next().c_str());
        else if (o == "-openings") c.openings_file = next();
        else if (o == "-plies") c.plies = std::atoi(next().c_str());
        else if (o == "-order") c.random_order = next() == "random";
        else if (o == "-seed") c.seed = std::strtoull(next().c_str(), nullptr, 10);
        else if (o == "-start") c.start = std::max(0L, std::atol(next().c_str()) - 1);
        else if (o == "-pgnout") c.pgn_file = next();
        else if (o == "-workdir") c.workdir = next();
        else if (o == "-debug") c.debug = true;
        else if (o == "-progress") c.progress_s = std::atof(next().c_str());
        else if (o == "-variant") {
            std::string v = next();
            // Any name other than these three spellings selects normal chess, without an error.
            c.variant = v == "fischerandom" || v == "chess960" ? Variant::Fischer
                        : v == "3check"                       ? Variant::ThreeCheck
                                                              : Variant::Normal;
        } else if (o == "-resign") {
            c.settings.adjudication.resign_moves = std::atoi(next().c_str());
            c.settings.adjudication.resign_score = std::atoi(next().c_str());
        } else if (o == "-draw") {
            c.settings.adjudication.draw_from_move = std::atoi(next().c_str());
            c.settings.adjudication.draw_moves = std::atoi(next().c_str());
            c.settings.adjudication.draw_score = std::atoi(next().c_str());
        } else if (o == "-sprt") {
            c.sprt = true;
            c.elo0 = std::atof(next().c_str());
            c.elo1 = std::atof(next().c_str());
            // ALPHA and BETA are read as a pair, and the model only after them, so choosing a
            // model means giving both error rates first.
            if (more()) {
                c.alpha = std::atof(next().c_str());
                c.beta = std::atof(next().c_str());
            }
            if (more()) c.model = next() == "normalized" ? SprtModel::Normalized : SprtModel::Logistic;
        } else {
            std::fprintf(stderr, "unknown option %s\n", o.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (engine_count != 2) {
        usage(stderr);
        return 2;
    }
    for (EngineSetup& e : c.engines) {
        // Applied after the engine's own words, wherever -each stood on the command line. For
        // single-valued words such as proto= the -each value therefore wins, while option. and
        // init= entries are added at the end.
        for (const std::string& w : each) apply_engine_word(e, w);
        if (e.command.empty()) {
            std::fprintf(stderr, "an engine without cmd=\n");
            return 2;
        }
        // Without a slash find_last_of returns npos, and adding 1 wraps to 0, so the whole command
        // becomes the name. "./bin/foo" becomes "foo".
        if (e.name.empty()) e.name = e.command.substr(e.command.find_last_of('/') + 1);
        if (!e.dir.empty()) e.dir = fs::absolute(e.dir).string();
    }
    // The names are part of the engine folders, so two equal names would put both engines of a
    // worker in one folder. The suffix also keeps them apart in the PGN and the report.
    if (c.engines[0].name == c.engines[1].name) c.engines[1].name += "-2";
    // hardware_concurrency may return 0 when the number is unknown, so at least one worker is
    // ensured.
    if (c.concurrency <= 0) c.concurrency = int(std::max(1u, std::thread::hardware_concurrency()));
    // An odd count is rounded up, 101 to 102, so that each opening is played with both colours and
    // the last pair can be completed.
    c.games += c.games % 2;

    // Openings: the file's, or the start position.
    std::vector<RefGame> openings;
    if (!c.openings_file.empty()) {
        std::string error;
        if (!load_openings(c.openings_file, c.variant, c.plies, openings, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    } else if (c.variant == Variant::Fischer) {
        for (const std::string& fen : chess960_starts()) openings.push_back({fen, c.variant, {}});
    } else {
        openings.push_back({"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", c.variant, {}});
    }
    // The workers take the opening index modulo the size of this list, so it must not be empty.
    if (openings.empty()) {
        std::fprintf(stderr, "no openings\n");
        return 2;
    }
    // The seed makes the order repeatable with the same standard library. The -start offset is
    // applied later, so it counts within the shuffled order.
    if (c.random_order) std::shuffle(openings.begin(), openings.end(), std::mt19937_64(c.seed));

    std::error_code ec;
    fs::create_directories(c.workdir, ec);
    const std::string workdir = fs::absolute(c.workdir).string();
    Tally tally;
    if (!c.pgn_file.empty()) {
        // Opened for appending, so games from earlier runs are kept; the protocol log below is
        // started afresh each time.
        tally.pgn = std::fopen(c.pgn_file.c_str(), "a");
        if (!tally.pgn) {
            std::fprintf(stderr, "cannot write %s\n", c.pgn_file.c_str());
            return 2;
        }
    }
    std::FILE* debug_log = c.debug ? std::fopen((workdir + "/protocol.log").c_str(), "w") : nullptr;
    std::printf("morvik-match: %s vs %s, %ld games at %s, %d at once, %zu openings\n", c.engines[0].name.c_str(),
                c.engines[1].name.c_str(), c.games, c.settings.tc.pgn_text().c_str(), c.concurrency, openings.size());
    std::fflush(stdout);

    std::atomic<long> next_game{0};
    // Set once a sequential test bound is crossed. Workers look at it only between games, so games
    // in progress are played out and still counted.
    std::atomic<bool> stop{false};
    const auto started = SteadyClock::now();
    auto hours = [&] { return std::chrono::duration<double>(SteadyClock::now() - started).count() / 3600; };
    const std::string date = today();
    const SprtBounds bounds = sprt_bounds(c.alpha, c.beta);

    // Each worker keeps its own two players for all its games, in folders named after its slot:
    // slot 0 with engine foo uses "1-foo". The players are destroyed when the function returns, so
    // they are gone by the time the thread has been joined.
    auto worker = [&](int slot) {
        std::unique_ptr<Player> players[2];
        for (int k = 0; k < 2; k++)
            players[k] = std::make_unique<Player>(c.engines[k],
                                                  workdir + "/" + std::to_string(slot + 1) + "-" + c.engines[k].name,
                                                  debug_log);
        for (;;) {
            if (stop) break;
            // The atomic increment gives each game number to one worker only. Numbers past the end
            // are simply dropped as the workers leave.
            const long g = next_game++;
            if (g >= c.games) break;
            // Games 6 and 7 both belong to pair 3 and share an opening; engine 0 has White in game
            // 6 and Black in game 7. Different workers may play them, and they may finish in
            // either order.
            const long pair = g / 2;
            // The list is reused from its beginning when it runs out: with 5 openings and start 2,
            // pair 4 takes index (2 + 4) % 5 = 1.
            const RefGame& opening = openings[size_t((c.start + pair) % long(openings.size()))];
            const int first_white = g % 2 == 0;
            Player& white = *players[first_white ? 0 : 1];
            Player& black = *players[first_white ? 1 : 0];
            GameResult r = play_game(opening, white, black, c.settings);
            const double first_score =
                r.result == "1/2-1/2" ? 0.5 : r.result == (first_white ? "1-0" : "0-1") ? 1.0 : 0.0;
            PgnTags tags;
            tags.date = date;
            tags.round = std::to_string(pair + 1) + "." + std::to_string(g % 2 + 1);
            tags.time_control = c.settings.tc.pgn_text();
            const std::string pgn = game_pgn(r, tags);
            // Taken only after the game is played and its PGN text is built, so workers hold each
            // other up briefly. It lasts to the end of this round and covers the fault line and
            // the PGN file too, so games are not mixed in the output.
            std::lock_guard<std::mutex> hold(tally.lock);
            tally.played++;
            if (first_score == 1) tally.wins++;
            else if (first_score == 0) tally.losses++;
            else tally.draws++;
            // The game result is indexed by colour, the tally by engine. When engine 0 had Black,
            // the White figures go to engine 1.
            tally.think_ms[first_white ? 0 : 1] += r.think_ms[0];
            tally.think_ms[first_white ? 1 : 0] += r.think_ms[1];
            for (int colour = 0; colour < 2; colour++) {
                // Engine 0 is chosen when "this is White" and "engine 0 had White" agree: for
                // Black's figures in a game where engine 0 had Black, both are false and the
                // answer is 0.
                const int engine = (colour == 0) == bool(first_white) ? 0 : 1;
                tally.depth_sum[engine] += r.depth_sum[colour];
                tally.depth_moves[engine] += r.depth_moves[colour];
            }
            if (r.fault != Fault::None) {
                const int engine = (r.fault_side > 0) == bool(first_white) ? 0 : 1;
                tally.faults[engine].count[int(r.fault)]++;
                std::printf("fault: game %ld: %s\n", g + 1, r.reason.c_str());
            }
            // Cutting at the colon drops details such as the illegal move itself, so games that
            // ended the same way share a line. Without a colon, find gives npos and substr keeps
            // the whole reason.
            tally.endings[r.termination + ": " + r.reason.substr(0, r.reason.find(':'))]++;
            // The first game of a pair to finish leaves its score here, and the second completes
            // the pair and removes it. A pair cut short by an early stop stays in the map and
            // never enters the pair counts.
            if (auto it = tally.half_pairs.find(pair); it != tally.half_pairs.end()) {
                const double sum = it->second + first_score;
                // Points go in halves, so doubling gives a whole index: 0.5 + 1 = 1.5 points is
                // slot 3.
                tally.pairs[size_t(std::lround(sum * 2))]++;
                tally.half_pairs.erase(it);
                // The LLR depends on the pair counts alone, so it is worked out again only when a
                // pair has been completed.
                if (c.sprt) {
                    const double llr = sprt_llr(tally.pairs, c.elo0, c.elo1, c.model);
                    if (llr >= bounds.upper || llr <= bounds.lower) stop = true;
                }
            } else {
                tally.half_pairs[pair] = first_score;
            }
            if (tally.pgn) {
                std::fputs(pgn.c_str(), tally.pgn);
                // Flushed after each game, so the finished games are in the file even if the run
                // is interrupted.
                std::fflush(tally.pgn);
            }
        }
    };

    std::vector<std::thread> threads;
    for (int s = 0; s < c.concurrency; s++) threads.emplace_back(worker, s);
    // Progress lines until the workers are done.
    std::atomic<bool> finished{false};
    std::thread reporter([&] {
        auto last = SteadyClock::now();
        while (!finished) {
            // Short sleeps let the reporter notice the end within about 200 ms instead of waiting
            // out a whole progress period.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (std::chrono::duration<double>(SteadyClock::now() - last).count() < c.progress_s) continue;
            last = SteadyClock::now();
            std::lock_guard<std::mutex> hold(tally.lock);
            std::printf("%s\n", status_line(c, tally, hours()).c_str());
            std::fflush(stdout);
        }
    });
    for (std::thread& t : threads) t.join();
    // Set only after every worker is joined, so progress lines go on while the last games are
    // played.
    finished = true;
    reporter.join();

    // Engines' processes are all reaped now: their CPU time is the children's.
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    // The system counts only children that have ended and been waited for, so this has to come
    // after the workers are joined.
    getrusage(RUSAGE_CHILDREN, &children);
    auto seconds = [](const rusage& u) {
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double h = hours();
    std::printf("\nFinished: %s\n", status_line(c, tally, h).c_str());
    std::printf("Pairs (0, 0.5, 1, 1.5, 2 points for %s): %ld %ld %ld %ld %ld\n", c.engines[0].name.c_str(),
                tally.pairs[0], tally.pairs[1], tally.pairs[2], tally.pairs[3], tally.pairs[4]);
    if (c.sprt) {
        // Computed again from the final counts: games that were still running when the test
        // stopped have been added since, so the LLR can differ from the one that crossed the
        // bound.
        const double llr = sprt_llr(tally.pairs, c.elo0, c.elo1, c.model);
        std::printf("SPRT [%g, %g] %s alpha %g beta %g: LLR %.3f, bounds (%.3f, %.3f): %s\n", c.elo0, c.elo1,
                    c.model == SprtModel::Logistic ? "logistic" : "normalized", c.alpha, c.beta, llr, bounds.lower,
                    bounds.upper, llr >= bounds.upper ? "H1 accepted" : llr <= bounds.lower ? "H0 accepted" : "no decision");
    }
    for (int k = 0; k < 2; k++)
        std::printf("Faults of %s: %s\n", c.engines[k].name.c_str(), tally.faults[k].text().c_str());
    // Averages only the moves for which a depth was reported, and gives 0.0 when there were none.
    auto depth = [&](int k) { return tally.depth_moves[k] ? double(tally.depth_sum[k]) / double(tally.depth_moves[k]) : 0.0; };
    std::printf("Depth per move: %s %.1f, %s %.1f\n", c.engines[0].name.c_str(), depth(0), c.engines[1].name.c_str(),
                depth(1));
    std::printf("Endings:\n");
    for (auto& [text, count] : tally.endings) std::printf("  %6ld  %s\n", count, text.c_str());
    std::printf("Speed: %ld games in %.3f h = %.0f games/h, %d at once; engines' thinking %.0f s + %.0f s\n",
                tally.played, h, h > 0 ? double(tally.played) / h : 0.0, c.concurrency, tally.think_ms[0] / 1000,
                tally.think_ms[1] / 1000);
    std::printf("CPU: referee %.1f s, engines %.1f s (referee %.2f %% of the engines')\n", seconds(self),
                seconds(children), seconds(children) > 0 ? 100 * seconds(self) / seconds(children) : 0.0);
    if (tally.pgn) std::fclose(tally.pgn);
    if (debug_log) std::fclose(debug_log);
    // The exit status tells scripts how the run went: 0 without faults, 1 if either engine had at
    // least one, and 2 from the earlier exits for bad options or files. Who won does not affect
    // it.
    return tally.faults[0].total() + tally.faults[1].total() > 0 ? 1 : 0;
}
