#!/usr/bin/env bash
# xboard interrupts a pondering engine with SIGINT before it sends the
# opponent's move: the engine must survive the signal and go on.
source "$(dirname "$0")/helpers.bash" "$1" "$2"

CASE="SIGINT while pondering"
CASES=$((CASES + 1))
mkfifo "$WORK/in"
exec {in}<>"$WORK/in"
(cd "$WORK" && exec ./morvik test <"$WORK/in" >"$WORK/out" 2>&1) &
pid=$!
printf 'xboard\nprotover 2\nnew\nhard\nst 30\ngo\n' >&$in
for _ in $(seq 100); do grep -q '^feature done=1' "$WORK/out" && break; sleep 0.1; done
kill -INT "$pid"
printf 'ping 5\n?\nquit\n' >&$in
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid"
status=$?
grep -q '^pong 5' "$WORK/out" || fail "no pong after the signal" "$(cat "$WORK/out")"
grep -q '^move ' "$WORK/out" || fail "no move after the signal" "$(cat "$WORK/out")"
[ "$status" -eq 0 ] || fail "exit status $status"
finish
