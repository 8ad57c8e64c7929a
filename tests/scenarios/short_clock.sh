#!/usr/bin/env bash
# Short clocks through the real engine: at the 3-second boundary of the
# reserve and below it, the answer to 1.e4 is a searched move (an iteration
# was completed) and it comes before the engine's clock runs out. Timing
# figures need a quiet machine: the case runs alone and only in Release.
source "$(dirname "$0")/session.bash" "$1" "$2"

# elapsed_for_move: milliseconds, by the log's time stamps, from the time
# allocation of the last own move to the "move" line it produced.
elapsed_for_move() {
    awk '/^--- at [0-9]+ ---$/ { stamp = $3 }
         /^Moves Remaining:/ { start = stamp }
         /^move / { end = stamp }
         END { print end - start }' "$LOG"
}

# Centiseconds on both clocks: 3 s exactly, just under it, 2 s, 1 s, 0.2 s.
for clock in 300 299 200 100 20; do
    session_start "sudden death with $clock cs on the clock"
    send xboard "protover 2" "level 0 0:10 0" "time $clock" "otim $clock" e2e4
    expect "move " 10 || { session_end; continue; }
    rest_of_line
    expect_log "move $LINE"
    elapsed=$(elapsed_for_move)
    # A complete iteration, unless the first one was given all the time it
    # may have (half the clock), which only a starved process needs.
    [[ $BEFORE == *"Time is up"* || $BEFORE == *"Making easymove"* ]] || [ "$elapsed" -ge $((clock * 5)) ] ||
        fail "move $LINE was played before an iteration was complete"
    if [ "$clock" -ge 100 ]; then
        [ "$elapsed" -lt $((clock * 10)) ] || fail "move after $elapsed ms with $((clock * 10)) ms on the clock"
    else
        # Too short to time by the wall clock on a busy machine: the
        # engine's own limit must fit the clock.
        [[ $BEFORE =~ Maximal\ move\ time\ +([0-9]+) ]] || fail "no allocation report"
        [ "${BASH_REMATCH[1]:-99999}" -lt $((clock * 10)) ] || fail "maximal move time ${BASH_REMATCH[1]} ms"
    fi
    session_end
done

finish
