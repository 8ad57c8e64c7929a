# Interactive sessions with the real engine for the scenario scripts: the
# engine reads from a pipe kept open by the script, and each expectation
# waits (with a time-out) for a text in its standard output or its log,
# reading on from where the previous expectation matched.
# Usage in a script: source "$(dirname "$0")/session.bash" "$1" "$2"

source "$(dirname "${BASH_SOURCE[0]}")/helpers.bash" "$1" "$2"

SESSION_PID=
OUT_FILE="$WORK/out"

# session_start NAME: starts a fresh engine for the case NAME.
session_start() {
    CASE=$1
    CASES=$((CASES + 1))
    rm -f "$LOG" "$OUT_FILE" "$WORK/in"
    mkfifo "$WORK/in"
    (cd "$WORK" && exec ./morvik test <"$WORK/in" >"$OUT_FILE" 2>&1) &
    SESSION_PID=$!
    exec 3>"$WORK/in"
    OUT_AT=0
    LOG_AT=0
    BEFORE=
}

# send LINE...: writes each argument as one input line.
send() {
    printf '%s\n' "$@" >&3
}

# Waits until TEXT appears in FILE after byte AT (at most SECONDS); sets
# BEFORE to what came between AT and the match and prints the new position.
_wait_text() {
    local file=$1 at=$2 text=$3 seconds=$4 i content
    local tries=$((seconds * 50))
    for ((i = 0; i < tries; i++)); do
        # The x keeps the trailing newlines that $(...) would drop.
        content=$(tail -c +$((at + 1)) "$file" 2>/dev/null; echo x)
        content=${content%x}
        if [[ $content == *"$text"* ]]; then
            BEFORE=${content%%"$text"*}
            echo $((at + ${#BEFORE} + ${#text}))
            return 0
        fi
        sleep 0.02
    done
    echo "$at"
    return 1
}

# _skipped FILE FROM TO TEXT: sets BEFORE to the bytes FROM..TO of FILE
# without the matched TEXT at their end.
_skipped() {
    BEFORE=$(tail -c +$(($2 + 1)) "$1" | head -c $(($3 - $2)); echo x)
    BEFORE=${BEFORE%x}
    BEFORE=${BEFORE%"$4"}
}

# expect TEXT [SECONDS]: waits for TEXT in the standard output.
expect() {
    local at
    at=$(_wait_text "$OUT_FILE" "$OUT_AT" "$1" "${2:-10}") || {
        fail "never printed: $1"
        return 1
    }
    _skipped "$OUT_FILE" "$OUT_AT" "$at" "$1"
    OUT_AT=$at
}

# expect_log TEXT [SECONDS]: waits for TEXT in the log.
expect_log() {
    local at
    at=$(_wait_text "$LOG" "$LOG_AT" "$1" "${2:-10}") || {
        fail "never logged: $1"
        return 1
    }
    _skipped "$LOG" "$LOG_AT" "$at" "$1"
    LOG_AT=$at
}

# before_lacks TEXT: what the last expect or expect_log skipped did not hold TEXT.
before_lacks() {
    [[ $BEFORE != *"$1"* ]] || fail "printed too early: $1"
}

# rest_of_line: waits for the end of the current output line and sets LINE
# to the text up to it.
rest_of_line() {
    expect $'\n' "${1:-5}" || return 1
    LINE=$BEFORE
}

# session_end: "quit", then the engine must end by itself within 10 s, with
# status 0 and without a sanitizer report.
session_end() {
    send quit
    exec 3>&-
    local i
    for ((i = 0; i < 200; i++)); do
        kill -0 "$SESSION_PID" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$SESSION_PID" 2>/dev/null; then
        fail "the engine did not end after quit"
        kill "$SESSION_PID"
    fi
    wait "$SESSION_PID" 2>/dev/null
    local status=$?
    [ "$status" = 0 ] || fail "exit status $status"
    # Sanitizer builds report into the same output.
    local report
    for report in "ERROR: AddressSanitizer" "runtime error:" "WARNING: ThreadSanitizer"; do
        grep -q -F -- "$report" "$OUT_FILE" && fail "sanitizer report: $report"
    done
    SESSION_PID=
    if [ "$FAILURES" -gt 0 ] && [ -n "$VERBOSE" ]; then cat "$OUT_FILE"; fi
}

# log_word_after PREFIX [SECONDS]: waits for PREFIX in the log and sets WORD
# to the word that follows it.
log_word_after() {
    expect_log "$1" "${2:-10}" || return 1
    WORD=$(tail -c +$((LOG_AT + 1)) "$LOG" | head -n 1)
    WORD=${WORD%% *}
}
