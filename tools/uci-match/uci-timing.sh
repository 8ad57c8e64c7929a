#!/usr/bin/env bash
# UCI clocks through the real engine, measured (not a test: the figures
# depend on the machine's load): a fixed move time is really used, and a
# short game clock is answered in time. Exit status 1 when a figure is out
# of bounds.
#
#   tools/uci-match/uci-timing.sh [morvik-binary]
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$ROOT/tests/scenarios/session.bash" "${1:-$ROOT/build/release/morvik}" "$ROOT/../shared"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# timed_go GO MIN MAX: sends GO and checks that bestmove comes after MIN and
# before MAX milliseconds.
timed_go() {
    send "position startpos moves e2e4" isready
    expect $'readyok\n'
    local start elapsed
    start=$(now_ms)
    send "$1"
    expect "bestmove " 10
    elapsed=$(($(now_ms) - start))
    echo "$1: bestmove after $elapsed ms"
    [ "$elapsed" -ge "$2" ] || fail "$1: answered after $elapsed ms, expected at least $2"
    [ "$elapsed" -le "$3" ] || fail "$1: answered after $elapsed ms, expected at most $3"
}

session_start "go movetime 1000 uses at least 80 % of the time and no more"
send uci
expect $'uciok\n'
timed_go "go movetime 1000" 800 1050
timed_go "go movetime 1000" 800 1050
session_end

session_start "go wtime 2000 btime 2000 winc 100 binc 100 answers in time with a share of it"
send uci
expect $'uciok\n'
timed_go "go wtime 2000 btime 2000 winc 100 binc 100" 20 1000
timed_go "go wtime 2000 btime 2000 winc 100 binc 100" 20 1000
session_end

finish
