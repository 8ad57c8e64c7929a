#!/bin/bash
# Strength matches under the xboard GUI (headless, under Xvfb): Morvik's two
# search profiles against each other and against the Debian engines, at
# 40 moves in 20 s and at 10 s + 0.1 s per move. Prints for every pairing the
# score, the Elo difference with its 95 % error bar, the average depth per
# move of each side, and what must never happen (time forfeits, illegal
# moves, false claims, crashes). Not part of CI: a full run takes hours.
#
#   tools/strength/run-strength.sh [-g games] [-t 40/20|10+0.1] [-b binary]
#                                  [-B reference-binary] [-f first-opening]
#                                  [-j parallel-matches] [-n] [-o out-dir] [pairing ...]
#   tools/strength/run-strength.sh -s A B tc games.pgn ...
#
# The second form plays nothing: it adds up the games (PGN, or gzipped PGN)
# of several runs of one pairing, say parts of a long match played in
# different sessions with the same build, and prints them as one match.
#
# A pairing is "A-B" with A and B among modern, classic, ref, phalanx,
# gnuchess, sjeng, hoichess and fairymax ("ref" is the modern profile of the
# -B binary, for a before/after match of a change); the default list plays the modern profile
# against the classic one and against every peer. Without -t both time
# controls are played. Games start from tools/strength/openings.pgn, each
# opening twice with the colours reversed, from the first one on or, with -f N,
# from the N-th on (the list wraps round), so that the next part of a match
# played in several runs goes on with the openings where the last part
# stopped. With -j N the games of a pairing are split into N matches played
# side by side (no pondering, so each needs about one core), each starting
# further down the opening list, and added up. Run it niced on a shared machine:
#   nice -n 10 tools/strength/run-strength.sh -g 100 modern-classic
set -u
usage() { sed -n '2,/^set -u/{/^set -u/!p}' "$0"; exit 2; }
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
GAMES=100
TCS=""
BIN=$ROOT/build/release/morvik
OUT=$ROOT/build/strength
REF=""
SUMMARY=0
FIRST=1
JOBS=1
NO_BOOK=0
while getopts "g:t:b:B:f:o:j:ns" opt; do
    case $opt in
        g) GAMES=$OPTARG ;;
        t) TCS="$TCS $OPTARG" ;;
        b) BIN=$OPTARG ;;
        o) OUT=$OPTARG ;;
        B) REF=$OPTARG ;;
        f) FIRST=$OPTARG ;;
        j) JOBS=$OPTARG ;;
        n) NO_BOOK=1 ;;
        s) SUMMARY=1 ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
case $FIRST in ''|*[!0-9]*) usage ;; esac
case $JOBS in ''|*[!0-9]*|0) usage ;; esac
PAIRINGS=${*:-modern-classic modern-phalanx modern-gnuchess modern-sjeng modern-hoichess modern-fairymax}
TCS=${TCS:-40/20 10+0.1}
OPENINGS=$ROOT/tools/strength/openings.pgn
BIN=$(readlink -f "$BIN")
[ -n "$REF" ] && REF=$(readlink -f "$REF")

[ "$SUMMARY" = 1 ] || for tool in xvfb-run /usr/games/xboard "$BIN"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (make build; make strength-deps)"; exit 2; }
done

# Command line of a player; Morvik reads morvik.ini from its own directory.
engine_command() {
    case $1 in
        modern|classic) echo "$BIN" ;;
        ref) [ -n "$REF" ] && echo "$REF" ;;
        phalanx) echo "/usr/games/phalanx -l-" ;;
        gnuchess) echo "/usr/games/gnuchess" ;;
        sjeng) echo "/usr/games/sjeng" ;;
        hoichess) echo "/usr/games/hoichess -x" ;;
        fairymax) echo "/usr/games/fairymax" ;;
        *) return 1 ;;
    esac
}

# Features xboard takes as sent by a player. GNU Chess 6.2.7 answers
# "protover 2" only when the next command arrives, after xboard has given up
# waiting; not knowing "sigint=0", xboard would interrupt it before every move,
# and GNU Chess takes the signal for a terminal event and stops answering.
engine_features() {
    case $1 in
        gnuchess) echo "sigint=0" ;;
        *) echo "" ;;
    esac
}

