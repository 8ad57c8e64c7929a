// A scripted engine for the runner's tests: fake-engine uci|xboard "SCRIPT".
// Each request for a move takes the next word of the script: a move to play,
// or @hang (never answer), @exit (end the process), @claim (claim a draw,
// then answer nothing), @resign, @sleepN (wait N ms, then the next word); a
// move with "!" after it is followed by a claim of a draw.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const bool uci = std::string(argv[1]) == "uci";
    std::vector<std::string> script;
    std::istringstream words(argv[2]);
    for (std::string w; words >> w;) script.push_back(w);
    size_t next = 0;
    std::ios::sync_with_stdio(false);
    auto say = [](const std::string& s) { std::cout << s << std::endl; };
    bool hung = false, forced = false;
    if (!uci) say("fake engine");
    // Answers a request for a move from the script.
    auto play = [&](const char* prefix) {
        while (next < script.size()) {
            const std::string w = script[next++];
            if (w.rfind("@sleep", 0) == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(w.c_str() + 6)));
                continue;
            }
            if (w == "@hang") {
                hung = true;
                return;
            }
            if (w == "@exit") std::exit(0);
            if (w == "@resign") {
                say(uci ? "bestmove 0000" : "resign");
                return;
            }
            if (w == "@claim") {
                say("1/2-1/2 {Draw by repetition}");
                hung = true;
                return;
            }
            const bool claim = w.back() == '!';
            const std::string move = claim ? w.substr(0, w.size() - 1) : w;
            if (uci) say("info depth 1 score cp 0 nodes 1 pv " + move);
            say(prefix + move);
            if (claim) say("1/2-1/2 {Draw by repetition}");
            return;
        }
        hung = true;  // script used up
    };
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (cmd == "quit") return 0;
        if (hung) continue;
        if (uci) {
            if (cmd == "uci") say("id name fake\noption name UCI_Chess960 type check default false\nuciok");
            else if (cmd == "isready") say("readyok");
            else if (cmd == "go") play("bestmove ");
        } else {
            if (cmd == "protover") say("feature ping=1 setboard=1 usermove=1 variants=\"normal,fischerandom\" done=1");
            else if (cmd == "ping") {
                std::string n;
                in >> n;
                say("pong " + n);
            } else if (cmd == "new") {
                forced = false;
            } else if (cmd == "force") {
                forced = true;
            } else if (cmd == "go") {
                forced = false;
                play("move ");
            } else if (cmd == "usermove" && !forced) {
                play("move ");
            }
        }
    }
    return 0;
}
