// One refereed game (see game.h).
#include "game.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

const char* colour_name(int side) { return side > 0 ? "White" : "Black"; }

std::string win_for(int side) { return side > 0 ? "1-0" : "0-1"; }

struct Outcome {
    std::string result, termination, reason;
    Fault fault = Fault::None;
    int fault_side = 0;
};

// The side given is the one that loses, so the result goes to the opposite colour. A resignation
// comes in with Fault::None and then keeps fault_side at 0, so it is never counted against the
// engine as a fault.
Outcome loss(int side, Fault fault, const std::string& termination, const std::string& reason) {
    return {win_for(-side), termination, reason, fault, fault == Fault::None ? 0 : side};
}

Outcome from_rules(const Verdict& v) {
    Outcome o;
    o.termination = "normal";
    switch (v.ending) {
        case Ending::Checkmate: o.reason = std::string(colour_name(v.winner)) + " mates"; break;
        case Ending::ThreeChecks: o.reason = std::string(colour_name(v.winner)) + " gives the third check"; break;
        // Reaching the ply limit changes only the termination; the fall-through then builds the
        // same "Draw by ..." reason as the other draws.
        case Ending::MaxPlies: o.termination = "adjudication"; [[fallthrough]];
        default: o.reason = std::string("Draw by ") + ending_text(v.ending); break;
    }
    // The winner's sign alone decides the result, and 0 means a draw whatever the ending was.
    o.result = v.winner > 0 ? "1-0" : v.winner < 0 ? "0-1" : "1/2-1/2";
    return o;
}

// White-side scores of the game moves (has_score false: none reported).
struct PlyScore {
    bool has = false;
    int white = 0;
};

// Adjudication by the engines' own scores over the last plies.
bool adjudicate(const std::vector<PlyScore>& scores, int full_move, const Adjudication& a, Outcome& out) {
    const size_t n = scores.size();
    // Plies alternate between the sides, so the last 2 * resign_moves entries hold resign_moves
    // moves of each. With 4 the window is 8 plies, and a shorter game cannot be resigned this way.
    if (a.resign_moves > 0 && n >= size_t(2 * a.resign_moves)) {
        int sign = 0;
        bool agreed = true;
        for (size_t i = n - size_t(2 * a.resign_moves); i < n && agreed; i++) {
            const PlyScore& s = scores[i];
            // Scores are already seen from White, so both engines must land on the same sign. With
            // a limit of 600, White reporting +650 and Black reporting -700 are stored as 650 and
            // 700, and both give 1. A ply without a score gives 0 and breaks the agreement.
            int here = !s.has ? 0 : s.white >= a.resign_score ? 1 : s.white <= -a.resign_score ? -1 : 0;
            if (here == 0 || (sign != 0 && here != sign)) agreed = false;
            sign = here;
        }
        if (agreed) {
            out = {win_for(sign), "adjudication", std::string(colour_name(-sign)) + " lost by the engines' scores"};
            return true;
        }
    }
    // This is tried only when the resign rule did not decide. A single ply in the window without a
    // score, or with one beyond draw_score either way, keeps the game going.
    if (a.draw_moves > 0 && full_move >= a.draw_from_move && n >= size_t(2 * a.draw_moves)) {
        bool level = true;
        for (size_t i = n - size_t(2 * a.draw_moves); i < n && level; i++)
            level = scores[i].has && std::abs(scores[i].white) <= a.draw_score;
        if (level) {
            out = {"1/2-1/2", "adjudication", "Draw by the engines' scores"};
            return true;
        }
    }
    return false;
}

std::string move_comment(const MoveReply& r) {
    char text[64];
    // The score stays from the mover's own view here, unlike the one stored for adjudication. A
    // score of 35 at depth 12 after 512 ms gives "+0.35/12 0.512s"; without a score only the time
    // is written.
    if (r.has_score)
        std::snprintf(text, sizeof text, "%+.2f/%d %.3fs", r.score / 100.0, r.depth, r.elapsed_ms / 1000.0);
    else
        std::snprintf(text, sizeof text, "%.3fs", r.elapsed_ms / 1000.0);
    return text;
}

}  // namespace

const char* fault_text(Fault f) {
    switch (f) {
        case Fault::TimeForfeit: return "time forfeit";
        case Fault::IllegalMove: return "illegal move";
        case Fault::FalseClaim: return "false claim";
        case Fault::Crash: return "crash";
        case Fault::Rejected: return "rejected move";
        default: return "none";
    }
}

