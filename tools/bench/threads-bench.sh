#!/bin/bash
# The benchmark at several thread counts: "bench N" searches every position
# to a fixed depth, so its time is the time to that depth and its node total
# over the time the speed of all threads together.
#   tools/bench/threads-bench.sh [level] [morvik-binary] [thread counts...]
# SETUP names another setup file than the shipped one.
set -u
LEVEL=${1:-3}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ENGINE=$(readlink -f "${2:-$ROOT/build/release/morvik}")
SETUP=${SETUP:-$ROOT/data/morvik.ini}
shift $(( $# < 2 ? $# : 2 ))
COUNTS=${*:-1 2 4 8}
echo "bench $LEVEL, $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%8s %10s %14s %10s\n' threads seconds nodes knps
for t in $COUNTS; do
    WORK=$(mktemp -d)
    # The setup with the thread count and no learning (before an "end" line).
    { sed -e '/^threads /d' -e '/^learning /d' -e '/^end/,$d' "$SETUP"; printf 'threads %s\nlearning 0\n' "$t"; } >"$WORK/morvik.ini"
    mkfifo "$WORK/in"
    exec {in}<>"$WORK/in"
    (cd "$WORK" && exec "$ENGINE" morvik <"$WORK/in" >"$WORK/out" 2>&1) &
    pid=$!
    printf 'bench %s\n' "$LEVEL" >&$in
    until grep -q '^ETC cut ratio' "$WORK/out" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    printf 'quit\n' >&$in
    wait "$pid"
    exec {in}>&-
    secs=$(sed -n 's/^Time used: \([0-9.]*\) s$/\1/p' "$WORK/out")
    nodes=$(sed -n 's/^Total nodes=\([0-9]*\)$/\1/p' "$WORK/out")
    knps=$(sed -n 's/^kNodes per second: \([0-9]*\)$/\1/p' "$WORK/out")
    printf '%8s %10s %14s %10s\n' "$t" "$secs" "$nodes" "$knps"
    rm -rf "$WORK"
done
