#!/usr/bin/env bash
# Pondering through the real engine: a ponder hit turns the ponder search into
# the engine's own search, a ponder miss takes the predicted move back and
# searches anew, and the commands obeyed or refused while the engine ponders
# or thinks.
source "$(dirname "$0")/session.bash" "$1" "$2"

# A reply of Black to the engine's first move that is not WORD.
other_reply() {
    if [ "$WORD" = g8f6 ]; then echo b8c6; else echo g8f6; fi
}

session_start "xboard: the predicted reply is a ponder hit and the search goes on as the own one"
send xboard "protover 2" new hard post "st 2" go
expect "move "
log_word_after "Pondermove selected: "
sleep 0.5
send "$WORD"
expect_log "Ponderhit"
expect_log "New start_time="
expect "move "
# The ponder search was not started over: no new header, no new root scores.
expect_log "move "
before_lacks "ply       time"
before_lacks "Potential easymove"
session_end

session_start "console: any other reply stops pondering; the reply is made and a new search starts"
send hard "st 1" go
expect "Computer's move: "
expect "Pondermove selected: "
rest_of_line
WORD=$LINE
REPLY=$(other_reply)
send "$REPLY"
expect "Computer's move: "
before_lacks "Ponderhit"
# Stop the next ponder search and show the position: the predicted move is
# gone, the reply and the engine's two moves are on the board.
send easy d
expect "to move" 5
expect $'\n\n' 5
rest_of_line
case $REPLY in
    g8f6) want="rnbqkb1r/pppppppp/5n2/" ;;
    *) want="r1bqkbnr/pppppppp/2n5/" ;;
esac
[[ $LINE == "$want"* && $LINE == *" b "* ]] || fail "position after the ponder miss: $LINE"
session_end

session_start "xboard: ping is answered at once while pondering; hint and ? are refused"
send xboard "protover 2" new hard "st 1" go
expect "move "
expect_log "Pondermove selected: "
send "ping 7"
expect "pong 7" 3
before_lacks "move "
send hint
expect "Error (Command not accepted):  " 3
send "?"
expect "Error (Not my turn): ?" 3
send "ping 8"
expect "pong 8" 3
before_lacks "move "
session_end

session_start "xboard: a move while thinking is refused; ping is answered before the move made on ?"
send xboard "protover 2" new "st 30" go "e7e5" "ping 9"
expect "Error (It is not your turn): e7e5"
sleep 0.3
send "?"
expect "pong 9"
before_lacks "move "
expect "move "
session_end

session_start "xboard: new while thinking plays nothing"
send xboard "protover 2" new "st 30" go
sleep 0.3
send new "ping 10"
expect "pong 10"
before_lacks "move "
session_end

session_start "xboard: force while pondering stops it and the engine waits"
send xboard "protover 2" new hard "st 1" go
expect "move "
expect_log "Pondermove selected: "
send force "e7e5" "ping 11"
expect "pong 11" 3
before_lacks "move "
session_end

finish
