#!/bin/bash
# tools/match/run.sh words: the -engine words of players, the thread count of
# a Morvik player named with -t<N> included.
#   run_words.sh <run.sh> <build folder>
set -u
RUN=$1
export BUILD=$2
export OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
fail=0

# player | a line its words must hold | a line they must not hold
while IFS='|' read -r player want absent; do
    words=$("$RUN" words "$player" 2>&1)
    if ! grep -qxF -- "$want" <<< "$words"; then
        echo "FAIL: $player lacks '$want':"; echo "$words"; fail=1
    fi
    if [ -n "$absent" ] && grep -qF -- "$absent" <<< "$words"; then
        echo "FAIL: $player holds '$absent':"; echo "$words"; fail=1
    fi
done <<'TABLE'
modern|name=modern|Threads
modern|proto=uci|cores
modern-t2|option.Threads=2|cores
modern-t2|name=modern-t2|
modern-t2|proto=uci|
classic-t8|option.Threads=8|
classic-xb-t4|init=cores 4|Threads
classic-xb-t4|proto=xboard|
modern-elo1500-t2|option.UCI_Elo=1500|
modern-elo1500-t2|option.Threads=2|
TABLE

# Names that are no player, with or without a thread count.
for player in nobody nobody-t2 modern-t toga2-t2; do
    if "$RUN" words "$player" >/dev/null 2>&1; then
        echo "FAIL: $player accepted"; fail=1
    fi
done
[ $fail -eq 0 ] && echo "run.sh words: all cases pass"
exit $fail
