#!/bin/bash
# Soak matches: Morvik under the xboard GUI (headless, -xexit -autoCallFlag
# true -testClaims true) against the Debian engines fairymax, phalanx,
# hoichess and gnuchess at several time controls, pondering on for both sides
# in half of the matches, and Fischer Random against fairy-stockfish. Prints
# per control the score and the counts of what must never happen: time
# forfeits, illegal moves, false claims, crashes, and Morvik's lines starting
# with "Error"; the opponents' own time forfeits; and the average share of
# its clock Morvik used per game.
# Not run by CI: a full soak takes hours.
#
#   tools/soak/run-soak.sh [games-per-match] [morvik-binary] [out-dir]
#
# games-per-match (default 10) games are played against every opponent at
# every control: 5 controls x 4 opponents x 10 = 200 games, plus 10 in Fischer
# Random. Morvik is xboard's first engine in the first half of a match and
# its second engine in the other half; xboard alternates the colours from game
# to game (a single game is played by the first engine as White, and the slot
# alternates over the opponents). Pondering ("hard" to both engines) is on
# against the second half of the opponents.
# Environment:
#   SOAK_CONTROLS   controls to play (default: all), from
#                   1min 2min+1s 40/20s st10 5s+0.1s frc; "name:N" plays N
#                   games per opponent at that control instead of the
#                   games-per-match argument (e.g. "5s+0.1s:40 st10:1")
#   SOAK_OPPONENTS  opponents (default: fairymax gnuchess phalanx hoichess;
#                   the second half of the list plays with pondering)
#   SOAK_MAX_MOVES  adjudicate a draw after this many moves (default 0: never);
#                   only for short trial runs of the script itself
#   SOAK_NICE       niceness of the matches (default 10)
set -u
GAMES_DEFAULT=${1:-10}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
MORVIK=$(readlink -f "${2:-$ROOT/build/release/morvik}")
OUT=$(mkdir -p "${3:-$ROOT/build/soak}" && readlink -f "${3:-$ROOT/build/soak}")
CONTROLS=${SOAK_CONTROLS:-"1min 2min+1s 40/20s st10 5s+0.1s frc"}
OPPONENTS=${SOAK_OPPONENTS:-"fairymax gnuchess phalanx hoichess"}
MAX_MOVES=${SOAK_MAX_MOVES:-0}
NICE=${SOAK_NICE:-10}

# Control name -> xboard options | kind | base seconds | increment seconds.
declare -A CONTROL=(
    [1min]="-tc 1 -inc 0|sd|60|0"
    [2min+1s]="-tc 2 -inc 1|sd|120|1"
    [40/20s]="-mps 40 -tc 0:20|mps|20|0"
    [st10]="-searchTime 0:10|st|10|0"
    [5s+0.1s]="-tc 0:05 -inc 0.1|sd|5|0.1"
    [frc]="-tc 1 -inc 1 -variant fischerandom|sd|60|1"
)
# Opponent name -> command line.
declare -A ENGINE=(
    [fairymax]=/usr/games/fairymax
    [phalanx]=/usr/games/phalanx
    [hoichess]=/usr/games/hoichess
    [gnuchess]=/usr/games/gnuchess
    [fairy-stockfish]=/usr/games/fairy-stockfish
)
# Features xboard takes as sent by an opponent. GNU Chess 6.2.7 answers
# "protover 2" only when the next command arrives, after xboard has given up
# waiting; not knowing "sigint=0", xboard then interrupts it before every move,
# and GNU Chess takes the signal for a terminal event and stops answering.
declare -A FEATURES=(
    [gnuchess]="sigint=0"
)

for tool in xvfb-run /usr/games/xboard "$MORVIK"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xboard xvfb)"; exit 2; }
done
FRC_OPPONENT=fairy-stockfish
[ -x /usr/games/fairy-stockfish ] || { FRC_OPPONENT=fairymax; echo "fairy-stockfish missing: Fischer Random against fairymax"; }

# play DIR GAMES FIRST SECOND PONDER OPTIONS...: one xboard match.
play() {
    local dir=$1 games=$2 first=$3 second=$4 ponder=$5
    shift 5
    local extra=()
    [ "$MAX_MOVES" -gt 0 ] && extra=(-adjudicateDrawMoves "$MAX_MOVES")
    (cd "$dir" && nice -n "$NICE" xvfb-run -a /usr/games/xboard -noGUI -xexit \
        -autoCallFlag true -testClaims true -mg "$games" "$@" -ponderNextMove "$ponder" \
        -fcp "$first" -fd "$dir" -scp "$second" -sd "$dir" "${extra[@]}" \
        -settingsFile "$dir/xboardrc" -saveSettingsFile "$dir/xboardrc" \
        -sgf "$dir/games.pgn" -debug -nameOfDebugFile "$dir/xboard.debug" >/dev/null 2>&1)
}

# clock_share KIND BASE INC SIDE DEBUG: per game of the debug file, the
# share of the clock Morvik (engine SIDE, "first" or "second") used: the
# time from the last line sent to it to its move, summed, over the time the
# control gave it for as many moves. One line per game.
clock_share() {
    awk -v kind="$1" -v base="$2" -v inc="$3" -v side="$4" '
        function flush() {
            if (moves > 0) {
                if (kind == "mps") avail = base * 1000 * int((moves + 39) / 40)
                else if (kind == "st") avail = base * 1000 * moves
                else avail = (base + inc * moves) * 1000
                printf "%.4f\n", used / avail
            }
            used = 0; moves = 0
        }
        $2 == ">" side && $4 == "new" { flush(); next }
        $2 == ">" side { sent = $1 }
        $2 == "<" side && $4 == "move" { used += $1 - sent; moves++ }
        END { flush() }' "$5"
}

