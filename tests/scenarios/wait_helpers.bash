# Helper for scenario scripts that must not queue "quit" behind a running
# search: source after helpers.bash.

# run_then_quit INPUT PATTERN [SECONDS]: feeds INPUT to a fresh engine through
# a pipe kept open, waits until PATTERN shows in its output (at most SECONDS,
# default 60), only then sends "quit", and leaves output, exit status and log
# in OUT, STATUS and LOGTEXT.
run_then_quit() {
    rm -f "$LOG" "$WORK/fifo"
    mkfifo "$WORK/fifo"
    (cd "$WORK" && exec ./morvik test <"$WORK/fifo" >"$WORK/out" 2>&1) &
    local pid=$!
    exec 3>"$WORK/fifo"
    printf '%s' "$1" >&3
    local i
    for i in $(seq 1 $((${3:-60} * 20))); do
        grep -q -F -- "$2" "$WORK/out" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    printf 'quit\n' >&3
    exec 3>&-
    for i in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill "$pid" 2>/dev/null
    wait "$pid"
    STATUS=$?
    OUT=$(cat "$WORK/out")
    LOGTEXT=$(cat "$LOG" 2>/dev/null)
    [[ $OUT == *"$2"* ]] || fail "never printed: $2"
}
