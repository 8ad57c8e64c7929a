#!/bin/bash
# Runs "bench N" in the engine and quits once the summary is out (a "quit"
# queued behind "bench" would abort the benchmark's searches).
#   tools/bench/run-bench.sh [level] [morvik-binary]
set -u
LEVEL=${1:-3}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ENGINE=$(readlink -f "${2:-$ROOT/build/release/morvik}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp "$ROOT/data/morvik.ini" "$WORK/"
mkfifo "$WORK/in"
exec {in}<>"$WORK/in"
(cd "$WORK" && exec "$ENGINE" morvik <"$WORK/in" >"$WORK/out" 2>&1) &
pid=$!
printf 'bench %s\n' "$LEVEL" >&$in
until grep -q '^ETC cut ratio' "$WORK/out"; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
printf 'quit\n' >&$in
wait "$pid"
sed -n '/^Test summary/,/^ETC cut ratio/p' "$WORK/out"
