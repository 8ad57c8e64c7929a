#!/usr/bin/env bash
# "go perft 5" on the Kiwipete position through the real engine: about 194
# million leaves, counted fast enough only in an optimised build.
source "$(dirname "$0")/session.bash" "$1" "$2"

session_start "go perft 5 on Kiwipete"
send uci "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1" "go perft 5"
expect $'\nNodes searched: 193690690\n' 120
[ "$(printf '%s\n' "$BEFORE" | grep -c -E '^[a-h][1-8][a-h][1-8]: [0-9]+$')" = 48 ] || fail "divide lines: $BEFORE"
[[ $BEFORE == *$'e1g1: 4119629\n'* ]] || fail "castling count: $BEFORE"
session_end

finish
