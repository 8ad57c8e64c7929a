#!/usr/bin/env bash
# An installed engine (<prefix>/bin/morvik beside <prefix>/share/morvik) run
# from an empty directory finds its setup file, book and tables in the data
# folder; a user's own files in the working directory win; a binary without
# a data folder behaves as before.
source "$(dirname "$0")/helpers.bash" "$1" "$2"

PREFIX_DIR="$WORK/prefix"
DATA="$PREFIX_DIR/share/morvik"
mkdir -p "$PREFIX_DIR/bin" "$DATA/tb3" "$WORK/empty" "$WORK/own"
cp "$ENGINE" "$PREFIX_DIR/bin/morvik"
printf '%s\n' "hash 1024" "learning 0" "log off" > "$DATA/morvik.ini"
: > "$DATA/morvikW.obp"
: > "$DATA/morvikB.obp"

# start_in DIR: runs the installed engine in DIR until "quit"; output in OUT.
start_in() {
    OUT=$(cd "$1" && printf 'quit\n' | timeout 20 "$PREFIX_DIR/bin/morvik" 2>&1)
    STATUS=$?
    [ "$STATUS" = 0 ] || fail "exit status $STATUS"
}

CASE="empty working directory: setup file, book and tables from the data folder"
CASES=$((CASES + 1))
start_in "$WORK/empty"
[[ $OUT == *"Setup file $DATA/morvik.ini"* ]] || fail "setup file not found: $OUT"
[[ $OUT == *"Opening book $DATA/morvikW.obp, $DATA/morvikB.obp"* ]] || fail "book not found: $OUT"
[[ $OUT == *"Tablebases $DATA/tb3"* ]] || fail "tables not found: $OUT"
# hash 1024 from the installed file is in force (the default is 256).
[[ $OUT == *"Transposition Hashtables set to 768 kbytes"* ]] || fail "installed settings not used: $OUT"

CASE="the user's own setup file and book in the working directory win"
CASES=$((CASES + 1))
printf '%s\n' "hash 512" "learning 0" "log off" "bookfile mine" > "$WORK/own/morvik.ini"
: > "$WORK/own/mineW.obp"
start_in "$WORK/own"
[[ $OUT != *"Setup file "* ]] || fail "the data folder's setup file was named: $OUT"
[[ $OUT != *"Opening book "* ]] || fail "the data folder's book was used: $OUT"
[[ $OUT == *"Transposition Hashtables set to 384 kbytes"* ]] || fail "own settings not used: $OUT"

CASE="a relative tbpath is looked up in the data folder when the working directory lacks it"
CASES=$((CASES + 1))
printf '%s\n' "learning 0" "log off" "tbpath tb3;/nowhere" > "$WORK/own/morvik.ini"
start_in "$WORK/own"
[[ $OUT == *"Tablebases $DATA/tb3;/nowhere"* ]] || fail "tbpath not resolved: $OUT"

CASE="without a data folder nothing changes"
CASES=$((CASES + 1))
rm -rf "$PREFIX_DIR/share"
start_in "$WORK/empty"
[[ $OUT == *"No setup file morvik.ini found, using defaults"* ]] || fail "default message missing: $OUT"
[[ $OUT != *"Opening book "* && $OUT != *"Tablebases "* ]] || fail "paths changed: $OUT"

finish
