#!/usr/bin/env bash
# Searches with four threads through the real engine: go infinite and stop,
# a ponder hit, a thread count changed between searches, several lines,
# searchmoves, a Syzygy root, a limited strength, the modern profile with the
# network and an analysis session each end as with one thread (the sanitizer
# builds run these too).
source "$(dirname "$0")/session.bash" "$1" "$2"

session_start "four threads: go infinite, stop; go ponder, ponderhit; then two threads, then one"
send uci "setoption name Threads value 4" "position startpos" "go infinite"
expect "info depth 4"
send isready
expect $'readyok\n' 10
send stop
expect "bestmove "
send "position startpos moves e2e4 e7e5 g1f3" "go ponder wtime 3000 btime 3000"
expect "info depth 3"
send ponderhit
expect "bestmove " 20
send "setoption name Threads value 2" "position startpos moves d2d4" "go depth 5"
expect "info depth 5"
expect "bestmove " 20
send "setoption name Threads value 1" "position startpos" "go depth 4"
expect "info depth 4"
expect "bestmove " 20
n=$(grep -c '^bestmove ' "$OUT_FILE")
[ "$n" = 4 ] || fail "$n bestmove lines, expected 4"
session_end

MIDDLEGAME="r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8"
session_start "four threads: MultiPV 3, searchmoves, a Syzygy root, a limited strength"
send uci "setoption name Threads value 4" "setoption name MultiPV value 3" "position fen $MIDDLEGAME" "go depth 6"
expect "bestmove " 60
for k in 1 2 3; do [[ $BEFORE == *"info multipv $k depth 6 "* ]] || fail "MultiPV 3: no line $k at depth 6"; done
[[ $BEFORE != *"info multipv 4 "* ]] || fail "MultiPV 3: a fourth line"
send "setoption name MultiPV value 1" "position startpos" "go depth 6 searchmoves b1c3 g1f3"
expect "bestmove " 30
others=$(printf '%s\n' "$BEFORE" | grep -o ' pv [a-h1-8]*' | grep -v -E ' pv (b1c3|g1f3)$')
[ -z "$others" ] || fail "lines outside searchmoves:$others"
rest_of_line
[[ $LINE =~ ^(b1c3|g1f3)( |$) ]] || fail "bestmove outside searchmoves: $LINE"
# Only the king's steps beside the pawn keep the table win.
send "setoption name SyzygyPath value $SHARED/syzygy" "position fen 4k3/8/4K3/4P3/8/8/8/8 w - - 0 1" "go depth 8"
expect "bestmove " 30
[[ $BEFORE == *"score cp 289"* ]] || fail "no table win in the thinking lines: $BEFORE"
rest_of_line
[[ $LINE =~ ^(e6d6|e6f6)( |$) ]] || fail "bestmove gives the table win away: $LINE"
send "setoption name SyzygyPath value <empty>" "setoption name UCI_LimitStrength value true" \
    "setoption name UCI_Elo value 1500" "position startpos" "go wtime 20000 btime 20000"
expect "bestmove " 30
n=$(grep -c '^bestmove ' "$OUT_FILE")
[ "$n" = 4 ] || fail "$n bestmove lines, expected 4"
session_end

write_setup "threads 4" "search modern" "nnue on"
session_start "four threads, modern profile with the network: each thread its own accumulators"
send uci "position startpos moves e2e4 c7c5 g1f3" "go depth 8"
expect "option name Search Profile type combo default modern "
expect "info depth 8 " 60
expect "bestmove " 30
send "position fen $MIDDLEGAME" "go infinite"
expect "info depth 6 " 60
send stop
expect "bestmove " 10
session_end

write_setup "threads 4"
session_start "four threads from the setup file: an xboard analysis session, a move, exit"
send xboard "protover 2" new post analyze
expect_log "Responding to command: analyze" 5
sleep 0.5
send e2e4
sleep 0.5
send exit "ping 7"
expect $'pong 7\n' 20
session_end
write_setup
finish
