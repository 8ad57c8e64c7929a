#!/bin/bash
# Speed figures in one run on this machine: morvik-perft against Stockfish's
# "go perft" (Kiwipete depth 5, start position depth 6) and "bench 3" of an
# older revision against the current build. Not a test: the figures depend on
# the machine and its load. Runs alternate between the programs and the best
# of ROUNDS is kept; speeds are nodes per CPU second (user + system) of the
# process, less the process's start-up cost, with the wall-clock figure beside.
#   tools/bench/speed-report.sh [old-revision] [build-folder]
#   ROUNDS=3 BENCH_LEVEL=3 STOCKFISH=/usr/games/stockfish SKIP_PERFT=1 (bench only)
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OLD_REV=${1:-HEAD~1}
BUILD=$(cd "${2:-$ROOT/build/release}" && pwd)
ROUNDS=${ROUNDS:-3}
BENCH_LEVEL=${BENCH_LEVEL:-3}
STOCKFISH=${STOCKFISH:-/usr/games/stockfish}
PERFT=$BUILD/tools/perft/morvik-perft
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

KIWIPETE="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"
START="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"

# Runs a command; prints "wall cpu" in seconds.
timed() {
    /usr/bin/time -f "%e %U %S" -o "$WORK/time" "$@" >"$WORK/out" 2>/dev/null
    awk '{ printf "%s %.3f\n", $1, $2 + $3 }' "$WORK/time"
}

# Best (smallest) "wall cpu" pair over the given lines.
best() { sort -k2 -g | head -1; }

stockfish_perft() {
    printf 'position fen %s 0 1\ngo perft %s\nquit\n' "$1" "$2" >"$WORK/sf.in"
    timed sh -c "'$STOCKFISH' <'$WORK/sf.in'"
}
stockfish_start_up() {
    printf 'quit\n' >"$WORK/sf0.in"
    timed sh -c "'$STOCKFISH' <'$WORK/sf0.in'"
}

# nodes, time pair, start-up pair -> "nodes/s(cpu) nodes/s(wall)"
speed() {
    awk -v n="$1" -v w="$2" -v c="$3" -v w0="$4" -v c0="$5" 'BEGIN {
        cw = w - w0; cc = c - c0; if (cw <= 0) cw = 1e-3; if (cc <= 0) cc = 1e-3;
        printf "%.1f %.1f", n / cc / 1e6, n / cw / 1e6 }'
}

echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
if [ -z "${SKIP_PERFT:-}" ]; then
echo "== perft (M nodes/s by CPU time; wall-clock in brackets; best of $ROUNDS)"
[ -x "$PERFT" ] || { echo "missing $PERFT (build first)"; exit 1; }
[ -x "$STOCKFISH" ] || { echo "missing $STOCKFISH (apt-get install stockfish)"; exit 1; }
m0=$(for i in $(seq "$ROUNDS"); do timed "$PERFT" "$START" 0; done | best)
s0=$(for i in $(seq "$ROUNDS"); do stockfish_start_up; done | best)
for row in "kiwipete 5" "start 6"; do
    set -- $row
    fen=$KIWIPETE
    [ "$1" = start ] && fen=$START
    : >"$WORK/m" && : >"$WORK/s"
    for i in $(seq "$ROUNDS"); do
        timed "$PERFT" "$fen" "$2" >>"$WORK/m"
        nodes=$(awk '/^nodes/ { print $2 }' "$WORK/out")
        stockfish_perft "$fen" "$2" >>"$WORK/s"
        sf_nodes=$(awk '/^Nodes searched/ { print $3 }' "$WORK/out")
    done
    read -r mw mc <<<"$(best <"$WORK/m")"
    read -r sw sc <<<"$(best <"$WORK/s")"
    read -r mcpu mwall <<<"$(speed "$nodes" "$mw" "$mc" $m0)"
    read -r scpu swall <<<"$(speed "$sf_nodes" "$sw" "$sc" $s0)"
    ratio=$(awk -v a="$mcpu" -v b="$scpu" 'BEGIN { printf "%.2f", a / b }')
    printf '%-9s d%s  nodes %s%s  morvik %7s (%s)  stockfish %7s (%s)  ratio %s\n' "$1" "$2" "$nodes" \
        "$([ "$nodes" = "$sf_nodes" ] || echo " MISMATCH stockfish $sf_nodes")" "$mcpu" "$mwall" "$scpu" "$swall" "$ratio"
done
fi

echo
echo "== bench $BENCH_LEVEL (k nodes/s by CPU time; the engine's own wall-clock figure in brackets)"
OLD_HASH=$(git -C "$ROOT" rev-parse --short "$OLD_REV")
OLD_BUILD=$ROOT/build/old-$OLD_HASH
if [ ! -x "$OLD_BUILD/morvik" ]; then
    echo "building $OLD_HASH in $OLD_BUILD ..."
    mkdir -p "$OLD_BUILD/src"
    git -C "$ROOT" archive "$OLD_HASH" | tar -x -C "$OLD_BUILD/src"
    cmake -S "$OLD_BUILD/src" -B "$OLD_BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$OLD_BUILD" -j "$(nproc)" --target morvik >/dev/null
fi
# Times the engine process alone (not the polling of run-bench.sh) through a
# wrapper that run-bench.sh starts in the engine's place.
run_bench() {
    local t nodes knps
    printf '#!/bin/sh\nexec /usr/bin/time -f "%%e %%U %%S" -o "%s" "%s" "$@"\n' "$WORK/engine-time" "$1" \
        >"$WORK/engine.sh"
    chmod +x "$WORK/engine.sh"
    "$ROOT/tools/bench/run-bench.sh" "$BENCH_LEVEL" "$WORK/engine.sh" >"$WORK/out" 2>/dev/null
    t=$(awk '{ printf "%s %.3f\n", $1, $2 + $3 }' "$WORK/engine-time")
    nodes=$(awk -F= '/^Total nodes/ { print $2 }' "$WORK/out")
    knps=$(awk -F': ' '/^kNodes per second/ { print $2 }' "$WORK/out")
    echo "$t $nodes $knps"
}
: >"$WORK/old" && : >"$WORK/new"
for i in $(seq "$ROUNDS"); do
    run_bench "$OLD_BUILD/morvik" >>"$WORK/old"
    run_bench "$BUILD/morvik" >>"$WORK/new"
done
read -r ow oc on ok <<<"$(best <"$WORK/old")"
read -r nw nc nn nk <<<"$(best <"$WORK/new")"
okc=$(awk -v n="$on" -v c="$oc" 'BEGIN { printf "%.0f", n / c / 1e3 }')
nkc=$(awk -v n="$nn" -v c="$nc" 'BEGIN { printf "%.0f", n / c / 1e3 }')
printf 'old %s  nodes %s  %s (%s)\n' "$OLD_HASH" "$on" "$okc" "$ok"
printf 'new %-7s nodes %s  %s (%s)%s\n' "$(basename "$BUILD")" "$nn" "$nkc" "$nk" \
    "$([ "$on" = "$nn" ] || echo "  NODE COUNTS DIFFER")"
awk -v a="$nkc" -v b="$okc" 'BEGIN { printf "speed-up %.2f\n", a / b }'
