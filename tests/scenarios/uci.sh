#!/usr/bin/env bash
# The UCI dialect through the real engine, as a UCI client drives it: the
# handshake, options, positions, every kind of "go", answers during a search,
# exactly one bestmove per go, and bad input that changes nothing.
source "$(dirname "$0")/session.bash" "$1" "$2"

# bestmoves_are N: the whole output so far holds exactly N bestmove lines.
bestmoves_are() {
    local n
    n=$(grep -c '^bestmove ' "$OUT_FILE")
    [ "$n" = "$1" ] || fail "$n bestmove lines, expected $1"
}

# ready: isready is answered, and nothing before the answer says bestmove.
ready_without_bestmove() {
    send isready
    expect $'readyok\n' 10
    before_lacks "bestmove"
}

session_start "handshake: id, options, uciok, readyok; setoption by any case, unknown names reported"
expect $'Size of black learnfile: 0 positions\n'
# The engine now waits for its first line, where no prompt may show.
sleep 0.3
send uci
expect "id name Morvik "
[ -z "$BEFORE" ] || fail "before the answer to uci: $BEFORE"
expect "id author "
expect "option name Hash type spin default "
expect "option name Ponder type check default false"
expect "option name OwnBook type check default true"
expect "option name UCI_Chess960 type check default false"
expect "option name Clear Hash type button"
expect "option name MultiPV type spin default 1 min 1 max 64"
expect "option name UCI_LimitStrength type check default false"
expect "option name UCI_Elo type spin default 1500 min 1200 max 2600"
expect "option name UCI_ShowWDL type check default false"
expect "option name Move Overhead type spin default 30 min 0 max 5000"
expect "option name Search Profile type combo default classic var classic var modern"
expect "option name King Safety type spin default 100 min 0 max 400"
expect "option name Extensions type spin"
expect "option name SyzygyPath type string default <empty>"
expect "option name SyzygyProbeDepth type spin default 1 min 1 max 100"
expect "option name Syzygy50MoveRule type check default true"
expect $'uciok\n'
before_lacks "info string"
send "setoption name hash value 1" "setoption name KING SAFETY value 120" "setoption name clear hash"
ready_without_bestmove
before_lacks "info string"
send "setoption name No Such Option value 3"
expect "info string unknown option or value: name No Such Option value 3"
send "setoption name Extensions value many"
expect "info string unknown option or value: name Extensions value many"
send "setoption name search profile value Modern"
ready_without_bestmove
before_lacks "info string"
send "setoption name Search Profile value fast"
expect "info string unknown option or value: name Search Profile value fast"
session_end

session_start "Syzygy tables by setoption: a bad folder named, the tables counted, a table win shown"
send uci "setoption name SyzygyPath value /nonexistent-morvik:$SHARED/syzygy"
expect "info string Syzygy folder /nonexistent-morvik not found"
expect "info string Syzygy tables: 70 files, up to 4 men"
send "position fen 8/8/8/4k3/8/8/8/KBN5 w - - 0 1" "go depth 4"
expect "score cp 29000 "
expect $'bestmove '
send "setoption name SyzygyPath value <empty>" "position fen 8/8/8/4k3/8/8/8/KBN5 w - - 0 1" "go depth 4"
expect $'bestmove '
before_lacks "score cp 29000 "
session_end

