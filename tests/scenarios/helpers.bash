# Helpers for the scenario scripts: run the real engine on a command script
# in a private directory and check its standard output and its log.
# Usage in a script: source "$(dirname "$0")/helpers.bash" "$1" "$2"

ENGINE=$(readlink -f "$1")
SHARED=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
CASES=0
# The engine runs through a link in the private directory, so its log
# (named after the path it was started by) lands there too.
ln -s "$ENGINE" "$WORK/morvik"
LOG="$WORK/morvik.log"

# Setup file used by every run: small tables, no learning files written.
write_setup() {
    printf '%s\n' "hash 256" "shash 10" "learning 0" "log on" "$@" > "$WORK/test.ini"
}
write_setup

# run_engine INPUT: feeds INPUT to a fresh engine, waits for it to end
# (at most 20 s), leaves its output in OUT, its exit status in STATUS and
# its log text in LOGTEXT.
run_engine() {
    rm -f "$LOG"
    OUT=$(cd "$WORK" && printf '%s' "$1" | timeout 20 ./morvik test 2>"$WORK/stderr")
    STATUS=$?
    LOGTEXT=$(cat "$LOG" 2>/dev/null)
}

# run_until_idle INPUT PATTERN: feeds INPUT (which does not quit) to a fresh
# engine, waits until PATTERN shows in its output (at most 10 s), then checks
# that the engine is still running, stops it and leaves its output in OUT.
run_until_idle() {
    rm -f "$LOG"
    printf '%s' "$1" > "$WORK/input"
    (cd "$WORK" && exec ./morvik test <"$WORK/input" >"$WORK/out" 2>&1) &
    local pid=$!
    local i
    for i in $(seq 1 200); do
        grep -q -F -- "$2" "$WORK/out" 2>/dev/null && break
        sleep 0.05
    done
    OUT=$(cat "$WORK/out")
    [[ $OUT == *"$2"* ]] || fail "never printed: $2"
    # The input has ended; an idle engine keeps waiting for commands.
    sleep 0.2
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
    else
        fail "the engine ended at the end of its input"
    fi
    wait "$pid" 2>/dev/null
    LOGTEXT=$(cat "$LOG" 2>/dev/null)
}

fail() {
    echo "FAIL [$CASE]: $*"
    FAILURES=$((FAILURES + 1))
}

# check NAME INPUT [want:TEXT | not:TEXT | log:TEXT | nolog:TEXT | status:N]...
# Runs the engine on INPUT and checks each expectation. TEXT may span lines.
check() {
    CASE=$1
    CASES=$((CASES + 1))
    run_engine "$2"
    shift 2
    local want=0
    for e in "$@"; do
        case $e in
            status:*) want=${e#status:} ;;
            want:*) [[ $OUT == *"${e#want:}"* ]] || fail "missing output: ${e#want:}" ;;
            not:*) [[ $OUT != *"${e#not:}"* ]] || fail "unexpected output: ${e#not:}" ;;
            log:*) [[ $LOGTEXT == *"${e#log:}"* ]] || fail "missing in log: ${e#log:}" ;;
            nolog:*) [[ $LOGTEXT != *"${e#nolog:}"* ]] || fail "unexpected in log: ${e#nolog:}" ;;
            *) fail "bad expectation $e" ;;
        esac
    done
    [ "$STATUS" = "$want" ] || fail "exit status $STATUS, expected $want"
    if [ "$FAILURES" -gt 0 ] && [ -n "$VERBOSE" ]; then printf '%s\n' "$OUT"; fi
}

# Count of occurrences of TEXT in OUT.
count_in_output() {
    grep -F -c -- "$1" <<<"$OUT"
}

finish() {
    if [ "$FAILURES" -gt 0 ]; then
        echo "$FAILURES of the checks in $CASES cases failed"
        exit 1
    fi
    echo "all $CASES cases passed"
    exit 0
}
