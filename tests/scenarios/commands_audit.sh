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

finish