GameResult play_game(const RefGame& opening, Player& white, Player& black, const GameSettings& st) {
    GameResult g;
    g.game = opening;
    g.opening_plies = opening.moves.size();
    g.white = white.name();
    g.black = black.name();
    Outcome out;
    bool over = false;
    // Start both; an engine that does not start loses as crashed.
    for (int side : {1, -1}) {
        Player& p = side > 0 ? white : black;
        std::string error;
        // Once White has failed to start, Black is not started at all. Setting over skips the
        // whole game loop, but the result is still filled in and both players are still told at
        // the end.
        if (!over && !p.new_game(opening, st.tc, error)) {
            out = loss(side, Fault::Crash, "abandoned", p.name() + " did not start: " + error);
            over = true;
        }
    }
    SideClock clock[2];  // [0] White, [1] Black
    clock[0].left_ms = clock[1].left_ms = st.tc.base_ms;
    std::vector<PlyScore> scores;
    const int first_move_number = fen_move_number(opening.fen);
    const int first_side = referee_side_to_move(opening);
    while (!over) {
        // The verdict after each move already ends the loop, so this one matters for an opening
        // that is itself a finished game: nobody is asked to move in it.
        Verdict v = referee_verdict(g.game);
        if (v.ending != Ending::None) {
            out = from_rules(v);
            break;
        }
        const int plies = int(g.game.moves.size());
        const int side = (plies % 2 == 0) ? first_side : -first_side;
        const int us = side > 0 ? 0 : 1;
        Player& p = side > 0 ? white : black;
        MoveRequest q;
        q.game = &g.game;
        q.tc = &st.tc;
        q.own = clock[us];
        q.other = clock[1 - us];
        q.side = side;
        q.margin_ms = st.margin_ms;
        q.stall_ms = st.stall_ms;
        MoveReply r = p.think(q);
        // Time is added before the reply is judged, so a move that loses the game by a forfeit
        // still counts as thinking time.
        g.think_ms[us] += r.elapsed_ms;
        const std::string who = p.name();
        // The order of these checks decides the reason given. A crash comes before the clock, and
        // the clock before a resignation or claim, so a resignation sent after the time ran out is
        // recorded as a time forfeit.
        if (r.kind == MoveReply::Kind::Crash) {
            out = loss(side, Fault::Crash, "abandoned", who + " stopped answering (" + r.note + ")");
            p.restart_later();
            break;
        }
        // The margin only puts off the forfeit; the overrun is still charged below. With 80 ms
        // left and a margin of 100, a reply after 170 ms stands and leaves -90 ms before the
        // increment, so the same grace is not granted afresh on the next move.
        if (r.kind == MoveReply::Kind::Timeout || (st.tc.timed() && r.elapsed_ms > clock[us].left_ms + st.margin_ms)) {
            out = loss(side, Fault::TimeForfeit, "time forfeit",
                       st.tc.timed() ? std::string(colour_name(side)) + " forfeits on time"
                                     : who + " gave no move in time");
            break;
        }
        if (r.kind == MoveReply::Kind::Resign) {
            out = loss(side, Fault::None, "normal", std::string(colour_name(side)) + " resigns");
            break;
        }
        if (r.kind == MoveReply::Kind::Rejected) {
            out = loss(side, Fault::Rejected, "rules infraction", who + " rejected a legal move: " + r.note);
            break;
        }
        const bool claimed = r.kind == MoveReply::Kind::Claim;
        // A claim of one's own loss is a resignation.
        if (claimed && r.claim == win_for(-side) && r.move.empty()) {
            out = loss(side, Fault::None, "normal", std::string(colour_name(side)) + " resigns");
            break;
        }
        // On success the move becomes part of g.game, which the side to move, the move number and
        // the next verdict are worked out from. A claim without a playable move that is not a
        // resignation ends here as false.
        if (r.move.empty() || !referee_play(g.game, r.move)) {
            if (claimed) {
                out = loss(side, Fault::FalseClaim, "rules infraction",
                           who + " claimed " + r.claim + r.note + " falsely");
                break;
            }
            out = loss(side, Fault::IllegalMove, "rules infraction", who + " played an illegal move: " + r.move);
            break;
        }
        // The clock: time used, increment, a new period.
        if (st.tc.timed()) {
            clock[us].left_ms -= r.elapsed_ms;
            clock[us].left_ms += st.tc.inc_ms;
            clock[us].moves++;
            // The count runs over the whole game, so with 40 moves to a period the base time is
            // added after moves 40, 80 and so on, on top of what is left.
            if (st.tc.moves && clock[us].moves % st.tc.moves == 0) clock[us].left_ms += st.tc.base_ms;
        } else {
            clock[us].moves++;
        }
        g.comments.push_back(move_comment(r));
        if (r.depth > 0) {
            g.depth_sum[us] += r.depth;
            g.depth_moves[us]++;
        }
        // An entry is added for every game move, even one without a score, so that the
        // adjudication windows stay unbroken runs of plies. Multiplying by side turns the mover's
        // score into White's.
        scores.push_back({r.has_score, side * r.score});
        Verdict after = referee_verdict(g.game);
        // A claim sent with a move is judged on the position after that move. A win or draw claim
        // must equal the result the rules give; with the game still running the truth is empty and
        // such a claim loses. Claiming one's own loss is exempt and becomes a resignation if the
        // game has not ended.
        if (claimed) {
            const std::string truth = after.ending == Ending::None ? "" : from_rules(after).result;
            if (truth != r.claim && r.claim != win_for(-side)) {
                out = loss(side, Fault::FalseClaim, "rules infraction",
                           who + " claimed " + r.claim + r.note + " falsely");
                break;
            }
            if (after.ending == Ending::None) {
                out = loss(side, Fault::None, "normal", std::string(colour_name(side)) + " resigns");
                break;
            }
        }
        if (after.ending != Ending::None) {
            out = from_rules(after);
            break;
        }
        // The opening moves are counted too. From White's move 1, one ply gives 1 + 1/2 = 1 and
        // two plies give 2; when Black moves first, the added 1 makes the number go up after the
        // first ply.
        const int full_move = first_move_number + (int(g.game.moves.size()) + (first_side < 0 ? 1 : 0)) / 2;
        if (adjudicate(scores, full_move, st.adjudication, out)) break;
        // The request is copied, but its clocks date from before this move was charged, so both
        // are set again. Pondering starts only once the game is known to go on.
        if (!r.ponder.empty()) {
            MoveRequest later = q;
            later.own = clock[us];
            later.other = clock[1 - us];
            later.side = side;
            p.start_ponder(g.game, r.ponder, later);
        }
    }
    g.result = out.result;
    g.termination = out.termination;
    g.reason = out.reason;
    g.fault = out.fault;
    g.fault_side = out.fault_side;
    white.game_over(g.result, g.reason);
    black.game_over(g.result, g.reason);
    return g;
}

