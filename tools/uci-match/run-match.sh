#!/bin/bash
# Plays Morvik in its UCI dialect through Debian's polyglot adapter under the
# xboard GUI (headless) against a Debian peer, in normal chess or Fischer
# Random: Fairy-Max in normal chess; in Fischer Random, which Fairy-Max does
# not list among its variants, Stockfish at skill level 0 through polyglot,
# then counts what must never happen (illegal moves, time forfeits, crashes,
# aborted games) and whether Morvik's thinking reached xboard (score/depth
# comments of its moves in the PGN).
#
#   tools/uci-match/run-match.sh [games] [variant] [tc] [inc] [morvik-binary] [out-dir]
#
#   variant: normal (default) or fischerandom (a random start position per game)
#
# Morvik plays first in odd games and second in even games (xboard alternates
# colours inside a match; the engines are swapped between two halves).
set -u
GAMES=${1:-20}
VARIANT=${2:-normal}
TC=${3:-0:10}
INC=${4:-1}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
MORVIK=${5:-$ROOT/build/release/morvik}
OUT=${6:-$ROOT/build/uci-match-$VARIANT}
FAIRY=${FAIRYMAX:-/usr/games/fairymax}
POLYGLOT=${POLYGLOT:-/usr/games/polyglot}
STOCKFISH=${STOCKFISH:-/usr/games/stockfish}

for tool in xvfb-run /usr/games/xboard "$FAIRY" "$POLYGLOT" "$STOCKFISH"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xboard polyglot fairymax xvfb)"; exit 2; }
done
mkdir -p "$OUT"
rm -f "$OUT"/*.pgn "$OUT"/*.debug "$OUT"/polyglot-*.log "$OUT"/*.log
cp "$ROOT/data/morvik.ini" "$OUT/morvik.ini" 2>/dev/null || true
cp "$ROOT"/data/*.obp "$OUT/" 2>/dev/null || true
MORVIK_ABS=$(readlink -f "$MORVIK")

# The adapter's setup: Morvik started as "morvik morvik" in the match folder
# (so morvik.ini there is its setup file), polyglot's own log beside it.
adapter_ini() {  # $1 = tag
    cat > "$OUT/morvik-uci-$1.ini" <<INI
[PolyGlot]
EngineName = Morvik-UCI
EngineDir = $OUT
EngineCommand = $MORVIK_ABS morvik
Log = true
LogFile = $OUT/polyglot-$1.log
Resign = false
[Engine]
Hash = 16
OwnBook = true
INI
    echo "$POLYGLOT $OUT/morvik-uci-$1.ini"
}

half() {  # $1 = games, $2 = first engine, $3 = second engine, $4 = tag
    (cd "$OUT" && nice -n 10 xvfb-run -a /usr/games/xboard -noGUI -xexit -autoCallFlag true -testClaims true \
        -variant "$VARIANT" -mg "$1" -tc "$TC" -inc "$INC" -showThinking true -pgnExtendedInfo true \
        -fcp "$2" -fd "$OUT" -scp "$3" -sd "$OUT" \
        -sgf "$OUT/games-$4.pgn" -debug -nameOfDebugFile "$OUT/xboard-$4.debug" >/dev/null 2>&1)
}

# The peer: Fairy-Max, or for Fischer Random a weakened Stockfish (UCI_Chess960
# is switched on by polyglot when xboard asks for the variant).
PEER=$FAIRY
if [ "$VARIANT" = fischerandom ]; then
    cat > "$OUT/stockfish-uci.ini" <<INI
[PolyGlot]
EngineName = Stockfish-skill0
EngineDir = $OUT
EngineCommand = $STOCKFISH
Resign = false
[Engine]
Threads = 1
Hash = 16
Skill Level = 0
INI
    PEER="$POLYGLOT $OUT/stockfish-uci.ini"
fi

first=$(( (GAMES + 1) / 2 )); second=$(( GAMES / 2 ))
half "$first" "$(adapter_ini first)" "$PEER" first
[ "$second" -gt 0 ] && half "$second" "$PEER" "$(adapter_ini second)" second

cat "$OUT"/games-*.pgn > "$OUT/games.pgn" 2>/dev/null
count() { grep -hoiE "$1" "$OUT/games.pgn" 2>/dev/null | wc -l; }
results=$(grep -h '^\[Result "[012]' "$OUT/games.pgn" | wc -l)
illegal=$(count 'illegal move')
forfeits=$(count 'on time|forfeit')
crashes=$(count 'exited|crash|died|terminated|disconnect')
# Morvik's moves with xboard's score/depth comment ({+0.25/9 1.3}).
thinking=$(grep -hoE '\{[-+]?[0-9.]+/[0-9]+' "$OUT/games.pgn" | wc -l)
thinking_lines=$(grep -hc "Adapter->GUI: [0-9]* [-+]*[0-9]* [0-9]* [0-9]*" "$OUT"/polyglot-*.log 2>/dev/null | paste -sd+ | bc)
echo "variant: $VARIANT, time control $TC + $INC"
echo "games finished: $results (asked $GAMES)"
echo "Morvik score: $(awk '/^\[White /{w=$0} /^\[Result /{r=$2; gsub(/[\]"]/,"",r); mw=(w ~ /[Mm]orvik/); if (r=="1-0") s+=mw; else if (r=="0-1") s+=!mw; else if (r=="1/2-1/2") s+=0.5} END{printf "%.1f", s}' "$OUT/games.pgn") / $results"
echo "illegal moves: $illegal"
echo "time forfeits: $forfeits"
echo "crashes or exits: $crashes"
echo "moves with score/depth comments (both engines): $thinking"
echo "Morvik thinking lines passed to xboard by polyglot: ${thinking_lines:-0}"
[ "$results" -eq "$GAMES" ] && [ "$illegal" -eq 0 ] && [ "$forfeits" -eq 0 ] && [ "$crashes" -eq 0 ] \
    && [ "$thinking" -gt 0 ]
