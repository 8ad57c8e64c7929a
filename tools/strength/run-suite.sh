#!/bin/bash
# A test suite at a fixed time per position (the engine's "test" command) for
# one or more search profiles, the engines running side by side: prints per
# profile the positions solved, the ones missed and the nodes per second. Not
# part of CI: Win-at-Chess at 1 s takes about five minutes.
#
#   tools/strength/run-suite.sh [-t seconds | -n nodes] [-b binary]
#                               [-o out-dir] [suite] [profile[:nodes] ...]
#
# With -n every position is searched to a fixed node count instead, through
# the UCI "go nodes" on a cleared table ("ucinewgame") and without the book:
# the result does not depend on the load of the machine and repeats exactly,
# so two builds or two settings compare without noise. A profile may carry
# its own count as "profile:nodes", for example "modern:1150000
# classic:1640000" for the nodes each profile searches in one second here.
#
# The suite defaults to Win-at-Chess in ../shared/suites beside the checkout,
# the profiles to "modern classic". Every engine gets the shipped setup with
# its profile, without learning, log or tablebases ("test" never uses the
# book). With more profiles than cores the engines share the cores, and each
# one searches fewer nodes in its seconds.
set -u
usage() { sed -n '2,/^set -u/{/^set -u/!p}' "$0"; exit 2; }
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SECONDS_PER=1
NODES=0
BIN=$ROOT/build/release/morvik
OUT=$ROOT/build/suite
while getopts "t:n:b:o:" opt; do
    case $opt in
        t) SECONDS_PER=$OPTARG ;;
        n) NODES=$OPTARG ;;
        b) BIN=$OPTARG ;;
        o) OUT=$OPTARG ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
case $SECONDS_PER in ''|*[!0-9]*|0) usage ;; esac
case $NODES in ''|*[!0-9]*) usage ;; esac
SUITE=$ROOT/../shared/suites/wac.txt
if [ $# -gt 0 ] && [ -f "$1" ]; then
    SUITE=$1
    shift
fi
PROFILES=${*:-modern classic}
[ -x "$BIN" ] || { echo "missing $BIN (make build)"; exit 2; }
[ -f "$SUITE" ] || { echo "missing suite $SUITE"; exit 2; }
BIN=$(readlink -f "$BIN")
SUITE=$(readlink -f "$SUITE")

# Writes the shipped setup with the profile $1, without learning, log or
# tablebases, into the folder $2.
write_setup() {
    grep -v '^search \|^learning \|^log \|^tbpath \|^end' "$ROOT/data/morvik.ini" > "$2/morvik.ini"
    printf 'search %s\nlearning 0\nlog off\nend\n' "$1" >> "$2/morvik.ini"
}

# Runs the suite with the "test" command; the engine quits once it has
# printed the summary.
run_timed() {  # $1 = folder
    cd "$1" || exit 1
    {
        echo "test $SECONDS_PER $SUITE"
        until grep -q '^time used' out.txt 2>/dev/null; do sleep 1; done
        echo quit
    } | "$BIN" morvik > out.txt 2>&1
}

# Whether the move $1 solves a position with the solution moves $2...: it is
# one of them, or, for moves ending in "?", none of them.
verdict() {
    local move=$1 m avoid=0 hit=0
    shift
    for m in "$@"; do
        case $m in *'?') avoid=1; m=${m%'?'} ;; *'!') m=${m%'!'} ;; esac
        [ "${m,,}" = "$move" ] && hit=1
    done
    [ $((hit ^ avoid)) = 1 ] && echo ok || echo missed
}

# Runs the suite through UCI at $2 nodes a position and writes a line per
# position to results.txt: its title, the move played, "ok" or "missed", and
# the node count of its last thinking line.
run_nodes() {  # $1 = folder, $2 = nodes
    cd "$1" || exit 1
    coproc ENGINE { "$BIN" morvik 2>&1; }
    local word rest line title="" fen="" move nodes
    printf 'uci\nsetoption name OwnBook value false\nisready\n' >&"${ENGINE[1]}"
    while read -r line <&"${ENGINE[0]}"; do [ "$line" = readyok ] && break; done
    : > results.txt
    while read -r word rest; do
        word=${word%$'\r'} rest=${rest%$'\r'}  # suites saved with CR LF line ends
        case $word in
            end) break ;;  # as the "test" command, which stops there
            title) title=${rest%% *} ;;
            setboard) fen=$rest ;;
            solution)
                printf 'ucinewgame\nposition fen %s\ngo nodes %s\n' "$fen" "$2" >&"${ENGINE[1]}"
                nodes=0
                while read -r line <&"${ENGINE[0]}"; do
                    case $line in
                        info*' nodes '*) nodes=${line##* nodes }; nodes=${nodes%% *} ;;
                        bestmove*) break ;;
                    esac
                done
                read -r _ move _ <<< "$line"
                # shellcheck disable=SC2086  # the solution moves as words
                echo "$title $move $(verdict "$move" $rest) $nodes" >> results.txt ;;
        esac
    done < "$SUITE"
    echo quit >&"${ENGINE[1]}"
    wait
}

# Folder of a profile entry "profile[:nodes]".
folder_of() { echo "$OUT/${1/:/-}"; }

for p in $PROFILES; do
    case ${p%%:*} in modern|classic) ;; *) echo "unknown profile $p"; exit 2 ;; esac
    case $p in *:*) case ${p#*:} in ''|*[!0-9]*|0) usage ;; esac ;; esac
done
if [ "$NODES" = 0 ] && [ "$PROFILES" = "${PROFILES/:/}" ]; then
    echo "$(basename "$SUITE") at $SECONDS_PER s per position, $(nproc) cores, $BIN"
else
    echo "$(basename "$SUITE") at a fixed node count per position, $BIN"
fi
for p in $PROFILES; do
    dir=$(folder_of "$p")
    rm -rf "$dir" && mkdir -p "$dir"
    write_setup "${p%%:*}" "$dir"
    nodes=$NODES
    case $p in *:*) nodes=${p#*:} ;; esac
    if [ "$nodes" = 0 ]; then
        (run_timed "$dir") &
    else
        (run_nodes "$dir" "$nodes") &
    fi
done
wait
for p in $PROFILES; do
    dir=$(folder_of "$p")
    if [ -f "$dir/results.txt" ]; then
        right=$(grep -c ' ok ' "$dir/results.txt")
        total=$(wc -l < "$dir/results.txt")
        nps="-"
        missed=$(awk '$3 == "missed" { print $1 }' "$dir/results.txt" | tr '\n' ' ')
    else
        out=$dir/out.txt
        right=$(awk '/^number right/ { print $NF }' "$out")
        total=$(awk '/^total positions searched/ { print $NF }' "$out")
        nps=$(awk '/^nodes per second/ { print $NF }' "$out")
        # The title line of every position stands four lines above its verdict.
        missed=$(grep -B4 'solution incorrect' "$out" | grep -o '^[A-Za-z]*\.[0-9]*' | tr '\n' ' ')
    fi
    printf '%-16s %s/%s  nodes/s %s  missed: %s\n' "$p" "${right:-?}" "${total:-?}" "${nps:-?}" "${missed:-none}"
done
