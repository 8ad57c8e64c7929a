#!/usr/bin/env bash
# Benchmark and test-suite runs through the real engine: the start-up path of
# the binary must give the same bench node total as the unit tests, and the
# test runner prints its per-position lines and summary in its fixed layout.
source "$(dirname "$0")/helpers.bash" "$1" "$2"
source "$(dirname "$0")/wait_helpers.bash"

# Node total of "bench 0" with the scenario setup file (same as the unit test).
BENCH0_NODES=547939

# Node total printed by the last run.
total_nodes() {
    sed -n 's/^Total nodes=\([0-9]*\)$/\1/p' <<<"$OUT"
}

CASE="bench 0 node total through the binary"
CASES=$((CASES + 1))
run_then_quit $'bench 0\n' "ETC cut ratio: "
[ "$STATUS" = 0 ] || fail "exit status $STATUS"
FIRST=$(total_nodes)
[ "$FIRST" = "$BENCH0_NODES" ] || fail "Total nodes=$FIRST, expected $BENCH0_NODES"
N_TIMES=$(grep -c "Time: [0-9]* ms$" <<<"$OUT"); [ "$N_TIMES" = 10 ] || fail "expected ten time lines, got $N_TIMES"
for line in $'\n\nTest summary\n------------\nTime used: ' "kNodes per second: " "Total qnodes=" \
    "Alphascouts = " "Moveordering = "; do
    [[ $OUT == *"$line"* ]] || fail "missing: $line"
done
[[ $OUT != *"Best move: "* ]] || fail "best-move lines without post"

CASE="bench 0 again, with post: same node total"
CASES=$((CASES + 1))
run_then_quit $'post\nbench 0\n' "ETC cut ratio: "
[ "$(total_nodes)" = "$FIRST" ] || fail "Total nodes=$(total_nodes), first run $FIRST"
[[ $OUT == *$'\n\nBest move: f2f3\n'* ]] || fail "missing the first best-move line"
[[ $OUT == *$'\n\nBest move: b1d2\n'* ]] || fail "missing the last best-move line"

# Node totals of "bench 0" with the modern search profile, in a fresh engine:
# with the hand-written evaluation, and with the built-in network (its total
# changes with every new network).
BENCH0_MODERN_NODES=123917
BENCH0_NETWORK_NODES=119436

CASE="bench 0 with the modern profile: its own node total, shown at start-up"
CASES=$((CASES + 1))
write_setup "search modern" "nnue off"
run_then_quit $'bench 0\n' "ETC cut ratio: "
[ "$STATUS" = 0 ] || fail "exit status $STATUS"
[[ $OUT == *$'Search profile: modern\n'* ]] || fail "missing the profile line"
[ "$(total_nodes)" = "$BENCH0_MODERN_NODES" ] || fail "Total nodes=$(total_nodes), expected $BENCH0_MODERN_NODES"
write_setup "search modern"
run_then_quit $'bench 0\n' "ETC cut ratio: "
[ "$(total_nodes)" = "$BENCH0_NETWORK_NODES" ] || fail "network: Total nodes=$(total_nodes), expected $BENCH0_NETWORK_NODES"
write_setup
run_then_quit $'bench 0\n' "ETC cut ratio: "
[[ $OUT == *$'Search profile: classic\n'* ]] || fail "missing the classic profile line"
[ "$(total_nodes)" = "$BENCH0_NODES" ] || fail "classic after modern: Total nodes=$(total_nodes)"

# run_bench_words WORDS...: "morvik WORDS..." in the private directory with
# "quit" waiting on its input, which it must not read; sets OUT and STATUS.
run_bench_words() {
    OUT=$(cd "$WORK" && printf 'quit\n' | timeout 60 ./morvik "$@" 2>&1)
    STATUS=$?
}

