#!/usr/bin/env bash
# Commands that reach the engine while it searches, and the ends of its own
# moves, through the real engine. Each search is stopped by a command, so no
# case waits for a clock.
source "$(dirname "$0")/session.bash" "$1" "$2"
source "$(dirname "$0")/wait_helpers.bash"

check "ping while thinking is answered before the move; ? plays at once" \
    $'xboard\nprotover 2\nst 30\ngo\nping 7\n?\nquit\n' status:0 \
    "want:pong 7
move "

check "refusals while thinking" $'xboard\nst 30\ngo\nundo\ne7e5\n?\nquit\n' status:0 \
    "want:Error (Command not accepted during search):  " "want:Error (It is not your turn): e7e5"

check "new while thinking plays no move" $'st 30\ngo\nnew\nd\nquit\n' status:0 \
    "not:Computer's move" "want:rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"

check "force while thinking plays the move found so far and stops playing" \
    $'xboard\nprotover 2\nst 30\ngo\nforce\nping 8\nquit\n' status:0 "want:move " "want:pong 8"

check "quit while thinking" $'st 30\ngo\nquit\n' status:0 "log:Normal Termination"

check "console move box after an own move" $'st 30\ngo\n?\nquit\n' status:0 \
    "want:Computer's move: " "want:*********************"

check "analysis: status line, hint, a move, exit" \
    $'xboard\nprotover 2\nanalyze\n.\nhint\ne2e4\nexit\nping 9\nquit\n' status:0 \
    "want:stat01: " "want:pong 9" "log:Interrupting analysis for handling a command"

check "analysis version 1 refuses what it does not know" $'xboard\nanalyze\nbogus 1\nlevel 40 5 0\nexit\nquit\n' \
    status:0 "want:Error (Command not accepted):  "

check "analysis that ends by itself with a mate waits for the next command" \
    $'setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - -\nanalyze\nhelp\nexit\nd\nquit\n' status:0 \
    "want:You're in Analyze mode. Type 'exit' to return to normal mode" \
    "want:6k1/5ppp/8/8/8/8/8/R5K1 w - -"

check "edit mode entered from analysis returns to the analysis" \
    $'analyze\nedit\n#\nKe1\nc\nKe8\n.\nexit\nd\nquit\n' status:0 "want:4k3/8/8/8/8/8/8/4K3 w - -"

check "undo and remove while analysing" \
    $'force\ne2e4\ne7e5\ng1f3\nanalyze\nremove\nundo\nexit\nd\nquit\n' status:0 \
    "want:rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"

check "analysis hears its commands inside a quiescence search that runs away" \
    $'xboard\nprotover 2\nsetboard rrrrrrrk/rrr5/8/8/8/8/RRR5/RRRRRRRK w - - 0 1\nanalyze\n.\nexit\nquit\n' \
    status:0 "want:stat01: "

# A depth limit below the first iteration (two plies) still searches that one.
for depth in 0 1; do
    CASE="sd $depth: one iteration is searched and the move played"
    CASES=$((CASES + 1))
    run_then_quit $'xboard\nprotover 2\nsetboard 4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1\nsd '"$depth"$'\ngo\n' "move "
    [[ $OUT == *"move d2d5"* ]] || fail "not the searched move: $(grep '^move ' <<<"$OUT")"
done

session_start "time beyond twelve days: cut, not wrapped; a long search"
send xboard "protover 2" new post "level 0 60 0" "time 300000000" "otime 300000000" go
expect $'\n7. ' 60
before_lacks $'\nmove '
send "?"
expect $'\nmove '
session_end

finish
