// morvik-datagen: self-play of the modern profile for training data.
//
//   morvik-datagen -o DIR [-threads N] [-games G | -total T] [-seed S] [-nodes 5000]
//                  [-plies 8] [-hash KB] [-nnue on|off] [-evalfile F]
//
// The players are the modern profile with the hand-written evaluation
// (generation 1, the default) or with the network (-nnue on: the built-in
// one or -evalfile F).
//
// N worker processes play games index k, k + N, k + 2N, ... (worker k) and
// append the quiet positions to DIR/s<S>-w<k>.bin (32-byte records, see
// record.h). After every game a worker notes its games and file size in
// DIR/s<S>-w<k>.done; a later run with the same seed and worker count goes
// on from there (a game cut off by a kill is played again, the file is cut
// back to the last whole game). -games G stops each worker after G games of
// its own (0: until SIGINT or SIGTERM, which end it after the running game);
// -total T plays games 0 .. T-1 in all, the same games for any worker count.
//
//   morvik-datagen -match PAIRS -o DIR [-threads N] [-seed S] [-nodes N | -movetime MS] [-evalfile F]
//
// plays PAIRS pairs of games, network against hand-written evaluation, each
// pair from one start with the colours exchanged, and prints the network's
// wins, draws and losses with the Elo difference.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "eval/nnue.h"
#include "selfplay.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;
// The driver passes a stop on to its workers.
constexpr int MAX_WORKERS = 256;
pid_t workers[MAX_WORKERS];
volatile std::sig_atomic_t worker_count = 0;
void on_signal(int) {
    stop_requested = 1;
    for (int k = 0; k < worker_count; ++k) kill(workers[k], SIGTERM);
}

struct Options {
    std::string dir;
    int threads = 1;
    long games = 0;
    long long total = 0;  // games of the run in all (0: -games decides)
    std::uint64_t seed = 1;
    int hash_kbytes = 8192;
    long match_pairs = 0;
    bool network = false;  // self-play with the network (-nnue on) or the hand-written evaluation
    std::string evalfile;
    SelfPlayOptions play;
};

struct Progress {
    long games = 0;
    long long bytes = 0;
    long long positions = 0;
};

Progress read_progress(const std::string& path) {
    Progress p;
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
        if (std::fscanf(f, "%ld %lld %lld", &p.games, &p.bytes, &p.positions) != 3) p = Progress{};
        std::fclose(f);
    }
    return p;
}

void write_progress(const std::string& path, const Progress& p) {
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return;
    std::fprintf(f, "%ld %lld %lld\n", p.games, p.bytes, p.positions);
    std::fclose(f);
    std::rename(tmp.c_str(), path.c_str());
}

bool load_network(const std::string& path) {
    const char* why = "";
    if (nnue_load_file(path.c_str(), &why) == 0) {
        nnue_select(1);
        return true;
    }
    std::fprintf(stderr, "network file %s refused: %s\n", path.c_str(), why);
    return false;
}

int run_worker(const Options& o, int k) {
    const std::string base = o.dir + "/s" + std::to_string(o.seed) + "-w" + std::to_string(k);
    Progress p = read_progress(base + ".done");
    std::error_code ec;
    if (std::filesystem::exists(base + ".bin")) std::filesystem::resize_file(base + ".bin", p.bytes, ec);
    std::FILE* f = std::fopen((base + ".bin").c_str(), "ab");
    if (!f) {
        std::fprintf(stderr, "cannot open %s.bin\n", base.c_str());
        return 1;
    }
    selfplay_startup(o.hash_kbytes, o.network);
    if (!o.evalfile.empty() && !load_network(o.evalfile)) return 1;
    std::vector<PackedPosition> records;
    const auto start = std::chrono::steady_clock::now();
    long played = 0;
    long long made = 0;
    while (!stop_requested && (o.games == 0 || p.games < o.games) &&
           (o.total == 0 || (long long)p.games * o.threads + k < o.total)) {
        records.clear();
        play_game(o.seed, std::uint64_t(p.games) * o.threads + k, o.play, records);
        if (!records.empty() && std::fwrite(records.data(), sizeof(PackedPosition), records.size(), f) != records.size()) {
            std::fprintf(stderr, "write error in %s.bin\n", base.c_str());
            return 1;
        }
        std::fflush(f);
        p.games++;
        p.bytes += (long long)(records.size() * sizeof(PackedPosition));
        p.positions += (long long)records.size();
        write_progress(base + ".done", p);
        played++;
        made += (long long)records.size();
        if (played % 50 == 0) {
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(stderr, "worker %d: %ld games, %lld positions in all; %.0f positions/s, %.0f nodes a search\n",
                         k, p.games, p.positions, double(made) / s,
                         double(selfplay_nodes) / double(std::max(1LL, selfplay_searches)));
        }
    }
    std::fclose(f);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("worker %d: %ld games and %lld positions this run in %.0f s (%.0f positions/s); %lld in all\n", k,
                played, made, s, s > 0 ? double(made) / s : 0.0, p.positions);
    return 0;
}

std::string match_file(const Options& o, int k) {
    return o.dir + "/match-s" + std::to_string(o.seed) + "-w" + std::to_string(k) + ".txt";
}

