#!/usr/bin/env bash
# Searches with four threads through the real engine: go infinite and stop,
# a ponder hit, a thread count changed between searches and an analysis
# session each end as with one thread (the sanitizer build runs these too).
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
