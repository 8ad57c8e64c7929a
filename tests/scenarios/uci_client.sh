#!/usr/bin/env bash
# A UCI session as a client library drives it: "uci" read up to "uciok" with
# the name, the author and every option parsed, "isready", positions and
# searches of every kind read up to their one bestmove. Every line the engine
# writes from the answer to "uci" on must be a UCI message.
source "$(dirname "$0")/session.bash" "$1" "$2"

MOVE='[a-h][1-8][a-h][1-8][qrbn]?'

# uci_line_fault LINE: prints why LINE is no UCI message a client can parse.
uci_line_fault() {
    local line=$1
    case $line in
        "id name "?* | "id author "?* | uciok | readyok) return 0 ;;
        "option name "*)
            [[ $line =~ ^option\ name\ (.+)\ type\ (check|spin|combo|button|string)(\ (.*))?$ ]] ||
                { echo "option without name or type"; return 0; }
            local type=${BASH_REMATCH[2]} rest=${BASH_REMATCH[4]}
            case $type in
                spin) [[ $rest =~ ^default\ -?[0-9]+\ min\ -?[0-9]+\ max\ -?[0-9]+$ ]] || echo "spin fields" ;;
                check) [[ $rest =~ ^default\ (true|false)$ ]] || echo "check default" ;;
                combo)
                    [[ $rest =~ ^default\ ([^ ]+)(\ var\ [^ ]+)+$ ]] || { echo "combo fields"; return 0; }
                    [[ " $rest " == *" var ${BASH_REMATCH[1]} "* ]] || echo "combo default not among its values"
                    ;;
                button) [ -z "$rest" ] || echo "button with fields" ;;
            esac
            ;;
        "info string "?*) ;;
        "info "*)
            # Each key with its value; a pv (the last field) of moves only.
            local -a f
            read -r -a f <<<"${line#info }"
            local i=0
            while [ $i -lt ${#f[@]} ]; do
                case ${f[i]} in
                    depth | seldepth | nodes | nps | time | currmovenumber | hashfull | multipv)
                        [[ ${f[i + 1]} =~ ^[0-9]+$ ]] || { echo "${f[i]} value"; return 0; }
                        i=$((i + 2))
                        ;;
                    score)
                        [[ ${f[i + 1]} =~ ^(cp|mate)$ && ${f[i + 2]} =~ ^-?[0-9]+$ ]] || { echo "score"; return 0; }
                        i=$((i + 3))
                        ;;
                    lowerbound | upperbound) i=$((i + 1)) ;;
                    currmove)
                        [[ ${f[i + 1]} =~ ^$MOVE$ ]] || { echo "currmove"; return 0; }
                        i=$((i + 2))
                        ;;
                    pv)
                        [ $((i + 1)) -lt ${#f[@]} ] || { echo "empty pv"; return 0; }
                        for ((i = i + 1; i < ${#f[@]}; i++)); do
                            [[ ${f[i]} =~ ^$MOVE$ ]] || { echo "pv move ${f[i]}"; return 0; }
                        done
                        ;;
                    *) echo "unknown info field ${f[i]}"; return 0 ;;
                esac
            done
            ;;
        "bestmove 0000") ;;
        "bestmove "*) [[ $line =~ ^bestmove\ $MOVE(\ ponder\ $MOVE)?$ ]] || echo "bestmove form" ;;
        *) echo "no UCI message" ;;
    esac
}

# go_and_answer GO [STOP]: sends "go ..." (and "stop" when asked), reads up to
# the bestmove and checks that only info lines came before it; sets BEST.
go_and_answer() {
    send "$1"
    if [ -n "$2" ]; then
        expect $'\ninfo depth 3 '
        rest_of_line
        send stop
    fi
    expect "bestmove " 30 || return 1
    [[ -z $BEFORE || $BEFORE == *$'\n' ]] || fail "bestmove inside a line"
    local line
    while IFS= read -r line; do
        [ -z "$line" ] || [[ $line == "info "* ]] || fail "before the bestmove of $1: $line"
    done <<<"$BEFORE"
    rest_of_line
    BEST=$LINE
}

session_start "handshake, options, searches: every line from the answer to uci on is a UCI message"
expect $'Size of black learnfile: 0 positions\n'
START=$OUT_AT
# The engine now waits for its first line: nothing may follow before it.
sleep 0.3
send uci
expect $'uciok\n' 10
name=$(tail -c +$((START + 1)) "$OUT_FILE" | sed -n 's/^id name //p')
[[ $name == Morvik\ * ]] || fail "name: '$name'"
options=$(tail -c +$((START + 1)) "$OUT_FILE" | grep -c '^option name ')
[ "$options" -ge 10 ] || fail "$options options"
send isready
expect $'readyok\n'
send "setoption name Hash value 2" "setoption name OwnBook value false" ucinewgame "position startpos moves e2e4"
go_and_answer "go movetime 300"
[[ ${BEST:1:1} =~ [78] ]] || fail "not a black move: $BEST"
send "position startpos moves e2e4 e7e5" isready
expect $'readyok\n'
go_and_answer "go wtime 3000 btime 3000 winc 100 binc 100"
go_and_answer "go depth 4"
go_and_answer "go infinite" stop
go_and_answer "go nodes 20000"
send "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"
go_and_answer "go depth 2"
[ "$BEST" = "0000" ] || fail "mated side: $BEST"
send isready
expect $'readyok\n'
[ "$(grep -c '^bestmove ' "$OUT_FILE")" = 6 ] || fail "not one bestmove per go"
# Every line from the answer to "uci" on.
n=0
while IFS= read -r line; do
    n=$((n + 1))
    fault=$(uci_line_fault "$line")
    [ -z "$fault" ] || fail "line $n, $fault: $line"
done < <(tail -c +$((START + 1)) "$OUT_FILE")
[ "$n" -gt 20 ] || fail "only $n lines"
session_end

finish
