#!/usr/bin/env bash
# Every way the engine ends, with standard input held open as a graphical
# interface holds it: the engine must end by itself, promptly, with the
# expected status, while the input thread is still blocked in a read.
source "$(dirname "$0")/session.bash" "$1" "$2"

# ends_while_input_open STATUS: the engine ends within 10 s although the
# pipe stays open, with exit status STATUS and no sanitizer report.
ends_while_input_open() {
    local i
    for ((i = 0; i < 200; i++)); do
        kill -0 "$SESSION_PID" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$SESSION_PID" 2>/dev/null; then
        fail "still running 10 s later with standard input open"
        kill "$SESSION_PID"
    fi
    wait "$SESSION_PID" 2>/dev/null
    local status=$?
    [ "$status" = "$1" ] || fail "exit status $status, expected $1"
    local report
    for report in "ERROR: AddressSanitizer" "runtime error:" "WARNING: ThreadSanitizer"; do
        grep -q -F -- "$report" "$OUT_FILE" && fail "sanitizer report: $report"
    done
    exec 3>&-
    SESSION_PID=
    if [ "$FAILURES" -gt 0 ] && [ -n "$VERBOSE" ]; then cat "$OUT_FILE"; fi
}

# Name | text printed before the end | expected exit status | input lines.
CASES_TABLE=(
    "refused variant|Error (Variant not supported): variant crazyhouse|0|xboard|protover 2|variant crazyhouse"
    "refused variant in console mode|variant atomic - Variant not supported|0|variant atomic"
    "fritz: a command the dialect does not handle||0|fritz|nopost"
    "quit||0|xboard|quit"
    "bye||0|xboard|bye"
    "quit in console mode||0|quit"
    "hash below its minimum|Exiting ...|1|hash 1"
    "shash below its minimum|Exiting ...|1|shash 1"
)

for row in "${CASES_TABLE[@]}"; do
    IFS='|' read -r -a fields <<<"$row"
    session_start "${fields[0]}"
    send "${fields[@]:3}"
    expect "${fields[1]}"
    ends_while_input_open "${fields[2]}"
done

# A hash size below the minimum in the setup file ends the engine during
# start-up, when the input thread already runs.
write_setup "hash 1"
session_start "hash below its minimum in the setup file"
expect "Exiting ..."
ends_while_input_open 1
write_setup

finish
