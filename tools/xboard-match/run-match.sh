#!/bin/bash
# Plays a short match under the xboard GUI (headless) between Morvik and Fairy-Max,
# then counts what must never happen: illegal moves, false claims, time forfeits
# and "Error" lines from Morvik.
#
#   tools/xboard-match/run-match.sh [games] [morvik-binary] [out-dir] [tc] [inc]
#
# Morvik plays first in odd games and second in even games (xboard alternates
# colours inside a match; the engines are swapped between two halves).
set -u
GAMES=${1:-10}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
MORVIK=${2:-$ROOT/build/release/morvik}
OUT=${3:-$ROOT/build/xboard-match}
TC=${4:-0:10}
INC=${5:-1}
FAIRY=${FAIRYMAX:-/usr/games/fairymax}

for tool in xvfb-run /usr/games/xboard "$FAIRY"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xboard fairymax xvfb)"; exit 2; }
done
mkdir -p "$OUT"
rm -f "$OUT"/*.pgn "$OUT"/*.debug
cp "$ROOT/data/morvik.ini" "$OUT/morvik.ini" 2>/dev/null || true
MORVIK_ABS=$(readlink -f "$MORVIK")

half() {  # $1 = games, $2 = first engine, $3 = second engine, $4 = tag
    (cd "$OUT" && xvfb-run -a /usr/games/xboard -noGUI -xexit -autoCallFlag true -testClaims true \
        -mg "$1" -tc "$TC" -inc "$INC" \
        -fcp "$2" -fd "$OUT" -scp "$3" -sd "$OUT" \
        -sgf "$OUT/games-$4.pgn" -debug -nameOfDebugFile "$OUT/xboard-$4.debug" >/dev/null 2>&1)
}

first=$(( (GAMES + 1) / 2 )); second=$(( GAMES / 2 ))
half "$first" "$MORVIK_ABS morvik" "$FAIRY" first
[ "$second" -gt 0 ] && half "$second" "$FAIRY" "$MORVIK_ABS morvik" second

cat "$OUT"/games-*.pgn > "$OUT/games.pgn" 2>/dev/null
results=$(grep -h '^\[Result ' "$OUT/games.pgn" | wc -l)
illegal=$(grep -hci 'illegal move' "$OUT"/games-*.pgn 2>/dev/null | paste -sd+ | bc)
false_claims=$(grep -hci 'false' "$OUT"/games-*.pgn 2>/dev/null | paste -sd+ | bc)
forfeits=$(grep -hci 'on time\|forfeit' "$OUT"/games-*.pgn 2>/dev/null | paste -sd+ | bc)
errors=$( { grep -hE '^[0-9]+ <first : Error' "$OUT/xboard-first.debug" 2>/dev/null;
            grep -hE '^[0-9]+ <second: Error' "$OUT/xboard-second.debug" 2>/dev/null; } | wc -l)
echo "games: $results (asked $GAMES)"
echo "Morvik score: $(cat "$OUT"/games-*.pgn | awk '/^\[White /{w=$0} /^\[Result /{r=$2; gsub(/[\]"]/,"",r); mw=(w ~ /[Mm]orvik/); if (r=="1-0") s+=mw; else if (r=="0-1") s+=!mw; else if (r=="1/2-1/2") s+=0.5} END{printf "%.1f", s}') / $results"
echo "illegal moves: ${illegal:-0}"
echo "false claims: ${false_claims:-0}"
echo "time forfeits: ${forfeits:-0}"
echo "Morvik lines starting with Error: $errors"
[ "$results" -eq "$GAMES" ] && [ "${illegal:-0}" -eq 0 ] && [ "${false_claims:-0}" -eq 0 ] \
    && [ "${forfeits:-0}" -eq 0 ] && [ "$errors" -eq 0 ]
