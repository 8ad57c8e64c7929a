#!/usr/bin/env bash
# Fritz mode and saving games as PGN through the real engine.
source "$(dirname "$0")/helpers.bash" "$1" "$2"

check "fritz mode stops on a command it does not handle" $'fritz\nforce\nnopost\nd\nquit\n' \
    status:0 "not:White to move" "log:Normal Termination" "nolog:Responding to command: force"

check "fritz: ? while idle, ponder on an impossible move" $'fritz\nforce\n?\nponder e2e5\nquit\n' \
    "want:Error (Morvik is not thinking on a move right now): ?" \
    "want:Error (Pondermove not possible): ponder" status:0

check "fritz logs only black, go, level and ponder" $'fritz\nforce\nlevel 40 5 0\nblack\nwhite\nquit\n' \
    "log:Responding to command: level" "log:Responding to command: black" \
    "nolog:Responding to command: white" "nolog:Responding to command: quit"

check "fritz: quit inside edit mode ends the engine (nothing is read after quit)" \
    $'fritz\nedit\n#\nKe4\nquit\n' status:0 "log:Normal Termination"

PGN_FILE="$WORK/game.pgn"
# Twenty-one plies with both castlings and an en passant capture.
GAME=$'force\ne2e4\nd7d5\ne4e5\nf7f5\ne5f6\ng8f6\ng1f3\nc8e6\nf1e2\nb8c6\nO-O\nd8d7\nd2d3\nO-O-O\nb1c3\nh7h6\nc1e3\ng7g5\nd1d2\nf8g7\na2a3\n'

check "save: tags, three move lines, castling and en passant" "${GAME}save $PGN_FILE"$'\nd\nquit\n' \
    "want:2kr3r/pppqp1b1/2n1bn1p/3p2p1/8/P1NPBN2/1PPQBPPP/R4RK1 b - -" status:0
PGN=$(cat "$PGN_FILE" 2>/dev/null)
CASE="saved PGN text"
EXPECTED='[Event ""]
[Site ""]
[Date "????.??.??"]
[Round ""]
[White "*"]
[Black "The Morvik"]
[Result "*"]

1. e4 d5 2. e5 f5 3. exf6 Nxf6 4. Nf3 Be6 5. Be2 Nc6 
6. O-O Qd7 7. d3 O-O-O 8. Nc3 h6 9. Be3 g5 10. Qd2 Bg7 
11. a3 *
'
[ "$PGN" = "${EXPECTED%$'\n'}" ] || fail "PGN text differs:
$PGN"

check "save twice to one file gives two games; an empty game has tags and *" \
    $'force\nsave '"$WORK/two.pgn"$'\ne2e4\nsave '"$WORK/two.pgn"$'\nquit\n' status:0
CASE="two games in one file"
[ "$(grep -c '^\[Event' "$WORK/two.pgn")" = 2 ] || fail "expected two games"
[ "$(sed -n 9p "$WORK/two.pgn")" = "*" ] || fail "the empty game must end with * on line 9"
[ "$(sed -n 19p "$WORK/two.pgn")" = "1. e4 *" ] || fail "second game's move text: $(sed -n 19p "$WORK/two.pgn")"

check "save into an unwritable place" $'save /nonexistent/dir/x.pgn\nquit\n' \
    "want:Could not open file /nonexistent/dir/x.pgn" status:0

finish
