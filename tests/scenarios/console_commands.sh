#!/usr/bin/env bash
# Console mode through the real engine: prompt, help, board display, moves,
# take-backs, edit mode, errors in the console form.
source "$(dirname "$0")/helpers.bash" "$1" "$2"

check "start-up: banner, quit" $'quit\n' \
    "want:The Morvik" status:0 \
    "log:Normal Termination" "not:Normal Termination" "log:Command received: quit"

check "help text" $'help\nquit\n' \
    "want:analyze - Enter analyze mode (<exit> to quit)" "want:bye - Exit the program " \
    "want:Enter moves in coordinate notation, e.g., e2e4, e7e8Q" \
    "nolog:Enter moves in coordinate notation"

# Both table sizes are given in kbytes, and the help says so.
check "help names the unit of the table sizes" $'help\nquit\n' \
    "want:hash <size> - Sets the size of the transposition hashtable in kbytes"$'\n' \
    "want:shash <size> - Sets the size of the evaluation hashtable in kbytes"$'\n' "not:in Mb"

check "elo: a rating to play at, clamped; off or 0 is full strength" \
    $'elo 1500\nelo off\nelo 900\nelo 0\nelo\nhelp\nquit\n' \
    "want:Playing at 1500 Elo" "want:Playing at full strength" "want:Playing at 1200 Elo" \
    "want:Error {Error on input}: parse error" "want:elo <rating> - Play at that rating"

check "board display" $'d\nquit\n' \
    "want:8  r n b q k b n r" "want:1  R N B Q K B N R" \
    "want:   a b c d e f g h    White to move" \
    "want:rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"

check "moves in force mode" $'force\ne2e4\ne7e5\ng1f3\nd\nquit\n' \
    "want:rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -" \
    "log:Responding to command: e2e4"

check "unknown, unparsable and illegal moves change nothing" \
    $'force\ne2e5\ne7e5\nsetboard 4k3/4r3/8/8/8/8/4B3/4K3 w - -\nforce\ne2d3\ne1d1\nd\nquit\n' \
    "want:e2e5 - Move not found" "want:e7e5 - Move not found" "want:e2d3 - Move is illegal" \
    "want:4k3/4r3/8/8/8/8/4B3/3K4 b - -"

check "parse errors: hello and e7e8Q" $'hello\ne7e8Q\nquit\n' \
    "want:Error {Error on input}: parse error, unexpected STRING" \
    "log:Command received: hello" "log:Command received: e7e8Q"

check "command not accepted, console form" $'ping 5\nplayother\nquit\n' \
    "want:  - Command not accepted" "not:pong"

check "castling as O-O and as the king's move" \
    $'setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq -\nforce\nO-O\nd\ne8c8\nd\nquit\n' \
    "want:r3k2r/8/8/8/8/8/8/R4RK1 b kq -" "want:2kr3r/8/8/8/8/8/8/R4RK1 w - -"

check "undo and remove at their boundaries" \
    $'force\nundo\nremove\ne2e4\nremove\nundo\nd\ne2e4\ne7e5\nremove\nd\nquit\n' \
    "log:Undoing a move not possible, no move played yet" \
    "log:Removing not possible, no move played yet" \
    "want:rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -" \
    "not:Move not found"

check "edit: two kings accepted" $'edit\n#\nKe1\nc\nKe8\n.\nd\nquit\n' \
    "want:4k3/8/8/8/8/8/8/4K3 w - -" \
    "log:Responding to command: piece 6 on square 60 for side 1" \
    "log:Responding to command: piece 6 on square 4 for side -1" "log:Leaving edit mode"

check "edit: no black king stays in edit mode" $'edit\n#\nKe1\n.\nc\nKe8\nxe8\nKh8\n.\nd\nquit\n' \
    "want:edit - Illegal position, no black king" "want:edit - 1 errors found" \
    "log:Remaining in edit mode" "log:Responding to command: x(4)" "want:7k/8/8/8/8/8/8/4K3 w - -"

check "edit: castling rights from the placement" $'edit\n#\nKe1\nRh1\nRa1\nc\nKe8\nRa8\n.\nd\nquit\n' \
    "want:r3k3/8/8/8/8/8/8/R3K2R w KQq -"

check "edit: quit inside edit mode ends the engine" $'edit\nKe4\nquit\n' status:0 \
    "log:Normal Termination"

check "new game after moves" $'force\ne2e4\nnew\nd\nquit\n' \
    "want:rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"

check "white and black change the side to move" $'force\nblack\nd\nwhite\nd\nquit\n' \
    "want:RNBQKBNR b KQkq -" "want:RNBQKBNR w KQkq -"

