#!/usr/bin/env bash
# Command-level details through the real engine: the exact texts of parse
# errors in both dialects, "name" with and without text, and Fischer Random
# positions given with file-letter castling rights under a decimal level.
source "$(dirname "$0")/helpers.bash" "$1" "$2"
source "$(dirname "$0")/wait_helpers.bash"

HELLO=$'Error {Error on input}: parse error, unexpected STRING\n'
PROMO=$'Error {Error on input}: parse error, unexpected STRING, expecting ENDL\n'
NAME='Error {Error on input}: parse error, unexpected ENDL, expecting STRING'

for dialect in console xboard; do
    prefix=""
    [ $dialect = xboard ] && prefix=$'xboard\nprotover 2\n'
    check "$dialect: hello, e7e8Q and a bare name give one message and one log record each" \
        "${prefix}"$'hello\ne7e8Q\nname\nname Some Engine\nquit\n' status:0 \
        "want:$HELLO" "want:$PROMO" "want:$NAME" \
        "log:Command received: hello" "log:Command received: e7e8Q" "log:Command received: name Some Engine" \
        "not:Move not found" "not:Command not accepted"
    [ "$(count_in_output 'Error {Error on input}')" = 3 ] ||
        fail "expected three parse-error messages, got $(count_in_output 'Error {Error on input}')"
done

check "console: Fischer Random set-up with HAha, both castlings" \
    $'variant fischerandom\nsetboard r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w HAha - 0 1\nforce\nd\nO-O\nO-O-O\nd\nquit\n' \
    status:0 "want:r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -" \
    "want:2kr3r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w - -" "not:Error" "not:Move not found"

CASE="xboard 2: Fischer Random HAha set-up and level 0 0:15 0.1, the engine moves"
CASES=$((CASES + 1))
run_then_quit $'xboard\nprotover 2\nnew\nvariant fischerandom\nsetboard qrbkrnnb/pppppppp/8/8/8/8/PPPPPPPP/QRBKRNNB w EBeb - 0 1\nlevel 0 0:15 0.1\ntime 1500\notime 1500\npost\ngo\n' "move "
[ "$STATUS" = 0 ] || fail "exit status $STATUS"
[[ $OUT != *"Error"* ]] || fail "an error: $OUT"
grep -q -E '^move ([a-h][1-8][a-h][1-8]|O-O|O-O-O)$' <<<"$OUT" || fail "no move announced"

HELP_TEXT='analyze - Enter analyze mode (<exit> to quit)
bench <level> - Run the built-in benchmark
black - Set black to move in the current position
bye - Exit the program 
d - Display the current board
easy - Disable pondering
elo <rating> - Play at that rating (1200-2600); elo off plays at full strength
force - Entering 2-player mode. Computer stops playing
fritz - Switch to xboard mode with Chessbase extensions
go - Computer plays for the side to move
hard - Enable pondering
hash <size> - Sets the size of the transposition hashtable in kbytes
hint - Show a hint
level <moves> <time> <inc> - Set the time controls
new - Start a new game
nopost - Disable printing the principle variation
off - Entering 2-player mode. Computer stops playing
on - Computer plays for the side to move
post - Show the principle variation
quit - Exit the program
remove - Take back a complete move
reset - Reset hashtables
save <filename> - Save the current game in a PGN file
sd <depth> - Search <depth> ply per move
setboard <fen> - Set the board position
shash <size> - Sets the size of the evaluation hashtable in kbytes
st <time> - Search <time> seconds per move
test <time> <filename> - Execute testsuite with <time> seconds per position
time <time> - Set the time left on the clock (centiseconds)
undo - Takes back a move
white - Set white to move in the current position
xboard - Switch to xboard mode
Enter moves in coordinate notation, e.g., e2e4, e7e8Q'

check "console: the whole help text, shown and not logged" $'help\nquit\n' status:0 \
    "want:$HELP_TEXT" "nolog:Search <depth> ply per move"

finish