session_start "Syzygy: a file damaged inside is refused by its checksum, the others probed, no crash"
mkdir -p "$WORK/damaged-tables"
cp "$SHARED"/syzygy/KQvKR.rtb? "$SHARED"/syzygy/KQvK.rtb? "$WORK/damaged-tables/"
chmod u+w "$WORK"/damaged-tables/*
# Bytes 16-63 of the distance file zeroed: magic number and size as before.
dd if=/dev/zero of="$WORK/damaged-tables/KQvKR.rtbz" bs=1 seek=16 count=48 conv=notrunc status=none
send uci "setoption name SyzygyPath value $WORK/damaged-tables"
expect "KQvKR.rtbz refused: damaged (checksum mismatch)"
expect "info string Syzygy tables: 3 files, up to 4 men"
send "position fen 8/8/8/8/8/2k5/3r4/KQ6 w - - 0 1" "go depth 8"
expect $'bestmove '
send "position fen 8/8/8/8/3k4/8/3r4/KQ6 b - - 0 1" "go depth 8"
expect $'bestmove '
send isready
expect $'readyok\n'
session_end

session_start "position and go depth: thinking lines, one bestmove with a ponder move, no xboard texts"
send uci ucinewgame "position startpos moves e2e4 e7e5" "go depth 5"
expect "info depth 5 seldepth "
rest_of_line
[[ $LINE =~ score\ cp\ -?[0-9]+.*\ nodes\ [0-9]+\ nps\ [0-9]+\ time\ [0-9]+\ pv\ [a-h][1-8][a-h][1-8] ]] ||
    fail "info line: $LINE"
expect "bestmove "
rest_of_line
[[ $LINE =~ ^[a-h][1-8][a-h][1-8]q?\ ponder\ [a-h][1-8][a-h][1-8]q?$ ]] || fail "bestmove line: $LINE"
# White's move: from the first or second rank, or a knight or bishop.
[[ ${LINE:1:1} =~ [1-2] ]] || fail "not a white move: $LINE"
ready_without_bestmove
bestmoves_are 1
grep -q -E '^(move |Error|Illegal)' "$OUT_FILE" && fail "xboard texts in UCI mode"
session_end

session_start "go infinite: isready answered during the search, bestmove only after stop"
send uci "position startpos" "go infinite"
expect "info depth 3"
ready_without_bestmove
sleep 0.3
ready_without_bestmove
send stop
expect "bestmove "
ready_without_bestmove
bestmoves_are 1
session_end

session_start "go ponder: no bestmove while pondering, one after ponderhit"
send uci "position startpos moves e2e4 e7e5 g1f3" "go ponder wtime 3000 btime 3000"
expect "info depth 3"
ready_without_bestmove
send ponderhit
expect "bestmove " 10
rest_of_line
# Black answers after g1f3.
[[ ${LINE:1:1} =~ [78] ]] || fail "not a black move: $LINE"
ready_without_bestmove
bestmoves_are 1
session_end

session_start "go ponder, then stop: one bestmove; then a new go on another position"
send uci "position startpos moves d2d4 d7d5" "go ponder wtime 60000 btime 60000"
expect "info depth 3"
send stop
expect "bestmove "
ready_without_bestmove
send "position startpos moves d2d4" "go movetime 300"
expect "bestmove "
rest_of_line
[[ ${LINE:1:1} =~ [78] ]] || fail "not a black move: $LINE"
ready_without_bestmove
bestmoves_are 2
session_end

session_start "clock, movestogo, nodes and mate limits each end with one bestmove"
send uci "position startpos" "go wtime 2000 btime 2000 winc 100 binc 100"
expect "bestmove " 10
send "position startpos moves e2e4" "go wtime 10000 btime 10000 movestogo 5"
expect "bestmove " 15
send "position startpos" "go nodes 30000"
expect "bestmove " 20
send "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1" "go mate 1"
expect "score mate 1 "
expect "bestmove a1a8"
ready_without_bestmove
bestmoves_are 4
session_end

session_start "no legal move: bestmove 0000 after mate and stalemate, also after go infinite"
send uci "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1" "go depth 4"
expect $'bestmove 0000\n'
send "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1" "go movetime 200"
expect $'bestmove 0000\n'
send "go infinite"
ready_without_bestmove
send stop
expect $'bestmove 0000\n'
bestmoves_are 3
session_end

session_start "bad input: an illegal move ends the list, bad FEN, unknown lines; the engine still answers"
send uci "position startpos moves e2e4 e2e4 d2d4"
expect "info string illegal move e2e4, the moves after it are not played"
send "go depth 3"
expect "bestmove "
rest_of_line
[[ ${LINE:1:1} =~ [78] ]] || fail "the moves before the illegal one were not kept: $LINE"
send "position fen this is no fen" "hello there" "go depth 2" "position" "ponderhit" "stop"
expect "info string bad position, start position set instead"
expect "bestmove "
rest_of_line
[[ ${LINE:1:1} =~ [12] ]] || fail "not the start position: $LINE"
ready_without_bestmove
bestmoves_are 2
session_end

session_start "castling: e1g1 without UCI_Chess960, the king takes its rook with it"
send uci "position fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1 moves e1g1 e8c8 g1h1 c8b8" isready
expect $'readyok\n'
before_lacks "info string"
send "setoption name UCI_Chess960 value true"
send "position fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1 moves e1h1 e8a8 g1h1 c8b8" isready
expect $'readyok\n'
before_lacks "info string"
# Fischer Random start (Shredder castling field): the king on b1 castles
# queen-side by taking the rook on a1, landing on c1 (so c1d1 follows).
send "position fen rk4rn/pppppppp/8/8/8/8/PPPPPPPP/RK4RN w GAga - 0 1 moves b1a1 b8a8 c1b1" isready
expect $'readyok\n'
before_lacks "info string"
# The engine writes its own castling the same way.
send "position fen 1k6/pp6/8/8/8/8/8/R3K2R w KQ - 0 1" "go depth 1"
expect "bestmove "
session_end

# searched_nodes: waits for the bestmove of the running search and sets NODES
# to the node count of its last thinking line.
searched_nodes() {
    expect "bestmove " 30
    NODES=$(printf '%s\n' "$BEFORE" | grep '^info depth ' | tail -n 1 | grep -o ' nodes [0-9]*')
    NODES=${NODES# nodes }
}

session_start "position before every move keeps the tables; ucinewgame empties them"
send uci "setoption name OwnBook value false"
send "position startpos moves e2e4 e7e5" "go depth 7"
searched_nodes
first=$NODES
send "position startpos moves e2e4 e7e5" "go depth 7"
searched_nodes
again=$NODES
send ucinewgame "position startpos moves e2e4 e7e5" "go depth 7"
searched_nodes
renewed=$NODES
[ -n "$first" ] && [ -n "$again" ] && [ -n "$renewed" ] || fail "no node counts: $first $again $renewed"
[ "$again" -lt "$first" ] || fail "the repeated search did not use the table: $again nodes after $first"
[ "$renewed" = "$first" ] || fail "after ucinewgame $renewed nodes instead of $first"
session_end

# lines_problems N TEXT: every "info" line of TEXT names its line; per depth
# exactly lines 1 to N in this order, each with its own first move and a
# score not above the line before it. Prints what is wrong (nothing if all
# is well) and last the best line's first move at the last depth.
lines_problems() {
    printf '%s\n' "$2" | awk -v n="$1" '
        function close_depth() { if (depth != "" && count != n) print "depth " depth ": " count " lines" }
        /^info depth / { print "a line without its number: " $0 }
        /^info multipv / {
            k = $3; d = $5; first = ""; value = ""
            for (i = 1; i < NF; i++) {
                if ($i == "score") value = ($(i + 1) == "mate") ? ($(i + 2) > 0 ? 100000 - $(i + 2) : -100000 - $(i + 2)) : $(i + 2)
                if ($i == "pv") { first = $(i + 1); break }
            }
            if (d != depth) { close_depth(); depth = d; count = 0; split("", seen) }
            count++
            if (k != count) print "depth " d ": line " k " where " count " was due"
            if (first == "" || first in seen) print "depth " d ": first move \"" first "\" again or missing"
            seen[first] = 1
            if (count > 1 && value + 0 > previous + 0) print "depth " d ": line " k " scores " value " above " previous
            previous = value
            if (k == 1) best = first
        }
        END { close_depth(); if (depth == "") print "no numbered lines"; print "best " best }'
}

# multipv_lines_are N: checks the lines before the last expect with lines_problems.
multipv_lines_are() {
    local report
    report=$(lines_problems "$1" "$BEFORE")
    BEST_LINE=$(printf '%s\n' "$report" | sed -n 's/^best //p')
    report=$(printf '%s\n' "$report" | grep -v '^best ')
    [ -z "$report" ] || fail "MultiPV $1: $report"
}

MIDDLEGAME="r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8"

session_start "MultiPV 3 in a middlegame: three lines per depth, distinct first moves, scores in order"
send uci "setoption name MultiPV value 3" "position fen $MIDDLEGAME" "go depth 6"
expect "bestmove " 60
multipv_lines_are 3
rest_of_line
[ "${LINE%% *}" = "$BEST_LINE" ] || fail "bestmove $LINE, best line starts with $BEST_LINE"
# Analysis too; a stop in the middle of a depth still answers once.
send "go infinite"
expect "info multipv 3 depth 4 " 30
sleep 0.2
send stop
expect "bestmove "
ready_without_bestmove
bestmoves_are 2
# Back to one line: the thinking lines name no line number.
send "setoption name MultiPV value 1" "go depth 4"
expect "bestmove " 30
[[ $BEFORE == *"info depth 4 "* && $BEFORE != *"multipv"* ]] || fail "single-line output changed: $BEFORE"
session_end

session_start "searchmoves: only the named moves, alone and with several lines"
send uci "position startpos" "go searchmoves e2e4 d2d4"
expect "info depth 4 " 30
send stop
expect "bestmove "
rest_of_line
[[ $LINE =~ ^(e2e4|d2d4)\  ]] || fail "bestmove outside searchmoves: $LINE"
others=$(printf '%s\n' "$BEFORE" | grep -o ' pv [a-h1-8]*' | grep -v -E ' pv (e2e4|d2d4)$')
[ -z "$others" ] || fail "lines outside searchmoves:$others"
send "setoption name MultiPV value 3" "go depth 5 searchmoves e2e4 d2d4 g1f3 e7e5"
expect "info string searchmoves: e7e5 is no legal move here"
expect "bestmove " 30
multipv_lines_are 3
others=$(printf '%s\n' "$BEFORE" | grep -o ' pv [a-h1-8]*' | grep -v -E ' pv (e2e4|d2d4|g1f3)$')
[ -z "$others" ] || fail "lines outside searchmoves:$others"
send "go depth 4 searchmoves b1c3 g1f3"
expect "bestmove " 30
multipv_lines_are 2
send "go depth 3 searchmoves a1a1"
expect "info string searchmoves names no legal move: every move is searched"
expect "bestmove " 30
session_end

session_start "UCI_ShowWDL: win, draw and loss per mille after the score; Move Overhead accepted"
send uci "setoption name UCI_ShowWDL value true" "setoption name Move Overhead value 200" \
    "position fen $MIDDLEGAME" "go depth 5"
expect "bestmove " 30
before_lacks "info string"
wdl_lines=$(printf '%s\n' "$BEFORE" | grep -c '^info depth .* score cp -\?[0-9]* \(lowerbound \|upperbound \)\?wdl [0-9]* [0-9]* [0-9]* nodes ')
all_lines=$(printf '%s\n' "$BEFORE" | grep -c '^info depth ')
[ "$wdl_lines" -gt 0 ] && [ "$wdl_lines" = "$all_lines" ] || fail "$wdl_lines of $all_lines lines with wdl"
bad_sum=$(printf '%s\n' "$BEFORE" | grep -o ' wdl [0-9]* [0-9]* [0-9]*' | awk '$2 + $3 + $4 != 1000')
[ -z "$bad_sum" ] || fail "wdl not summing to 1000: $bad_sum"
send "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1" "go mate 1"
expect "score mate 1 wdl 1000 0 0 "
expect "bestmove a1a8"
# The clock less the overhead still answers in time.
send "position startpos" "go wtime 1500 btime 1500"
expect "bestmove " 10
ready_without_bestmove
bestmoves_are 3
session_end

session_start "go perft: a line per move, then the total; no bestmove"
send uci "position startpos" "go perft 1"
expect $'\nNodes searched: 20\n'
[ "$(printf '%s\n' "$BEFORE" | grep -c -E '^[a-h][1-8][a-h][1-8]: 1$')" = 20 ] || fail "divide lines: $BEFORE"
send "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1" "go perft 3"
expect $'\nNodes searched: 97862\n' 60
[ "$(printf '%s\n' "$BEFORE" | grep -c -E '^[a-h][1-8][a-h][1-8]: [0-9]+$')" = 48 ] || fail "divide lines: $BEFORE"
[[ $BEFORE == *$'e1g1: 2059\n'* && $BEFORE == *$'e2a6: 1907\n'* ]] || fail "castling or capture count: $BEFORE"
# About 194 million leaves, a few seconds even under the sanitizers (the
# last ply is counted, not played).
send "go perft 5"
expect $'\nNodes searched: 193690690\n' 120
[ "$(printf '%s\n' "$BEFORE" | grep -c -E '^[a-h][1-8][a-h][1-8]: [0-9]+$')" = 48 ] || fail "divide lines: $BEFORE"
[[ $BEFORE == *$'e1g1: 4119629\n'* ]] || fail "castling count: $BEFORE"
send "go perft 0"
expect "info string perft needs a depth from 1 to 30: 0"
ready_without_bestmove
bestmoves_are 0
session_end

session_start "a clock run out or a movetime of 0 moves at once, searched; go depth 1 searches one iteration"
send uci "position fen 4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1" "go wtime -5 btime -5"
expect "bestmove d2d5" 20
send "go movetime 0"
expect "bestmove d2d5" 20
send "go wtime 0 btime 0 winc 0 binc 0"
expect "bestmove d2d5" 20
send "go depth 1"
expect "info depth 2 "
expect "bestmove d2d5" 20
ready_without_bestmove
bestmoves_are 4
session_end

session_start "UCI_LimitStrength: a limited engine answers at once on a short clock and still takes a queen"
send uci "setoption name UCI_LimitStrength value true" "setoption name UCI_Elo value 1200" \
    "position fen 4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1" "go wtime 50 btime 50"
expect "bestmove d2d5" 20
send "setoption name UCI_Elo value 9999" "position startpos moves e2e4" "go wtime 300 btime 300 winc 10 binc 10"
expect "bestmove " 20
send "go depth 3"
expect "bestmove " 20
ready_without_bestmove
before_lacks "info string"
# An analysis is never limited: it goes beyond the lowest level's depth cap.
send "setoption name UCI_Elo value 1200" "go infinite"
expect "info depth 6 " 30
send stop
expect "bestmove " 20
send "setoption name UCI_LimitStrength value false" "go depth 3"
expect "info depth 3 "
expect "bestmove " 20
bestmoves_are 5
session_end

session_start "huge clocks and limits are cut, never wrapped: long real searches"
send uci "position startpos" "go wtime 2200000000 btime 2200000000"
expect "info depth 5 " 20
ready_without_bestmove
send stop
expect "bestmove "
send "go movetime 99999999999999999999"
expect "info depth 5 " 20
ready_without_bestmove
send stop
expect "bestmove "
send "go wtime 99999999999999999999 btime -99999999999999999999 winc 99999999999999999999 movestogo 99999999999"
expect "info depth 5 " 20
ready_without_bestmove
send stop
expect "bestmove "
send "go nodes 99999999999999999999 mate 99999999999999999999 depth 99999999999999999999"
expect "info depth 5 " 20
ready_without_bestmove
send stop
expect "bestmove "
ready_without_bestmove
bestmoves_are 4
session_end

session_start "isready, stop and quit are heard inside a quiescence search that runs away"
send uci "position fen rrrrrrrk/rrr5/8/8/8/8/RRR5/RRRRRRRK w - - 0 1" "go infinite"
# Time for the search to sink into the quiescence search of its first moves.
sleep 0.5
ready_without_bestmove
send stop
expect "bestmove "
send "go infinite"
sleep 0.5
ready_without_bestmove
bestmoves_are 1
session_end

# A game of 902 plies: 896 of knight moves, then a scholar's mate to play.
long_game=
for ((i = 0; i < 224; i++)); do long_game+=" g1f3 g8f6 f3g1 f6g8"; done
long_game+=" e2e4 e7e5 d1h5 b8c6 f1c4 g8f6"

session_start "a game longer than the history: said so, and the best move is for the position reached"
send uci "position startpos moves$long_game" "go depth 3"
expect "info string 902 plies overflow the game history: the first 607 are forgotten"
before_lacks "illegal move"
expect "bestmove h5f7"
# The next move of the game, sent again as a whole.
send "position startpos moves$long_game h5f7" isready
expect $'readyok\n'
before_lacks "illegal move"
bestmoves_are 1
session_end

session_start "quit during a search ends the engine"
send uci "position startpos" "go infinite"
expect "info depth 3"
session_end

session_start "console: uci after another command is refused as before"
send new uci
expect "Command not accepted"
session_end

finish
