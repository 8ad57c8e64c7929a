#!/usr/bin/env bash
# Three-check through the real engine: the third check by either side, given
# by the user or by the engine, is claimed like a mate, the game is over, and
# "go" no longer makes the engine move.
source "$(dirname "$0")/session.bash" "$1" "$2"

# 1.e4 e5 2.Bc4 Nc6 3.Bxf7+ Kxf7 4.Qh5+ g6: White has given two checks.
TWO_WHITE_CHECKS=(e2e4 e7e5 f1c4 b8c6 c4f7 e8f7 d1h5 g7g6)
# 1.e4 e5 2.Nc3 Bc5 3.Nb1 Bxf2+ 4.Kxf2 Qh4+ 5.g3 Qxg3+: Black's third check.
THREE_BLACK_CHECKS=(e2e4 e7e5 b1c3 f8c5 c3b1 c5f2 e1f2 d8h4 g2g3 h4g3)

session_start "xboard: the user's third check (5.Qxg6+) ends the game; go plays nothing"
send xboard "protover 2" "variant 3check" force "${TWO_WHITE_CHECKS[@]}" "ping 1"
expect "pong 1"
before_lacks "three checks"
send h5g6
expect "1-0 {White gives three checks}"
send go "ping 2"
expect "pong 2"
send "ping 3"
expect "pong 3"
before_lacks "move "
session_end

session_start "xboard: the engine gives the third check itself and claims it"
send xboard "protover 2" "variant 3check" force "${TWO_WHITE_CHECKS[@]}" "sd 3" go
expect "move "
expect "1-0 {White gives three checks}"
send go "ping 4"
expect "pong 4"
send "ping 5"
expect "pong 5"
before_lacks "move "
session_end

check "console: a set-up position starts with no checks given" \
    $'variant 3check\nforce\n'"$(printf '%s\n' "${THREE_BLACK_CHECKS[@]}")"$'\nsetboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\na1a8\nquit\n' \
    "want:0-1 {Black gives three checks}" status:0
[ "$(count_in_output "three checks")" = 1 ] || fail "the old game's checks count in the new position: $OUT"

check "console: Black's third check is claimed for Black" \
    $'variant 3check\nforce\n'"$(printf '%s\n' "${THREE_BLACK_CHECKS[@]}")"$'\nquit\n' \
    "want:0-1 {Black gives three checks}" "not:White gives three checks" status:0

check "normal chess: the same checks end nothing" \
    $'force\n'"$(printf '%s\n' "${THREE_BLACK_CHECKS[@]}")"$'\nquit\n' \
    "not:three checks" status:0

finish
