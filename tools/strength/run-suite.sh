#!/bin/bash
# A test suite at a fixed time per position (the engine's "test" command) for
# one or more search profiles, the engines running side by side: prints per
# profile the positions solved, the ones missed and the nodes per second. Not
# part of CI: Win-at-Chess at 1 s takes about five minutes.
#
#   tools/strength/run-suite.sh [-t seconds] [-b binary] [-o out-dir]
#                               [suite] [profile ...]
#
# The suite defaults to Win-at-Chess in ../shared/suites beside the checkout,
# the profiles to "modern classic". Every engine gets the shipped setup with
# its profile, without learning, log or tablebases ("test" never uses the
# book). With more profiles than cores the engines share the cores, and each
# one searches fewer nodes in its seconds.
set -u
usage() { sed -n '2,/^set -u/{/^set -u/!p}' "$0"; exit 2; }
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SECONDS_PER=1
BIN=$ROOT/build/release/morvik
OUT=$ROOT/build/suite
while getopts "t:b:o:" opt; do
    case $opt in
        t) SECONDS_PER=$OPTARG ;;
        b) BIN=$OPTARG ;;
        o) OUT=$OPTARG ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
case $SECONDS_PER in ''|*[!0-9]*|0) usage ;; esac
SUITE=$ROOT/../shared/suites/wac.txt
if [ $# -gt 0 ] && [ -f "$1" ]; then
    SUITE=$1
    shift
fi
PROFILES=${*:-modern classic}
[ -x "$BIN" ] || { echo "missing $BIN (make build)"; exit 2; }
[ -f "$SUITE" ] || { echo "missing suite $SUITE"; exit 2; }
BIN=$(readlink -f "$BIN")
SUITE=$(readlink -f "$SUITE")

# Runs the suite with one profile in its own folder; the engine quits once it
# has printed the summary.
run_profile() {  # $1 = profile
    local dir=$OUT/$1
    rm -rf "$dir" && mkdir -p "$dir"
    grep -v '^search \|^learning \|^log \|^tbpath \|^end' "$ROOT/data/morvik.ini" > "$dir/morvik.ini"
    printf 'search %s\nlearning 0\nlog off\nend\n' "$1" >> "$dir/morvik.ini"
    (
        cd "$dir" || exit 1
        {
            echo "test $SECONDS_PER $SUITE"
            until grep -q '^time used' out.txt 2>/dev/null; do sleep 1; done
            echo quit
        } | "$BIN" morvik > out.txt 2>&1
    )
}

for p in $PROFILES; do
    case $p in modern|classic) ;; *) echo "unknown profile $p"; exit 2 ;; esac
done
echo "$(basename "$SUITE") at $SECONDS_PER s per position, $(nproc) cores, $BIN"
for p in $PROFILES; do run_profile "$p" & done
wait
for p in $PROFILES; do
    out=$OUT/$p/out.txt
    right=$(awk '/^number right/ { print $NF }' "$out")
    total=$(awk '/^total positions searched/ { print $NF }' "$out")
    nps=$(awk '/^nodes per second/ { print $NF }' "$out")
    # The title line of every position stands four lines above its verdict.
    missed=$(grep -B4 'solution incorrect' "$out" | grep -o '^[A-Za-z]*\.[0-9]*' | tr '\n' ' ')
    printf '%-8s %s/%s  nodes/s %s  missed: %s\n' "$p" "${right:-?}" "${total:-?}" "${nps:-?}" "${missed:-none}"
done