# Working directory of a player: Morvik gets the shipped setup with its
# profile, its opening book and the tables that data/morvik.ini names (as
# "make run" plays; the peers use their own books too), but no learning
# (every game starts from the same knowledge) and no log (both Morvik
# players would write the same one). With -n Morvik plays without its book.
player_dir() {  # $1 = player, $2 = pairing directory, $3 = slot
    local dir=$2/$3-$1 book
    mkdir -p "$dir"
    case $1 in
        modern|classic|ref)
            grep -v '^search \|^learning \|^log \|^tbpath \|^end' "$ROOT/data/morvik.ini" > "$dir/morvik.ini"
            # The table folders named relative to data/, made absolute.
            grep '^tbpath ' "$ROOT/data/morvik.ini" | sed "s|^tbpath ||; s|;|\n|g" |
                sed "s|^\([^/]\)|$ROOT/data/\\1|" | paste -sd ';' | sed '/^$/d; s|^|tbpath |' >> "$dir/morvik.ini"
            printf 'search %s\nlearning 0\nlog off\nend\n' "${1/ref/modern}" >> "$dir/morvik.ini"
            if [ "$NO_BOOK" = 0 ]; then
                for book in "$ROOT"/data/*.obp; do ln -sf "$book" "$dir/"; done
            fi ;;
    esac
    echo "$dir"
}

# xboard's time-control options for "40/20" (moves/seconds) or "10+0.1".
tc_options() {
    case $1 in
        */*) echo "-mps ${1%%/*} -tc 0:$(printf %02d "${1##*/}") -inc -1" ;;
        *+*) echo "-mps 0 -tc 0:$(printf %02d "${1%%+*}") -inc ${1##*+}" ;;
        *) return 1 ;;
    esac
}

