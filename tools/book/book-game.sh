#!/bin/bash
# Plays games under the xboard GUI (headless) between Morvik with its shipped
# book (data/morvikW.obp, data/morvikB.obp) and Fairy-Max, then reads Morvik's
# log and lists, game by game, each own move: from the book (no search, 0
# nodes) or searched, with the time from the last command to the move.
# Checks that every game opens from the book at once, that the engine then
# leaves the book and searches, and that after six searches without a book
# move the book is not asked again in that game.
#
#   tools/book/book-game.sh [games] [morvik-binary] [out-dir] [tc]
set -u
GAMES=${1:-4}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
MORVIK=$(readlink -f "${2:-$ROOT/build/release/morvik}")
OUT=${3:-$ROOT/build/book-game}
TC=${4:-0:30}
FAIRY=${FAIRYMAX:-/usr/games/fairymax}

for tool in xvfb-run /usr/games/xboard "$FAIRY" "$MORVIK"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xboard fairymax xvfb)"; exit 2; }
done
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
rm -f "$OUT"/games.pgn "$OUT"/xboard.debug "$OUT"/morvik.log
cp "$ROOT/data/morvik.ini" "$ROOT/data/morvikW.obp" "$ROOT/data/morvikB.obp" "$OUT/"
# Started as ./morvik in its folder: the log is morvik.log beside the book.
ln -sf "$MORVIK" "$OUT/morvik"

(cd "$OUT" && xvfb-run -a /usr/games/xboard -noGUI -xexit -autoCallFlag true -mg "$GAMES" -tc "$TC" -inc 0 \
    -fcp "./morvik morvik" -fd "$OUT" -scp "$FAIRY" -sd "$OUT" \
    -sgf "$OUT/games.pgn" -debug -nameOfDebugFile "$OUT/xboard.debug" >/dev/null 2>&1)

[ -s "$OUT/morvik.log" ] || { echo "no engine log in $OUT"; exit 1; }

# One row per own move: game, move, kind (book/search), nodes, milliseconds
# from the last command received; then a summary and the checks per game.
awk '
function flush_game() {
    if (own == 0) return
    printf "game %d: %d own moves; book:%s\n", shown, own, book_line
    if (first_kind != "book") { printf "  FAIL: the first own move was searched\n"; bad++ }
    if (searched == 0) { printf "  FAIL: the engine never left the book\n"; bad++ }
    if (late_book) { printf "  FAIL: the book was asked after six searches without a book move\n"; bad++ }
    printf "  book moves answered in at most %d ms; first search at own move %d; after six searches without a book move the book stayed off: %s\n",
        max_book_ms, first_search, (streak_reached ? (late_book ? "no" : "yes") : "not reached")
}
/^--- at [0-9]+ ---$/ { now = $3; next }
/^Command received: new$/ { flush_game(); game++; own = 0; book_line = ""; first_kind = ""; searched = 0;
    late_book = 0; streak = 0; streak_reached = 0; max_book_ms = 0; first_search = 0; asked = 0; next }
/^Command received: / { last_cmd = now; asked = 0; next }
/^bookmove: / { asked = 1; if (streak >= 6) late_book = 1; next }
/^move / {
    if (own == 0) shown++
    mv = $2; own++; ms = now - last_cmd; pending = 1; next
}
/^Nodes: / && pending {
    pending = 0; nodes = $2
    kind = (nodes == 0 && asked) ? "book" : "search"
    if (own == 1) first_kind = kind
    if (kind == "book") { book_line = book_line " " mv; streak = 0; if (ms > max_book_ms) max_book_ms = ms }
    else { searched++; if (!first_search) first_search = own; streak++; if (streak >= 6) streak_reached = 1 }
    printf "  game %d own move %2d %-6s %-6s nodes %9d  %5d ms\n", shown, own, mv, kind, nodes, ms
    next
}
END { flush_game(); exit bad > 0 }
' "$OUT/morvik.log"
status=$?
echo "games: $(grep -c '^\[Result ' "$OUT/games.pgn" 2>/dev/null || echo 0) (asked $GAMES); PGN in $OUT/games.pgn"
grep -h '^1\. ' "$OUT/games.pgn" 2>/dev/null | cut -c1-60 | sed 's/^/  opening: /'
exit $status
