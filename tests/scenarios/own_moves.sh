#!/usr/bin/env bash
# The engine's own moves under each kind of time control, in every dialect,
# with thinking lines on: console, xboard version 1, version 2 and fritz.
# Where thinking lines are checked the engine has a mate in one: a mate score
# is printed however few nodes the search took, so the check does not depend
# on the speed of the build (short quiet searches print nothing).
source "$(dirname "$0")/helpers.bash" "$1" "$2"
source "$(dirname "$0")/wait_helpers.bash"

# Console thinking line: depth(seldepth)marker minutes:seconds nodes score.
CONSOLE_LINE='^ *[0-9]+\( *[0-9]+\)[.&+-] +[0-9]+:[0-9]{2}\.[0-9]{2} +[0-9]+ +([+-][0-9]+\.[0-9]{2}|-?MATE[0-9]+) '
# xboard thinking line: depth marker score centiseconds nodes variation.
XBOARD_LINE='^[0-9]+[.&+-] -?[0-9]+ [0-9]+ [0-9]+ [^ ]'

# expect_thinking REGEX: at least one thinking line of that form.
expect_thinking() {
    tr '\r' '\n' <<<"$OUT" | grep -q -E -- "$1" || fail "no thinking line of the form $1"
}

# The move announced by the last run, checked to be a move in coordinate form.
expect_move() {
    grep -q -E "$1" <<<"$OUT" || fail "no move announced as $1"
}

CASE="console: three periods with increments, time and otime, post"
CASES=$((CASES + 1))
run_then_quit $'setboard 5K2/8/2qk4/2nPp3/3r4/6B1/B7/3R4 w - e6\npost\nlevel 2 0:02 1 3 0:03 1 0 0:05 2\ntime 600\notime 600\ngo\n' "Computer's move: "
[ "$STATUS" = 0 ] || fail "exit status $STATUS"
[[ $OUT == *'ply       time        nodes   score  pv'* ]] || fail "no console header line"
expect_thinking "$CONSOLE_LINE"
expect_thinking '  MATE1 dxe6ep$'
expect_move $'^Computer\'s move: d5e6'
[[ $OUT == *"1-0 {White mates, Morvik is happy}"* ]] || fail "no mate claim"
[[ $OUT == *"Nodes:  "* && $OUT == *"Moves left: 1"* ]] || fail "statistics block with post: Nodes and Moves left 1"

CASE="console: st 1 answers a user move"
CASES=$((CASES + 1))
run_then_quit $'post\nst 1\ne2e4\n' "Computer's move: "
expect_move $'^Computer\'s move: [a-h][1-8][a-h][1-8]'
[[ $OUT == *"B<1>-> "* || $OUT == *"W<2>-> "* ]] || fail "no prompt after the moves"

CASE="xboard 1: level 40 0:05 0 with time and otime, engine plays Black"
CASES=$((CASES + 1))
run_then_quit $'xboard\npost\nnew\nlevel 40 0:05 0\ntime 500\notime 500\ne2e4\n' "move "
expect_move '^move [a-h][1-8][a-h][1-8]$'

CASE="xboard 1: go for Black after f3, e5, g4: the raw mate score"
CASES=$((CASES + 1))
run_then_quit $'xboard\npost\nnew\nforce\nf2f3\ne7e5\ng2g4\nlevel 40 0:05 0\ntime 500\notime 500\ngo\n' "move "
expect_thinking "$XBOARD_LINE"
expect_thinking '^[0-9]+[.&] 32766 [0-9]+ [0-9]+ Qh4'
expect_move '^move d8h4$'
[[ $OUT == *"0-1 {Black mates, Morvik is happy}"* ]] || fail "no mate claim"
[[ $OUT != *"Computer's move"* ]] || fail "console move box in xboard mode"

CASE="xboard 2: st 1 and go"
CASES=$((CASES + 1))
run_then_quit $'xboard\nprotover 2\nnew\nforce\nsetboard 7n/BBP2P1P/8/P1PpK3/P5RR/5k2/Pn2NPN1/3Q2b1 w - d6\npost\nst 1\ngo\n' "move "
expect_thinking "$XBOARD_LINE"
expect_thinking '^[0-9]+[.&] 32766 '
expect_move '^move c5d6$'

CASE="xboard 2: sd 2 plays at once and prints no deeper line"
CASES=$((CASES + 1))
run_then_quit $'xboard\nprotover 2\nnew\npost\nsd 2\ngo\n' "move "
expect_move '^move [a-h][1-8][a-h][1-8]$'
[[ $(tr '\r' '\n' <<<"$OUT" | grep -c -E '^[3-9][.&+-] ') = 0 ]] || fail "sd 2 searched deeper than two plies"

CASE="xboard 2: level 0 0:15 0.1 (sudden death with a fractional increment)"
CASES=$((CASES + 1))
run_then_quit $'xboard\nprotover 2\nnew\npost\nlevel 0 0:15 0.1\ntime 1500\notime 1500\ngo\n' "move "
expect_move '^move [a-h][1-8][a-h][1-8]$'
[[ $OUT != *"Error"* ]] || fail "an error on the level line"

CASE="fritz: level, time and go"
CASES=$((CASES + 1))
run_then_quit $'fritz\npost\nforce\nf2f3\ne7e5\ng2g4\nlevel 40 0:05 0\ntime 500\ngo\n' "move "
expect_thinking "$XBOARD_LINE"
expect_thinking '^[0-9]+[.&] 32766 [0-9]+ [0-9]+ Qh4'
expect_move '^move d8h4$'
[[ $LOGTEXT == *"Responding to command: level"* && $LOGTEXT == *"Responding to command: go"* ]] ||
    fail "fritz logs level and go"

# White to move with a rook against a queen: a negative score and little
# White material, so an offered draw is accepted with the next move.
LOSING='4k3/8/8/8/3q4/8/8/R3K3 w - - 0 1'

CASE="xboard 2: a draw offer is accepted with the next own move, once"
CASES=$((CASES + 1))
run_then_quit $'xboard\nprotover 2\nnew\nforce\nsetboard '"$LOSING"$'\nsd 3\ndraw\ngo\n' "move " \
    $'force\nsetboard '"$LOSING"$'\ngo\n' "move "
[[ $OUT == *$'offer draw\nmove '* ]] || fail "offer draw does not precede the move"
[ "$(count_in_output 'offer draw')" = 1 ] || fail "the offer was not consumed by the first move"
[ "$(grep -c '^move ' <<<"$OUT")" = 2 ] || fail "expected two moves"

CASE="console: an accepted draw offer replaces the move box"
CASES=$((CASES + 1))
run_then_quit $'force\nsetboard '"$LOSING"$'\nsd 3\ndraw\ngo\n' "Draw offer accepted"
[[ $OUT != *"Computer's move"* ]] || fail "move box after an accepted offer"

finish
