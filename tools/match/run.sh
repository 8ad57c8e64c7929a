#!/bin/bash
# Matches with morvik-match: the engines by name, their folders, the opening
# set and the results under one output folder.
#
#   tools/match/run.sh match A B [runner options]    e.g. match modern classic -games 2000
#   tools/match/run.sh sprt BASE [runner options]    this build's modern profile against
#                                                    the modern profile of revision BASE,
#                                                    SPRT [0, 5] unless -sprt is given
#   tools/match/run.sh gauntlet [PEER ...] [-- runner options]
#                                                    modern against each peer (default all)
#   tools/match/run.sh soak                          every game of the matches under OUT
#                                                    and Morvik's faults in them
#   tools/match/run.sh words PLAYER                  the runner's -engine words of a player
#
# Engines: modern, classic (this build over UCI), modern-hce (modern with the
# hand-written evaluation instead of the network), modern:FILE (modern with the
# network FILE, named modern-<FILE's base name>), modern-xb, classic-xb (the
# same over xboard), modern-elo<N> (modern at UCI_Elo N), base (the -B build),
# and the Debian peers phalanx, gnuchess, toga2, glaurung, ethereal,
# stockfish<N> (Stockfish at UCI_Elo N, e.g. stockfish2200).
# No engine uses its own book: every game starts from the opening set, each
# opening twice with the colours swapped. Every engine gets one thread and
# 64 MB of hash; a Morvik player's name ending in -t<N> (modern-t2,
# classic-xb-t4, base-t2) searches with N threads (UCI option Threads,
# xboard "cores N").
#
# Environment: BUILD (default build/release), OUT (build/match), TC (8+0.08),
# GAMES (1000; SPRT 20000), CONCURRENCY (cores), OPENINGS (data/openings.epd; empty:
# the start position, or the 960 start positions with -variant fischerandom).
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${BUILD:-$ROOT/build/release}" && pwd)
OUT=${OUT:-$ROOT/build/match}
TC=${TC:-8+0.08}
CONCURRENCY=${CONCURRENCY:-$(nproc)}
OPENINGS=${OPENINGS-$ROOT/data/openings.epd}
RUNNER=$BUILD/tools/match/morvik-match
BASE_BIN=""
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

usage() { sed -n '2,/^set -eu/{/^set -eu/!p}' "$0"; exit 2; }
[ $# -ge 1 ] || usage
[ -x "$RUNNER" ] || { echo "missing $RUNNER (make build)"; exit 2; }

# Template folder of a Morvik player with the given profile.
morvik_folder() {  # $1 = profile, $2 = folder
    "$ROOT/tools/match/morvik-folder.sh" "$2" "$1" "$BUILD/tb3"
}

# The -engine words of a player, one a line; -t<N> after a Morvik player's
# name gives it N threads.
engine_words() {
    if [[ $1 =~ ^(modern|classic|modern-hce|modern-elo[0-9]+|modern-xb|classic-xb|base)-t([0-9]+)$ ]]; then
        local player=${BASH_REMATCH[1]} threads=${BASH_REMATCH[2]} words
        words=$(player_words "$player") || return 2
        printf '%s\n' "$words" | sed "s/^name=.*/name=$1/"
        case $player in
            *-xb) printf '%s\n' "init=cores $threads" ;;
            *) printf '%s\n' "option.Threads=$threads" ;;
        esac
        return
    fi
    player_words "$1"
}

# The -engine words of a player by its plain name.
player_words() {
    case $1 in
        modern|classic)
            morvik_folder "$1" "$OUT/template-$1"
            printf '%s\n' "name=$1" "cmd=$BUILD/morvik" "dir=$OUT/template-$1" proto=uci option.OwnBook=false ;;
        modern-hce)
            # The modern profile with the hand-written evaluation instead of the network.
            morvik_folder modern "$OUT/template-$1"
            sed -i 's/^nnue .*/nnue off/' "$OUT/template-$1/morvik.ini"
            printf '%s\n' "name=$1" "cmd=$BUILD/morvik" "dir=$OUT/template-$1" proto=uci option.OwnBook=false ;;
        modern:*)
            # The modern profile with another network (evalfile in its setup file).
            local file name
            file=$(realpath "${1#modern:}")
            [ -f "$file" ] || { echo "$1: no such network file" >&2; exit 2; }
            name=modern-$(basename "$file" .nnue)
            morvik_folder modern "$OUT/template-$name"
            sed -i "s|^end\$|evalfile $file\nend|" "$OUT/template-$name/morvik.ini"
            printf '%s\n' "name=$name" "cmd=$BUILD/morvik" "dir=$OUT/template-$name" proto=uci option.OwnBook=false ;;
        modern-elo*)
            # The modern profile held to a rating by UCI_LimitStrength.
            morvik_folder modern "$OUT/template-modern"
            printf '%s\n' "name=$1" "cmd=$BUILD/morvik" "dir=$OUT/template-modern" proto=uci option.OwnBook=false \
                option.UCI_LimitStrength=true "option.UCI_Elo=${1#modern-elo}" ;;
        modern-xb|classic-xb)
            morvik_folder "${1%-xb}" "$OUT/template-$1"
            printf '%s\n' "name=$1" "cmd=$BUILD/morvik" "dir=$OUT/template-$1" proto=xboard ;;
        base)
            [ -n "$BASE_BIN" ] || { echo "base: no base build" >&2; exit 2; }
            morvik_folder modern "$OUT/template-base"
            printf '%s\n' "name=base" "cmd=$BASE_BIN" "dir=$OUT/template-base" proto=uci option.OwnBook=false ;;
        phalanx) printf '%s\n' name=phalanx "cmd=/usr/games/phalanx -l- -b- -t 65536" proto=xboard ;;
        gnuchess) printf '%s\n' name=gnuchess cmd=/usr/games/gnuchess proto=xboard "init=book off" "init=memory 64" ;;
        toga2) printf '%s\n' name=toga2 cmd=/usr/games/toga2 proto=uci option.OwnBook=false option.Hash=64 ;;
        glaurung) printf '%s\n' name=glaurung cmd=/usr/games/glaurung proto=uci option.OwnBook=false option.Hash=64 option.Threads=1 ;;
        ethereal) printf '%s\n' name=ethereal cmd=/usr/games/ethereal-chess proto=uci option.Hash=64 option.Threads=1 ;;
        stockfish[0-9]*)
            printf '%s\n' "name=$1" cmd=/usr/games/stockfish proto=uci option.Hash=64 option.Threads=1 \
                option.UCI_LimitStrength=true "option.UCI_Elo=${1#stockfish}" ;;
        *) echo "unknown engine $1" >&2; exit 2 ;;
    esac
}