std::string game_pgn(const GameResult& g, const PgnTags& t) {
    std::ostringstream o;
    auto tag = [&](const char* name, const std::string& value) {
        // Quotes and backslashes would end or garble a quoted PGN value, so each gets a backslash
        // in front: a"b is written as a\"b.
        std::string v;
        for (char c : value) {
            if (c == '"' || c == '\\') v += '\\';
            v += c;
        }
        o << "[" << name << " \"" << v << "\"]\n";
    };
    tag("Event", t.event);
    tag("Site", t.site);
    tag("Date", t.date);
    tag("Round", t.round);
    tag("White", g.white);
    tag("Black", g.black);
    tag("Result", g.result);
    // This is a prefix test that stops before the two move counters, so they do not affect whether
    // the position counts as the normal start.
    const bool start = g.game.fen.rfind("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0) == 0;
    if (g.game.variant == Variant::Fischer) tag("Variant", "chess 960");
    if (g.game.variant == Variant::ThreeCheck) tag("Variant", "three-check");
    // Chess 960 games carry their FEN even when the pieces stand as in normal chess.
    if (!start || g.game.variant == Variant::Fischer) {
        tag("SetUp", "1");
        tag("FEN", g.game.fen);
    }
    tag("TimeControl", t.time_control);
    tag("PlyCount", std::to_string(g.game.moves.size()));
    tag("Termination", g.termination);
    o << "\n";
    std::string line;
    auto put = [&](const std::string& token) {
        // The 1 is the joining space, so lines stay within 79 characters. Tokens are never split,
        // and a comment with spaces inside its braces moves to the next line whole.
        if (line.size() + token.size() + 1 > 79) {
            o << line << "\n";
            line.clear();
        }
        line += line.empty() ? token : " " + token;
    };
    int number = fen_move_number(g.game.fen);
    // The moves are left out so that the answer is the side to move in the FEN itself, where the
    // move list begins.
    int side = referee_side_to_move(RefGame{g.game.fen, g.game.variant, {}});
    for (size_t i = 0; i < g.game.moves.size(); i++) {
        // Black's number is written only when Black has the first move of the list, as in "12...
        // e5 13. Nf3"; elsewhere White's number covers both moves.
        if (side > 0) put(std::to_string(number) + ".");
        else if (i == 0) put(std::to_string(number) + "...");
        put(g.game.moves[i].san);
        if (i < g.opening_plies) {
            // The mark follows the last opening move only. Later moves take their comments from
            // index 0, hence the subtraction of opening_plies.
            if (i + 1 == g.opening_plies) put("{book}");
        } else if (i - g.opening_plies < g.comments.size()) {
            put("{" + g.comments[i - g.opening_plies] + "}");
        }
        if (side < 0) number++;
        side = -side;
    }
    put("{" + g.reason + "}");
    put(g.result);
    o << line << "\n\n";
    return o.str();
}