CASE="morvik bench on the command line: node total and speed, exit 0, input not read"
CASES=$((CASES + 1))
run_bench_words bench 0 test
[ "$STATUS" = 0 ] || fail "exit status $STATUS"
[[ $OUT == *$'\nNodes searched: '"$BENCH0_NODES"$'\n'* ]] || fail "missing the node total: $OUT"
[[ $OUT =~ Nodes/second:\ [0-9]+$'\n'$BENCH0_NODES\ nodes\ [0-9]+\ nps ]] || fail "missing the speed: $OUT"
[ "$(total_nodes)" = "$BENCH0_NODES" ] || fail "Total nodes=$(total_nodes)"
# Without a setup file the built-in defaults (the classic profile) apply.
mkdir -p "$WORK/bare"
OUT=$(cd "$WORK/bare" && timeout 60 ../morvik bench </dev/null 2>&1)
STATUS=$?
[ "$STATUS" = 0 ] || fail "exit status $STATUS without a setup file"
[[ $OUT == *"No setup file morvik.ini found, using defaults"* ]] || fail "a setup file was read: $OUT"
[[ $OUT == *$'\nNodes searched: '"$BENCH0_NODES"$'\n'* ]] || fail "defaults: $OUT"
write_setup "search modern" "nnue off"
run_bench_words bench 0 test
[[ $OUT == *$'\nNodes searched: '"$BENCH0_MODERN_NODES"$'\n'* ]] || fail "modern setup file: $OUT"
write_setup "search modern"
run_bench_words bench 0 test
[[ $OUT == *$'\nNodes searched: '"$BENCH0_NETWORK_NODES"$'\n'* ]] || fail "modern setup file, network: $OUT"
write_setup
run_bench_words bench deep
[ "$STATUS" = 2 ] || fail "bad level: exit status $STATUS"
[[ $OUT == *"bench: the level is a number from 0 to 58, not deep"* ]] || fail "bad level: $OUT"

# The first six entries of the reference mate suite (mates in one and two,
# one of them castling) and an "end" line before a position never searched.
SUITE="$WORK/mates6.txt"
awk '/^title MT.0007/ { exit } { print }' "$SHARED/suites/mates.txt" >"$SUITE"
printf 'end\nsetboard 8/8/8/8/8/8/8/K6k w - -\nsolution a1a2\n' >>"$SUITE"

CASE="test 5 on six mates: heading, solution, verdict and summary lines"
CASES=$((CASES + 1))
run_then_quit "test 5 $SUITE"$'\n' "time used........................."
[ "$STATUS" = 0 ] || fail "exit status $STATUS"
EQUALS=$(printf '=%.0s' {1..70})
for line in $'MT.0001 mate in 1\n'"$EQUALS"$'\nsolution d5e6 \nMove played: d5e6 ----------------------> solution correct (1/1).\n' \
    $'MT.0002 mate in 1\n' \
    "----------------------> solution correct (6/6)." \
    $'\n\n\ntest results summary:\n\n' \
    "time per position.................           5" \
    "total positions searched..........           6" \
    "number right......................           6" \
    "number wrong......................           0" \
    "percentage right..................         100" \
    "percentage wrong..................           0"; do
    [[ $OUT == *"$line"* ]] || fail "missing: $line"
done
grep -q -E '^total nodes searched\.{14} {0,11}[0-9]+$' <<<"$OUT" || fail "total nodes line"
grep -q -E '^nodes per second\.{18} {0,11}[0-9]+$' <<<"$OUT" || fail "nodes per second line"
[ "$(grep -c '^Move played: ' <<<"$OUT")" = 6 ] || fail "expected six verdicts (the run stops at end)"

CASE="test with a solution that names no legal move"
CASES=$((CASES + 1))
printf 'setboard 8/8/8/8/8/8/8/K6k w - -\nsolution e2e4\n' >"$WORK/bad.txt"
run_then_quit "test 1 $WORK/bad.txt"$'\n' "Legal moves are:"
[[ $OUT == *$'e2e4 - unknown command\nsolution Legal moves are:\n a1a2 a1b2 a1b1 \n'* ]] ||
    fail "missing the console error and the move list"
[[ $OUT != *"test results summary"* ]] || fail "a summary after the error"

check "test with a missing file" "test 1 $WORK/none.txt"$'\nquit\n' status:0 \
    "want:file $WORK/none.txt does not exist."

finish