# Score, Elo with error bar, depth per move and faults of one pairing's PGN.
summarise() {  # $1 = pgn, $2 = first player, $3 = second player, $4 = tc, $5 = debug file
    awk -v A="$2" -v B="$3" -v TC="$4" -v DEBUG="$5" '
    function flush(   n, i, c, tok, inb, moves, who, d, rest) {
        if (white == "") return
        games++
        sa = (white == A) ? 1 : 0
        if (result == "1-0") { if (sa) { w++ } else { l++ } }
        else if (result == "0-1") { if (sa) { l++ } else { w++ } }
        else if (result == "1/2-1/2") { d++ ; draws++ }
        else unfinished++
        last = tolower(endcomment)
        if (last ~ /on time|forfeit/) forfeits++
        if (last ~ /illegal/) illegal++
        if (last ~ /false/) falseclaims++
        if (last ~ /crash|exit|disconnect|terminat/) crashes++
        # Moves and the {score/depth time} comments xboard adds to engine moves
        n = length(text); moves = 0; tok = ""
        for (i = 1; i <= n; i++) {
            c = substr(text, i, 1)
            if (c == "{") { inb = 1; tok = ""; continue }
            if (c == "}") {
                inb = 0
                if (match(tok, /^[-+]?[#0-9.]+\/[0-9]+/)) {
                    rest = substr(tok, 1, RLENGTH); sub(/^[^\/]*\//, "", rest)
                    who = (moves % 2 == 1) ? white : black
                    if (who == A) { da += rest; na++ } else { db += rest; nb++ }
                }
                tok = ""; continue
            }
            if (inb) { tok = tok c; continue }
            if (c ~ /[ \n]/) {
                if (tok ~ /^[a-hKQRBNO][a-h1-8xO=+#QRBN-]*$/) moves++
                tok = ""; continue
            }
            tok = tok c
        }
        white = ""; black = ""; result = ""; text = ""; endcomment = ""
    }
    /^\[White "/ { flush(); white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white); next }
    /^\[Black "/ { black = $0; sub(/^\[Black "/, "", black); sub(/"\]$/, "", black); next }
    /^\[Result "/ { result = $0; sub(/^\[Result "/, "", result); sub(/"\]$/, "", result); next }
    /^\[/ { next }
    { text = text " " $0 " "
      if (match($0, /\{[^}]*\} *(1-0|0-1|1\/2-1\/2|\*) *$/)) endcomment = substr($0, RSTART, RLENGTH) }
    END {
        flush()
        n = w + l + draws
        printf "%-8s %-9s vs %-9s games %d: +%d -%d =%d", TC, A, B, games, w, l, draws
        if (n > 0) {
            p = (w + draws / 2) / n
            printf "  score %.1f/%d (%.1f%%)", w + draws / 2, n, 100 * p
            var = (w * (1 - p) ^ 2 + draws * (0.5 - p) ^ 2 + l * p ^ 2) / n
            s = sqrt(var / n)
            printf "  Elo %s [%s, %s]", elo(p), elo(p - 1.96 * s), elo(p + 1.96 * s)
        }
        printf "\n"
        printf "         depth per move: %s %s, %s %s\n", A, avg(da, na), B, avg(db, nb)
        printf "         time forfeits %d, illegal moves %d, false claims %d, crashes %d, unfinished %d\n",
               forfeits, illegal, falseclaims, crashes + 0, unfinished
        bad += forfeits + illegal + falseclaims + crashes + unfinished
        exit bad > 0
    }
    function elo(q) {
        if (q <= 0) return "-inf"
        if (q >= 1) return "+inf"
        return sprintf("%+.0f", -400 * log(1 / q - 1) / log(10))
    }
    function avg(sum, count) { return count ? sprintf("%.1f", sum / count) : "-" }
    ' "$1"
}

if [ "$SUMMARY" = 1 ]; then
    [ $# -ge 4 ] || usage
    a=$1; b=$2; tc=$3; shift 3
    all=$(mktemp); trap 'rm -f "$all"' EXIT
    for f in "$@"; do
        case $f in *.gz) zcat "$f" ;; *) cat "$f" ;; esac || exit 2
    done > "$all"
    summarise "$all" "$a" "$b" "$tc" ""
    exit
fi

status=0
mkdir -p "$OUT"
OUT=$(readlink -f "$OUT")  # xboard runs in the pairing's folder
OPENING_COUNT=$(grep -c '^\[Event ' "$OPENINGS")

# The opening list from the $2-th opening on (the ones before it appended)
# into the file $1.
rotate_openings() {  # $1 = file, $2 = first opening
    awk -v first="$2" '/^\[Event / { n++ } { if (n >= first) print; else head = head $0 "\n" }
        END { printf "\n%s", head }' "$OPENINGS" > "$1"
}

# Plays $3 games of the pairing $1-$2 at the xboard options $4 in the folder
# $5, from the $6-th opening on; the games go to $5/games.pgn.
play_part() {  # $1 $2 = players, $3 = games, $4 = tc options, $5 = folder, $6 = first opening
    local a=$1 b=$2 games=$3 opts=$4 dir=$5 first=$6 ca cb da db fa fb openings
    ca=$(engine_command "$a"); cb=$(engine_command "$b")
    mkdir -p "$dir"
    da=$(player_dir "$a" "$dir" first); db=$(player_dir "$b" "$dir" second)
    openings=$dir/openings.pgn
    rotate_openings "$openings" "$first"
    local features=()
    fa=$(engine_features "$a"); [ -n "$fa" ] && features+=(-firstFeatures "$fa")
    fb=$(engine_features "$b"); [ -n "$fb" ] && features+=(-secondFeatures "$fb")
    # xboard alternates the colours from game to game; every opening is
    # played twice, once with each colour.
    # shellcheck disable=SC2086
    (cd "$dir" && xvfb-run -a /usr/games/xboard -noGUI -xexit -autoCallFlag true -testClaims true \
        -ponderNextMove false -pgnExtendedInfo true -mg "$games" $opts \
        -lgf "$openings" -lgi -2 -rewindIndex "$OPENING_COUNT" -td 0 \
        -fcp "$ca" -fd "$da" -fn "$a" -scp "$cb" -sd "$db" -sn "$b" "${features[@]}" \
        -sgf "$dir/games.pgn" -debug -nameOfDebugFile "$dir/xboard.debug" >/dev/null 2>&1)
}

# Every player of every pairing must be there before the first game starts,
# not only when its turn comes hours later.
[ "$SUMMARY" = 1 ] || for pairing in $PAIRINGS; do
    for player in "${pairing%%-*}" "${pairing#*-}"; do
        cmd=$(engine_command "$player") || { echo "bad pairing $pairing"; exit 2; }
        command -v "${cmd%% *}" >/dev/null || { echo "missing ${cmd%% *} (make strength-deps installs the peers)"; exit 2; }
    done
done

for tc in $TCS; do
    opts=$(tc_options "$tc") || { echo "bad time control $tc"; exit 2; }
    for pairing in $PAIRINGS; do
        a=${pairing%%-*}; b=${pairing#*-}
        engine_command "$a" >/dev/null && engine_command "$b" >/dev/null || { echo "bad pairing $pairing"; exit 2; }
        dir=$OUT/${pairing}_${tc//\//-}
        rm -rf "$dir"; mkdir -p "$dir"
        if [ "$JOBS" -le 1 ]; then
            play_part "$a" "$b" "$GAMES" "$opts" "$dir" "$FIRST"
        else
            # JOBS matches side by side, each an even share of the games and
            # its own stretch of the opening list; their games are added up.
            per=$(( (GAMES / JOBS + 1) / 2 * 2 ))
            [ "$per" -lt 2 ] && per=2
            left=$GAMES; first=$FIRST; k=0
            while [ "$left" -gt 0 ]; do
                n=$(( left < per ? left : per ))
                k=$((k + 1))
                play_part "$a" "$b" "$n" "$opts" "$dir/part-$k" $(( (first - 1) % OPENING_COUNT + 1 )) &
                first=$((first + n / 2)); left=$((left - n))
            done
            wait
            for part in "$dir"/part-*/; do cat "$part/games.pgn" 2>/dev/null; echo; done > "$dir/games.pgn"
            cat "$dir"/part-*/xboard.debug > "$dir/xboard.debug" 2>/dev/null
        fi
        summarise "$dir/games.pgn" "$a" "$b" "$tc" "$dir/xboard.debug" || status=1
    done
done
exit $status
