#!/usr/bin/env bash
# Bad and heavy input through the real engine: random bytes, over-long lines,
# unbalanced comments, a flood of commands, and the end of standard input.
source "$(dirname "$0")/helpers.bash" "$1" "$2"

# Random bytes (fixed seed): reports or nothing, then the engine still answers.
# Braces are left out (an unbalanced comment is its own case below), and so
# are lines that would start a search or end the engine by chance.
RANDOM_BYTES=$(LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 20000; i++) {
        c = int(rand() * 255) + 1; if (c == 123 || c == 125) c = 32;
        if (rand() < 0.02) c = 10; printf "%c", c } }' |
    LC_ALL=C grep -a -v -E '^(go|on|edit|bye|quit|fritz|white|black|playother|variant|analyze|bench|test|learn|hash|shash|save|[a-h][1-8][a-h][1-8])')
check "random bytes, then a working command" "$RANDOM_BYTES"$'\nxboard\nprotover 2\nping 11\nquit\n' \
    "want:pong 11" status:0

LONG300=$(printf 'e2e4%.0s' {1..75})
LONG600=$(printf 'abcdefghij%.0s' {1..60})
check "lines longer than 255 and 511 characters" \
    "${LONG300}"$'\n'"${LONG600}"$'\n'"name ${LONG600}"$'\nxboard\nprotover 2\nping 12\nquit\n' \
    "want:pong 12" status:0

CASE="a comment inside a line, and an unbalanced one at the end"
CASES=$((CASES + 1))
run_until_idle $'xboard\nprotover 2\nping {comment} 13\nping 14 {\nquit\n' "EOF in comment"
[[ $OUT == *"pong 13"* ]] || fail "missing pong 13"
[[ $OUT != *"pong 14"* ]] || fail "pong 14 inside an unbalanced comment"

# A flood: thousands of commands queued far faster than the engine takes them.
FLOOD=$'xboard\nprotover 2\n'
for i in $(seq 1 3000); do FLOOD+="ping $i"$'\n'"bogus $i"$'\n'$'\n'; done
check "a flood of 9000 lines loses no command" "${FLOOD}quit"$'\n' status:0 "want:pong 3000"
CASE="pong count"
[ "$(grep -c '^pong ' <<<"$OUT")" = 3000 ] || fail "expected 3000 pongs, got $(grep -c '^pong ' <<<"$OUT")"

# A flood while the engine searches its own move: refusals and answers, then
# the last command is still carried out.
FLOOD=$'xboard\nprotover 2\nsd 3\ngo\n'
for i in $(seq 1 1500); do FLOOD+="bogus $i"$'\n'"ping $i"$'\n'"e2e4"$'\n'; done
check "a flood while thinking" "${FLOOD}force"$'\nping 99999\nquit\n' status:0 "want:pong 99999"

CASE="end of input leaves the engine idle"
CASES=$((CASES + 1))
run_until_idle $'force\nd\n' "White to move"

finish