# tally DIR SIDE: counts of one match (Morvik is engine SIDE) as
# "games score forfeits illegal false crashes opponent-forfeits errors".
tally() {
    local dir=$1 side=$2
    awk '
        /^\[White "/ { white = $0 }
        /^\[Result "/ { result = $2; gsub(/[\]"]/, "", result) }
        /^\{/ || / \{/ { last = $0 }
        /(1-0|0-1|1\/2-1\/2|\*)[ \t]*$/ && !/^\[/ {
            games++
            ours = (white ~ /Morvik/)
            lost = (result == "1-0" && !ours) || (result == "0-1" && ours)
            if ((result == "1-0" && ours) || (result == "0-1" && !ours)) score += 1
            else if (result == "1/2-1/2") score += 0.5
            c = tolower(last)
            if (lost && c ~ /on time|flag|forfeit/) forfeit++
            if (!lost && result != "1/2-1/2" && c ~ /on time|flag|forfeit/) opp_forfeit++
            if (lost && c ~ /illegal/) illegal++
            if (lost && c ~ /false/) falseclaim++
            if (lost && c ~ /crash|exit|died|disconnect/) crash++
        }
        END { printf "%d %.1f %d %d %d %d %d", games, score, forfeit, illegal, falseclaim, crash, opp_forfeit }' "$dir/games.pgn" 2>/dev/null
    local label
    [ "$side" = first ] && label="<first : Error" || label="<second: Error"
    echo " $(grep -c -F -- "$label" "$dir/xboard.debug" 2>/dev/null || echo 0)"
}

mkdir -p "$OUT"
cp "$ROOT/data/morvik.ini" "$OUT/morvik.ini"
printf '%-9s %6s %7s %9s %8s %7s %8s %9s %7s %11s\n' control games score forfeits illegal false crashes opp-flags Error clock-used
for entry in $CONTROLS; do
    name=${entry%%:*}
    GAMES=$GAMES_DEFAULT
    [ "$entry" != "$name" ] && GAMES=${entry#*:}
    [ -n "${CONTROL[$name]:-}" ] || { echo "unknown control $name"; exit 2; }
    IFS='|' read -r options kind base inc <<<"${CONTROL[$name]}"
    opponents=$OPPONENTS
    [ "$name" = frc ] && opponents=$FRC_OPPONENT
    read -r -a opps <<<"$opponents"
    total=(0 0 0 0 0 0 0 0)
    shares=()
    for i in "${!opps[@]}"; do
        opp=${opps[i]}
        ponder=false
        [ "$i" -ge $(( (${#opps[@]} + 1) / 2 )) ] && ponder=true
        [ "${#opps[@]}" -eq 1 ] && ponder=true
        first=$(( (GAMES + 1) / 2 )); second=$(( GAMES / 2 ))
        if [ "$GAMES" -eq 1 ] && [ $((i % 2)) -eq 1 ]; then first=0; second=1; fi
        for side in first second; do
            n=${!side}
            [ "$n" -gt 0 ] || continue
            dir="$OUT/${name//\//-}/$opp-$side"
            rm -rf "$dir"; mkdir -p "$dir"
            cp "$OUT/morvik.ini" "$dir/"
            # Morvik reads morvik.ini from its working folder and logs next to its path.
            ln -sf "$MORVIK" "$dir/morvik"
            read -r -a optv <<<"$options"
            feat=${FEATURES[$opp]:-}
            if [ -n "$feat" ]; then
                [ "$side" = first ] && optv+=(-secondFeatures "$feat") || optv+=(-firstFeatures "$feat")
            fi
            if [ "$side" = first ]; then
                play "$dir" "$n" "$dir/morvik morvik" "${ENGINE[$opp]}" "$ponder" "${optv[@]}"
            else
                play "$dir" "$n" "${ENGINE[$opp]}" "$dir/morvik morvik" "$ponder" "${optv[@]}"
            fi
            read -r -a t <<<"$(tally "$dir" "$side")"
            for k in 0 1 2 3 4 5 6 7; do total[k]=$(awk "BEGIN { print ${total[k]} + ${t[k]:-0} }"); done
            while read -r s; do [ -n "$s" ] && shares+=("$s"); done < <(clock_share "$kind" "$base" "$inc" "$side" "$dir/xboard.debug")
            echo "  $name vs $opp, Morvik $side engine, ponder $ponder: games ${t[0]:-0}, score ${t[1]:-0}" >&2
        done
    done
    share=$(printf '%s\n' "${shares[@]}" | awk 'NF { s += $1; n++ } END { if (n) printf "%.1f%%", 100 * s / n; else print "-" }')
    printf '%-9s %6s %7s %9s %8s %7s %8s %9s %7s %11s\n' "$name" "${total[0]}" "${total[1]}" "${total[2]}" \
        "${total[3]}" "${total[4]}" "${total[5]}" "${total[6]}" "${total[7]}" "$share"
done
