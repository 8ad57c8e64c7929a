#!/usr/bin/env bash
# Positions no game can reach (a colour without exactly one king, a pawn on
# the first or last rank, too many men, the side not to move in check) are
# refused by setboard in xboard and console mode, by edit mode's "." and by
# UCI "position fen"; the position on the board stays, and the engine plays on
# in it (under the sanitizers too: a refused position is never searched).
source "$(dirname "$0")/session.bash" "$1" "$2"

MATE_IN_ONE="6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"
BAD_FENS=(
    "4k3/8/8/8/8/8/8/4KK2 w - - 0 1"
    "8/8/8/8/8/8/8/4K3 w - - 0 1"
    "6kP/5ppp/8/8/8/8/8/R5K1 w - - 0 1"
    "6k1/5ppp/8/8/8/8/8/R5Kp b - - 0 1"
    "4k3/8/8/8/8/PPPPPPPP/P7/4K3 w - - 0 1"
    "6k1/5ppp/8/8/8/8/6q1/R5K1 b - - 0 1"
    "R6k/8/8/8/8/8/8/4K3 w - - 0 1"
)
session_start "xboard: every impossible position refused, then the engine mates in the one before"
send xboard "protover 2" new force "setboard $MATE_IN_ONE"
for fen in "${BAD_FENS[@]}"; do send "setboard $fen"; done
send "ping 1"
expect "pong 1"
for text in "more than one white king" "no black king" "pawn on the first or last rank" \
    "pawn on the first or last rank" "too many white men" "black to move gives check" \
    "white to move gives check"; do
    [[ $BEFORE == *"Error (Illegal position, $text): setboard"$'\n'"Error (1 errors found): setboard"* ]] ||
        fail "not refused: $text"
    BEFORE=${BEFORE#*"Error (Illegal position, $text): setboard"}
done
send "sd 3" go
expect "move a1a8"
expect "1-0 {White mates, Morvik is happy}"
before_lacks "Moved a piece"
session_end

check "console: a refused setboard keeps the position and the game" \
    $'force\ne2e4\nsetboard 4k3/8/8/8/8/8/8/3kK3 b - - 0 1\nforce\nd\ne7e5\nd\nquit\n' \
    "want:setboard - Illegal position, more than one black king" "want:setboard - 1 errors found" \
    "want:rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -" \
    "want:rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -" status:0

check "console edit: a second king and a pawn on the last rank keep edit mode" \
    $'edit\n#\nKe1\nKe2\nc\nKe8\nPa1\n.\nxe2\n.\nxa1\n.\nd\nquit\n' \
    "want:edit - Illegal position, more than one white king" "want:edit - 2 errors found" \
    "want:edit - Illegal position, pawn on the first or last rank" "want:edit - 1 errors found" \
    "log:Remaining in edit mode" "log:Leaving edit mode" "want:4k3/8/8/8/8/8/8/4K3 w - -" status:0

session_start "UCI: position fen of an impossible position sets the start position"
send uci "position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1" "go depth 3"
expect "info string Error (Illegal position, more than one white king): setboard"
expect "info string bad position, start position set instead: 4k3/8/8/8/8/8/8/4KK2 w - - 0 1"
expect "bestmove "
rest_of_line
[[ $LINE =~ ^[a-h][27][a-h][34]|^[bg]1[a-h]3 ]] || fail "not a start-position move: $LINE"
send "position fen 4k3/8/8/8/8/8/8/P3K3 w - - 0 1 moves e2e4" "go depth 3"
expect "info string Error (Illegal position, pawn on the first or last rank): setboard"
expect "bestmove "
rest_of_line
[[ $LINE =~ ^[a-h][78][a-h][56] ]] || fail "not a move of Black after e2e4: $LINE"
session_end

finish