check "hint and bk without a book" $'hint\nbk\nquit\n' \
    "want:No hint available" "want: Out of book"

check "testpos prints the evaluation" $'testpos\nquit\n' "want:Evaluation score="

check "a turn for the engine ends normally" $'e2e4\nquit\n' status:0

check "result and draw" $'result 1-0\ndraw\nresult *\nquit\n' status:0 \
    "log:Responding to command: result" "log:Responding to command: draw"

check "variant nocastle clears the castling rights" $'variant nocastle\nd\nquit\n' \
    "want:RNBQKBNR w - -"

check "variant crazyhouse is refused and ends the engine" $'variant crazyhouse\nd\nquit\n' \
    "want:variant crazyhouse - Variant not supported" "not:White to move" status:0 \
    "log:Normal Termination"

check "Fischer Random set-up with file-letter castling rights, then O-O" \
    $'variant fischerandom\nsetboard nrbbqkrn/pppppppp/8/8/8/8/PPPPPPPP/NRBBQKRN w GBgb - 0 1\nforce\nd\nO-O\nd\nO-O\nd\nquit\n' \
    "want:nrbbqkrn/pppppppp/8/8/8/8/PPPPPPPP/NRBBQKRN w KQkq -" \
    "want:nrbbqkrn/pppppppp/8/8/8/8/PPPPPPPP/NRBBQRKN b kq -" \
    "want:nrbbqrkn/pppppppp/8/8/8/8/PPPPPPPP/NRBBQRKN w - -" "not:Error" "not:Move"

check "analyze, a move while analysing, exit" $'analyze\ne2e4\nexit\nd\nquit\n' status:0 \
    "want:rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -" \
    "log:Interrupting analysis for handling a command"

check "quit while analysing" $'analyze\nquit\n' status:0 "log:Normal Termination"

check "level with a decimal increment gives a 15-second clock" $'level 0 0:15 0.1\ngo\n?\nquit\n' status:0 \
    "want:Time Remaining:           15000" "not:Error"

check "hash and shash resize the tables; reset clears them" $'hash 1024\nshash 20\nreset\nquit\n' status:0 \
    "want:Transposition Hashtables set to 768 kbytes" "want:Pawn Evaluation Hashtables set to 18 kbytes" \
    "log:Resetting hash"

# The prompt shows when the engine waits for input. Before the first line it
# shows only at a terminal: an interface that pipes "uci" as its first line
# must read nothing else.
# wait_for_output FILE TEXT: waits (at most 10 s) until TEXT is in FILE.
wait_for_output() {
    local i
    for i in $(seq 1 200); do
        grep -q -F -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}
CASE="prompt after start-up at a terminal"
CASES=$((CASES + 1))
if command -v script >/dev/null; then
    rm -f "$WORK/tty_in"
    mkfifo "$WORK/tty_in"
    (cd "$WORK" && exec script -qec "./morvik test" /dev/null <"$WORK/tty_in" >"$WORK/tty_out" 2>&1) &
    tty_pid=$!
    exec 4>"$WORK/tty_in"
    wait_for_output "$WORK/tty_out" "W<1>-> " || fail "no prompt at a terminal"
    printf 'quit\n' >&4
    exec 4>&-
    wait "$tty_pid"
else
    echo "script (bsdutils) missing: terminal case skipped"
fi
CASE="piped: no prompt before the first line, one after it"
CASES=$((CASES + 1))
rm -f "$WORK/pipe_in"
mkfifo "$WORK/pipe_in"
(cd "$WORK" && exec ./morvik test <"$WORK/pipe_in" >"$WORK/pipe_out" 2>&1) &
pipe_pid=$!
exec 4>"$WORK/pipe_in"
wait_for_output "$WORK/pipe_out" "Size of black learnfile" || fail "no start-up messages"
# Time for the engine to reach its idle wait, where the prompt used to show.
sleep 0.3
grep -q -F -- "-> " "$WORK/pipe_out" && fail "prompt before the first line"
printf 'force\n' >&4
wait_for_output "$WORK/pipe_out" "W<1>-> " || fail "no prompt after the first line"
printf 'quit\n' >&4
exec 4>&-
wait "$pipe_pid"
CASE="prompt after moves"
CASES=$((CASES + 1))
run_until_idle $'force\ne2e4\ne7e5\ng1f3\n' "B<2>-> "
CASE="prompt in edit mode"
CASES=$((CASES + 1))
run_until_idle $'edit\nKe4\n' "E> "

finish