# A player's name in folder names.
player_name() {
    case $1 in
        modern:*) local f=${1#modern:}; f=${f##*/}; echo "modern-${f%.nnue}" ;;
        *) echo "$1" ;;
    esac
}

# Runs one match: $1, $2 players, the rest runner options.
run_match() {
    local a=$1 b=$2 stamp args=()
    shift 2
    stamp=$(date -u +%Y%m%d-%H%M%S)
    local words
    for p in "$a" "$b"; do
        words=$(engine_words "$p") || exit 2
        args+=(-engine)
        while IFS= read -r w; do args+=("$w"); done <<< "$words"
    done
    local dir=$OUT/$stamp-$(player_name "$a")-$(player_name "$b")
    mkdir -p "$dir"
    echo "match $(player_name "$a") vs $(player_name "$b"): $dir"
    nice -n 10 "$RUNNER" "${args[@]}" -tc "$TC" -games "${GAMES:-1000}" -concurrency "$CONCURRENCY" \
        ${OPENINGS:+-openings "$OPENINGS"} -order random -pgnout "$dir/games.pgn" -workdir "$dir/work" "$@" |
        tee "$dir/result.txt"
    rm -rf "$dir/work"
}

command=$1
shift
case $command in
    match)
        [ $# -ge 2 ] || usage
        run_match "$@" ;;
    sprt)
        [ $# -ge 1 ] || usage
        rev=$(git -C "$ROOT" rev-parse --short "$1")
        shift
        # The base revision's own sources, built once in the output folder.
        src=$OUT/base-$rev/src
        if [ ! -x "$OUT/base-$rev/build/morvik" ]; then
            rm -rf "$OUT/base-$rev" && mkdir -p "$src"
            git -C "$ROOT" archive "$rev" | tar -x -C "$src"
            cmake -S "$src" -B "$OUT/base-$rev/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
            cmake --build "$OUT/base-$rev/build" -j "${JOBS:-4}" --target morvik >/dev/null
        fi
        BASE_BIN=$OUT/base-$rev/build/morvik
        sprt=(-sprt 0 5)
        for o in "$@"; do [ "$o" = -sprt ] && sprt=(); done
        GAMES=${GAMES:-20000} run_match modern base "${sprt[@]}" "$@" ;;
    gauntlet)
        peers=()
        while [ $# -gt 0 ] && [ "$1" != -- ]; do peers+=("$1"); shift; done
        [ "${1:-}" = -- ] && shift
        [ ${#peers[@]} -gt 0 ] || peers=(phalanx gnuchess toga2 glaurung ethereal stockfish2200 stockfish2500)
        for p in "${peers[@]}"; do run_match modern "$p" "$@" || true; done ;;
    words)
        [ $# -eq 1 ] || usage
        engine_words "$1" ;;
    soak)
        # Morvik's players are the ones named after its profiles.
        cat "$OUT"/*/result.txt 2>/dev/null | awk '
            /^Finished: / { games += $2 }
            /^Faults of (modern|classic|base)/ {
                n = split($0, f, /[:,] */)
                for (i = 2; i <= n; i++) { v = f[i]; sub(/.* /, "", v); k = f[i]; sub(/ [0-9]+$/, "", k); faults[k] += v }
            }
            END {
                printf "%d games; faults of Morvik:", games
                sep = " "
                for (k in faults) { printf "%s%s %d", sep, k, faults[k]; sep = ", " }
                printf "\n"
            }' ;;
    *) usage ;;
esac
