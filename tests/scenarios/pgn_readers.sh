#!/usr/bin/env bash
# Saved games as other programs read them. The real engine saves a normal
# game, a set-up position with Black to move at move 23, a Fischer Random
# game with castling, a three-check game, a mate, a stalemate and a game ended
# by "result"; pgn-extract and chess.js (strict) then read every file without
# a warning and write the same moves. Either reader that is not installed is
# skipped with a note: `make test` installs both (pgn-extract from Debian,
# chess.js with npm into build/npm).
source "$(dirname "$0")/helpers.bash" "$1" "$2"
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)

# The file names start like a square, a keyword and a number.
SESSION='force
e2e4
d7d5
e4e5
f7f5
e5f6
g8f6
f1b5
c7c6
g1f3
c6b5
O-O
d8d6
save c3.pgn
new
setboard 4r1k1/1P6/8/8/8/8/4N3/1N2K3 b - - 3 23
force
e8e7
b1c3
g8h8
b7b8q
h8h7
save cases.pgn
new
variant fischerandom
setboard rkbnnqrb/pppppppp/8/8/8/8/PPPPPPPP/RKBNNQRB w KQkq - 0 1
force
d1c3
d8c6
d2d3
d7d6
c1d2
c8d7
O-O-O
O-O-O
save 3c.pgn
new
force
variant 3check
e2e3
f7f6
d1h5
g7g6
h5g6
h7g6
f1d3
g8h6
d3g6
save 3c.pgn
new
force
f2f3
e7e5
g2g4
d8h4
save 3c.pgn
new
setboard k7/8/8/8/3Q4/8/8/7K w - - 0 40
force
d4b6
save 3c.pgn
new
force
e2e4
result 1-0 {Black resigns}
save 3c.pgn
quit
'
check "seven games saved under names that start like a square, a keyword and a number" "$SESSION" \
    status:0 "not:Error" "not:It is not your turn" "want:0-1 {Black mates" "want:1/2-1/2 {Stalemate"

# The move text of each game: tags say what the position and variant were.
ROSTER='[Event ""]
[Site ""]
[Date "????.??.??"]
[Round ""]
[White "*"]
[Black "The Morvik"]'
expect_file() {
    CASE="contents of $1"
    CASES=$((CASES + 1))
    local text
    text=$(cat "$WORK/$1" 2>/dev/null) || { fail "no file $1"; return; }
    [ "$text" = "$2" ] || fail "saved text differs:
$text"
}
expect_file c3.pgn "$ROSTER"'
[Result "*"]

1. e4 d5 2. e5 f5 3. exf6 Nxf6 4. Bb5+ c6 5. Nf3 cxb5 
6. O-O Qd6 *'
expect_file cases.pgn "$ROSTER"'
[Result "*"]
[SetUp "1"]
[FEN "4r1k1/1P6/8/8/8/8/4N3/1N2K3 b - - 3 23"]

23... Re7 24. Nc3 Kh8 25. b8=Q+ Kh7 *'
expect_file 3c.pgn "$ROSTER"'
[Result "*"]
[Variant "Chess960"]
[SetUp "1"]
[FEN "rkbnnqrb/pppppppp/8/8/8/8/PPPPPPPP/RKBNNQRB w KQkq - 0 1"]

1. Nc3 Nc6 2. d3 d6 3. Bd2 Bd7 4. O-O-O O-O-O *

'"$ROSTER"'
[Result "1-0"]
[Variant "3check"]

1. e3 f6 2. Qh5+ g6 3. Qxg6+ hxg6 4. Bd3 Nh6 5. Bxg6+ 1-0

'"$ROSTER"'
[Result "0-1"]

1. f3 e5 2. g4 Qh4# 0-1

'"$ROSTER"'
[Result "1/2-1/2"]
[SetUp "1"]
[FEN "k7/8/8/8/3Q4/8/8/7K w - - 0 40"]

40. Qb6 1/2-1/2

'"$ROSTER"'
[Result "1-0"]

1. e4 1-0'

# Move numbers, moves and results of a file as one line per game.
move_text() {
    awk '/^\[Event /{ if (line != "") print line; line = ""; next }
         /^\[/ || /^$/ { next }
         { line = line " " $0 }
         END { if (line != "") print line }' "$1" | tr -s ' ' | sed 's/^ //; s/ $//'
}

PGN_EXTRACT=$(command -v pgn-extract || { [ -x /usr/games/pgn-extract ] && echo /usr/games/pgn-extract; })
for file in c3.pgn cases.pgn 3c.pgn; do
    CASE="pgn-extract reads $file"
    CASES=$((CASES + 1))
    [ -f "$WORK/$file" ] || { fail "no file $file"; continue; }
    if [ -z "$PGN_EXTRACT" ]; then
        echo "SKIP [$CASE]: pgn-extract is not installed (Debian package pgn-extract)"
        continue
    fi
    # It writes the games again in its own standard notation, warnings to stderr.
    "$PGN_EXTRACT" -s -w 1000 -o "$WORK/extracted.pgn" "$WORK/$file" 2>"$WORK/warnings"
    [ -s "$WORK/warnings" ] && fail "warnings: $(cat "$WORK/warnings")"
    [ "$(move_text "$WORK/extracted.pgn")" = "$(move_text "$WORK/$file")" ] ||
        fail "pgn-extract writes the moves otherwise:
$(move_text "$WORK/extracted.pgn")"
done

CHESSJS=${MORVIK_CHESSJS:-$SOURCE_DIR/build/npm/node_modules/chess.js}
for file in c3.pgn cases.pgn 3c.pgn; do
    CASE="chess.js reads $file"
    CASES=$((CASES + 1))
    [ -f "$WORK/$file" ] || { fail "no file $file"; continue; }
    if ! command -v node >/dev/null || [ ! -f "$CHESSJS/package.json" ]; then
        echo "SKIP [$CASE]: node or chess.js is missing (make chessjs installs it into build/npm)"
        continue
    fi
    node "$SOURCE_DIR/tests/scenarios/pgn_chessjs.cjs" "$CHESSJS" "$WORK/$file" >"$WORK/chessjs" 2>&1 ||
        fail "$(cat "$WORK/chessjs")"
done

finish
