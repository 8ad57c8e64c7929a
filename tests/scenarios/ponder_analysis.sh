#!/usr/bin/env bash
# Analysis mode and the fritz ponder order through the real engine: status
# lines, hints, commands that interrupt the analysis and restart it on the new
# position, leaving it, and table resizes while it runs.
source "$(dirname "$0")/session.bash" "$1" "$2"

STAT_V1='^stat01: [0-9]+ [0-9]+ [0-9]+ [0-9]+ [0-9]+$'
STAT_V2='^stat01: [0-9]+ [0-9]+ [0-9]+ [0-9]+ [0-9]+ ([a-h][1-8]){2}[qrbn]?$'

# status_line PATTERN: sends "." and checks the next stat01 line against PATTERN.
status_line() {
    send .
    expect "stat01: " 5 || return 1
    rest_of_line
    LINE="stat01: $LINE"
    [[ $LINE =~ $1 ]] || fail "status line: $LINE"
}

session_start "xboard 2 analysis: status, hint, a move restarts it, exit leaves it"
send xboard "protover 2" new post analyze
expect_log "Responding to command: analyze" 3
sleep 0.3
status_line "$STAT_V2"
[[ $LINE =~ \ 20\ [a-h][12][a-h][1-8]$ ]] || fail "a White move of twenty expected: $LINE"
send hint
expect "Hint: " 3
send e2e4
expect_log "Interrupting analysis for handling a command"
sleep 0.3
status_line "$STAT_V2"
[[ $LINE =~ \ 20\ [a-h][78][a-h][1-8]$ ]] || fail "a Black move of twenty expected: $LINE"
send "ping 3"
expect "pong 3" 3
send exit "ping 4"
expect "pong 4" 3
before_lacks "move "
# Idle and playing neither side: a move is taken without an answer.
send e7e5 "ping 5"
expect "pong 5" 3
before_lacks "move "
session_end

session_start "xboard 1 analysis: the status line has no move; unknown commands are refused"
send xboard new analyze
sleep 0.3
status_line "$STAT_V1"
send go
expect "Error (Command not accepted):  " 3
send help
expect_log "You're in Analyze mode. Type 'exit' to return to normal mode" 3
session_end

session_start "console analysis: setboard, undo and new from analysis"
send analyze e2e4 e7e5 undo
sleep 0.3
send exit d
expect "to move" 5
expect $'\n\n' 3
rest_of_line
[[ $LINE == "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq"* ]] || fail "after undo: $LINE"
send analyze "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"
sleep 0.3
status_line "$STAT_V1"
send exit d
expect "to move" 5
expect $'\n\n' 3
rest_of_line
[[ $LINE == "4k3/8/8/8/8/8/4P3/4K3 w - -"* ]] || fail "after setboard: $LINE"
send analyze e2e4 new
sleep 0.3
# "new" leaves analysis: the board shows at once, no status line is given.
send d
expect "to move" 5
expect $'\n\n' 3
rest_of_line
[[ $LINE == "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"* ]] || fail "after new: $LINE"
session_end

session_start "console analysis: hash and shash resize the tables under the running analysis"
send analyze
sleep 0.2
send "hash 2048"
expect "Transposition Hashtables set to 1536 kbytes" 5
send "shash 128"
expect "Pawn Evaluation Hashtables set to" 5
sleep 0.3
status_line "$STAT_V1"
send "hash 512" "shash 32" e2e4
expect "Transposition Hashtables set to 384 kbytes" 5
expect_log "Interrupting analysis for handling a command"
sleep 0.3
status_line "$STAT_V1"
send exit
session_end

session_start "fritz: an illegal ponder order is refused and the engine stays idle"
send fritz new "ponder e2e5"
expect "Error (Pondermove not possible): ponder" 3
send "?"
expect "Error (Morvik is not thinking on a move right now): ?" 3
session_end

session_start "fritz: a legal ponder order ponders until the next command"
send fritz new post "ponder e2e4"
expect_log "Start Pondering" 3
send "?"
expect "Error (Not my turn): ?" 3
send e2e4
expect_log "Ponderhit" 5
send "?"
expect "move " 5
session_end

finish
