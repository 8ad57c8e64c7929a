# Helper for scenario scripts that must not queue "quit" behind a running
# search: source after helpers.bash.

# run_then_quit INPUT PATTERN [INPUT PATTERN]...: feeds each INPUT in turn to
# one fresh engine through a pipe kept open and waits until its PATTERN shows
# in the output (at most 60 s each); only then sends "quit". Leaves output,
# exit status and log in OUT, STATUS and LOGTEXT.
run_then_quit() {
    rm -f "$LOG" "$WORK/fifo"
    mkfifo "$WORK/fifo"
    (cd "$WORK" && exec ./morvik test <"$WORK/fifo" >"$WORK/out" 2>&1) &
    local pid=$!
    exec 3>"$WORK/fifo"
    local i seen=0
    while [ $# -ge 2 ]; do
        printf '%s' "$1" >&3
        for i in $(seq 1 1200); do
            [ "$(grep -c -F -- "$2" "$WORK/out" 2>/dev/null)" -gt "$seen" ] && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        seen=$(grep -c -F -- "$2" "$WORK/out" 2>/dev/null)
        [ "$seen" -gt 0 ] || fail "never printed: $2"
        shift 2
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
}
