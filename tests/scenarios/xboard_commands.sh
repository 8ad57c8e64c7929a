#!/usr/bin/env bash
# xboard versions 1 and 2 through the real engine: feature list, ping,
# variants, results, names, refused commands in the xboard error form.
source "$(dirname "$0")/helpers.bash" "$1" "$2"

FEATURES='feature analyze=1
feature colors=0
feature draw=1
feature ics=1
feature memory=1
feature myname="The Morvik 1.0"
feature ping=1
feature playother=1
feature setboard=1
feature smp=1
feature time=1
feature usermove=0
feature variants="normal,nocastle,fischerandom,3check"
feature done=1'

check "protover 2 prints the fourteen features after done=0" $'xboard\nprotover 2\nquit\n' \
    "want:feature done=0" "want:$FEATURES" "log:Responding to command: protover"
CASE="feature done=0 comes first"
[[ ${OUT%%feature analyze=1*} == *"feature done=0"* ]] || fail "feature done=0 after the list"

check "cores and memory in version 2: the thread count and the table sizes, accepted silently" \
    $'xboard\nprotover 2\naccepted smp\naccepted memory\ncores 3\nmemory 8\nping 9\nquit\n' \
    "want:pong 9" "not:Error" "log:Transposition Hashtables set to 6144 kbytes"

check "ping refused in version 1" $'xboard\nping 5\nquit\n' \
    "want:Error (Command not accepted):  " "not:pong"

check "ping answered in version 2" $'xboard\nprotover 2\nping 5\nping 77\nquit\n' \
    "want:pong 5
pong 77"

check "xboard twice and protover twice" $'xboard\nxboard\nprotover 2\nprotover 2\nquit\n' \
    "log:Already in winboard mode" "log:Already in winboard version 2 mode" status:0

check "variant crazyhouse stops the engine" $'xboard\nprotover 2\nvariant crazyhouse\nping 1\n' \
    "want:Error (Variant not supported): variant crazyhouse" "not:pong 1" status:0 \
    "log:Normal Termination"

check "variants accepted silently" \
    $'xboard\nprotover 2\nvariant fischerandom\nvariant 3check\nvariant normal\nvariant nocastle\nping 2\nquit\n' \
    "want:pong 2" "not:Error"

check "unknown variant" $'xboard\nvariant unknown\nping 1\n' \
    "want:Error (Variant unknown): variant <?>" status:0

check "setboard refused in version 1, accepted in version 2" \
    $'xboard\nsetboard 8/8/8/8/8/8/8/K6k w - -\nprotover 2\nsetboard 8/8/8/8/8/8/8/K6k w - -\nping 3\nquit\n' \
    "want:Error (Command not accepted):  " "want:pong 3" \
    "log:Responding to command: setboard"

check "user moves and their errors in xboard form" $'xboard\nforce\ne2e4\ne2e4\nusermove e7e5\nquit\n' \
    "want:Error (Move not found): e2e4" "log:Responding to command: e7e5"

check "result and draw are taken silently" $'xboard\nprotover 2\nresult 1-0 {White mates}\ndraw\nresult *\nping 4\nquit\n' \
    "want:pong 4" "not:Error"

check "name with text, without text" $'xboard\nprotover 2\nname  Some Engine 1.0\nname\nping 6\nquit\n' \
    "want:Error {Error on input}: parse error" "want:pong 6" "log:Command received: name  Some Engine 1.0"

check "version 2 takes unknown commands silently" $'xboard\nprotover 2\nbk\nhelp\nd\nexit\nping 7\nquit\n' \
    "not:Command not accepted" "not:White to move" "want:pong 7"

check "hard, easy, post, nopost, random, computer, rating, ics, accepted" \
    $'xboard\nprotover 2\nhard\neasy\npost\nnopost\nrandom\ncomputer\nrating 2400 2300\nics -\naccepted ping\nrejected san\nping 8\nquit\n' \
    "want:pong 8" "not:Error"

check "level with a decimal increment" $'xboard\nprotover 2\nlevel 0 0:15 0.1\nlevel 40 5 0\nst 10\nsd 8\ntime 500\notime 600\nping 9\nquit\n' \
    "want:pong 9" "not:Error"

check "a mate by the user against the engine" \
    $'xboard\nprotover 2\nforce\nf2f3\ne7e5\ng2g4\nblack\nd8h4\nquit\n' \
    "want:0-1 {Black mates, Morvik is sad}"

check "quit ends with status 0, Normal Termination only in the log" $'xboard\nquit\n' status:0 \
    "log:Normal Termination" "not:Normal Termination"

check "Fischer Random setboard with Shredder castling letters" \
    $'xboard\nprotover 2\nvariant fischerandom\nsetboard nrbbqkrn/pppppppp/8/8/8/8/PPPPPPPP/NRBBQKRN w GBgb - 0 1\nforce\nO-O\nping 10\nquit\n' \
    "want:pong 10" "not:Error"

finish
