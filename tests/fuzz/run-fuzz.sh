#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build one after the other for a
# bounded time each and prints runs, coverage and corpus size per target.
# Usage: tests/fuzz/run-fuzz.sh BUILD_DIR SECONDS [NAME...]
#   BUILD_DIR  the -DMORVIK_FUZZ=ON build tree (e.g. build/fuzz)
#   SECONDS    fuzzing time per target
#   NAME       only these targets (e.g. commands setboard); default all
# The working corpus of each target is BUILD_DIR/corpus/<name>: it starts
# from the committed seeds in tests/fuzz/corpus/<name> and from inputs made
# here out of ../shared, and keeps what the fuzzer adds. Crash, leak and
# time-out inputs land in BUILD_DIR/artifacts/<name>/, logs in BUILD_DIR/logs.
set -u
BUILD=$(readlink -f "$1")
SECONDS_EACH=$2
shift 2
SRC=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$SRC/../.." && pwd)
SHARED=${MORVIK_SHARED_DIR:-$ROOT/../shared}
[ -d "$SHARED" ] || SHARED=$ROOT/../../shared

# seed_from_shared NAME DIR: inputs for target NAME made from ../shared.
seed_from_shared() {
    local name=$1 dir=$2 i=0 f fen
    case $name in
    commands)
        # Test suites are command streams ("setboard", "title", ...).
        for f in "$SHARED"/suites/*.txt; do
            [ -f "$f" ] && head -n 60 "$f" > "$dir/shared-$(basename "$f" .txt)"
        done ;;
    setboard)
        # FENs of the perft and mate lists; the first byte picks the variant.
        for f in perft.tsv mates.tsv perft960.tsv; do
            [ -f "$SHARED/$f" ] || continue
            tail -n +2 "$SHARED/$f" | awk -F'\t' '{ print ($1 ~ /\// ? $1 : $2) }' | sort -u | head -n 150 |
                while IFS= read -r fen; do
                    i=$((i + 1))
                    if [ "$f" = perft960.tsv ]; then printf '\001%s' "$fen"; else printf '\000%s' "$fen"; fi \
                        > "$dir/shared-${f%.tsv}-$i"
                done
        done ;;
    setup)
        cp "$ROOT/data/morvik.ini" "$dir/shipped-morvik.ini" ;;
    esac
}

mkdir -p "$BUILD/corpus" "$BUILD/artifacts" "$BUILD/logs"
targets=()
if [ $# -gt 0 ]; then
    for n in "$@"; do targets+=("$BUILD/tests/fuzz/fuzz_$n"); done
else
    for t in "$BUILD"/tests/fuzz/fuzz_*; do [ -x "$t" ] && targets+=("$t"); done
fi

status=0
summary=()
for bin in "${targets[@]}"; do
    name=$(basename "$bin")
    name=${name#fuzz_}
    corpus=$BUILD/corpus/$name
    mkdir -p "$corpus" "$BUILD/artifacts/$name"
    [ -d "$SRC/corpus/$name" ] && cp -n "$SRC/corpus/$name"/* "$corpus"/ 2>/dev/null
    seed_from_shared "$name" "$corpus"
    log=$BUILD/logs/$name.log
    echo "fuzz_$name: $SECONDS_EACH s, corpus $corpus, log $log"
    (cd "$BUILD/artifacts/$name" &&
        nice -n 10 "$bin" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$name/" "$corpus") > "$log" 2>&1
    rc=$?
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    last=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*')
    ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*')
    files=$(find "$corpus" -type f | wc -l)
    verdict=ok
    if [ $rc -ne 0 ] || grep -q -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
        verdict="FAILED (status $rc; see $log and $BUILD/artifacts/$name)"
        status=1
    fi
    summary+=("fuzz_$name: runs ${runs:-?}, coverage ${cov:-?} edges / ${ft:-?} features, corpus $files files: $verdict")
done
echo
printf '%s\n' "${summary[@]}"
exit $status