// Worker k's pairs of the match; its wins, draws and losses (network's view) go to a file.
int run_match_worker(const Options& o, int k) {
    selfplay_startup(o.hash_kbytes, true);
    if (!o.evalfile.empty() && !load_network(o.evalfile)) return 1;
    if (!nnue_network.present) {
        std::fprintf(stderr, "no network to play with\n");
        return 1;
    }
    long wdl[3] = {0, 0, 0};
    std::vector<PackedPosition> records;
    for (long pair = k; pair < o.match_pairs && !stop_requested; pair += o.threads) {
        for (int colour : {WHITE, BLACK}) {
            SelfPlayOptions play = o.play;
            play.network_colour = colour;
            records.clear();
            const int result = play_game(o.seed, std::uint64_t(pair), play, records) * colour;
            wdl[result > 0 ? 0 : result == 0 ? 1 : 2]++;
        }
        if (std::FILE* f = std::fopen(match_file(o, k).c_str(), "w")) {
            std::fprintf(f, "%ld %ld %ld\n", wdl[0], wdl[1], wdl[2]);
            std::fclose(f);
        }
    }
    return 0;
}

void print_match(const Options& o) {
    long w = 0, d = 0, l = 0;
    for (int k = 0; k < o.threads; ++k)
        if (std::FILE* f = std::fopen(match_file(o, k).c_str(), "r")) {
            long a = 0, b = 0, c = 0;
            if (std::fscanf(f, "%ld %ld %ld", &a, &b, &c) == 3) w += a, d += b, l += c;
            std::fclose(f);
        }
    const double n = double(w + d + l);
    if (n == 0) return;
    const double s = (w + 0.5 * d) / n;
    const double var = (w * (1 - s) * (1 - s) + d * (0.5 - s) * (0.5 - s) + l * s * s) / n;
    const double margin = 1.96 * std::sqrt(var / n);
    auto elo = [](double x) { return x <= 0 ? -999.0 : x >= 1 ? 999.0 : -400.0 * std::log10(1.0 / x - 1.0); };
    std::printf("network against hand-written: +%ld =%ld -%ld (%.1f %%), Elo %.0f +- %.0f\n", w, d, l, 100 * s, elo(s),
                (elo(std::min(0.999, s + margin)) - elo(std::max(0.001, s - margin))) / 2);
}

void usage() {
    std::fprintf(stderr,
                 "usage: morvik-datagen -o DIR [-threads N] [-games G | -total T] [-seed S] [-nodes N] [-plies P]\n"
                 "                      [-hash KB]\n"
                 "                      [-nnue on|off] [-evalfile F]\n"
                 "       morvik-datagen -match PAIRS -o DIR [-threads N] [-seed S] [-nodes N] [-evalfile F]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) usage();
        const char* v = argv[++i];
        if (a == "-o") o.dir = v;
        else if (a == "-threads") o.threads = std::atoi(v);
        else if (a == "-games") o.games = std::atol(v);
        else if (a == "-total") o.total = std::atoll(v);
        else if (a == "-seed") o.seed = std::strtoull(v, nullptr, 10);
        else if (a == "-nodes") o.play.nodes = std::atol(v);
        else if (a == "-plies") o.play.random_plies = std::atoi(v);
        else if (a == "-hash") o.hash_kbytes = std::atoi(v);
        else if (a == "-match") o.match_pairs = std::atol(v);
        else if (a == "-movetime") o.play.movetime = std::atol(v);
        else if (a == "-evalfile") o.evalfile = v;
        else if (a == "-nnue") o.network = std::string(v) == "on";
        else usage();
    }
    if (o.dir.empty() || o.threads < 1 || o.threads > MAX_WORKERS || o.play.nodes < 1) usage();
    std::filesystem::create_directories(o.dir);
    if (o.match_pairs > 0) {
        std::signal(SIGINT, on_signal);
        std::signal(SIGTERM, on_signal);
        std::fflush(stdout);
        for (int k = 0; k < o.threads; ++k) {
            std::remove(match_file(o, k).c_str());
            const pid_t pid = fork();
            if (pid == 0) {
                worker_count = 0;
                _exit(run_match_worker(o, k));
            }
            workers[k] = pid;
            worker_count = k + 1;
        }
        for (int k = 0; k < o.threads; ++k) {
            int status = 0;
            while (wait(&status) < 0 && errno == EINTR) {}
        }
        print_match(o);
        return 0;
    }
    // The worker count is part of the game numbering: a resumed run must keep it.
    const std::string count_file = o.dir + "/s" + std::to_string(o.seed) + ".workers";
    if (std::FILE* f = std::fopen(count_file.c_str(), "r")) {
        int earlier = 0;
        if (std::fscanf(f, "%d", &earlier) == 1 && earlier != o.threads) {
            std::fprintf(stderr, "%s: seed %llu was played by %d workers; resume with -threads %d\n",
                         o.dir.c_str(), (unsigned long long)o.seed, earlier, earlier);
            return 2;
        }
        std::fclose(f);
    } else if (std::FILE* g = std::fopen(count_file.c_str(), "w")) {
        std::fprintf(g, "%d\n", o.threads);
        std::fclose(g);
    }
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::fflush(stdout);
    for (int k = 0; k < o.threads; ++k) {
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            return 1;
        }
        if (pid == 0) {
            worker_count = 0;
            const int rc = run_worker(o, k);
            std::fflush(stdout);
            _exit(rc);
        }
        workers[k] = pid;
        worker_count = k + 1;
    }
    int failed = 0;
    for (int k = 0; k < o.threads; ++k) {
        int status = 0;
        pid_t done;
        while ((done = wait(&status)) < 0 && errno == EINTR) {}
        if (done > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) failed = 1;
    }
    long long total = 0;
    for (int k = 0; k < o.threads; ++k)
        total += read_progress(o.dir + "/s" + std::to_string(o.seed) + "-w" + std::to_string(k) + ".done").positions;
    std::printf("%lld positions in %s for seed %llu\n", total, o.dir.c_str(), (unsigned long long)o.seed);
    return failed;
}
