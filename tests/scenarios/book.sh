#!/usr/bin/env bash
# The shipped opening book through the real engine: loaded at start, listed
# by "bk", book moves played at once and varied between runs, no book in
# fritz mode, and the book left off for the game after six searches without
# a book move until a new game.
source "$(dirname "$0")/session.bash" "$1" "$2"

DATA=$(cd "$(dirname "$0")/../../data" && pwd)

session_start "no book files in the working directory: the message, then play goes on"
send bk
expect "Not able to open the openingbook: morvikW.obp"
expect " Out of book"
session_end

cp "$DATA/morvikW.obp" "$DATA/morvikB.obp" "$WORK/"

session_start "console: the shipped book is loaded and bk lists its moves"
expect "Size of White book: "
expect "Size of Black book: "
send bk
expect " e2e4"
expect " bookmoves found"
send e2e4 bk
expect " bookmoves found"
session_end

# Node count of the last search, from the statistics in the log.
last_nodes() {
    grep -a '^Nodes:' "$LOG" | tail -n 1 | awk '{print $2}'
}

# The first move of a fresh engine playing White; sets WORD.
first_book_move() {
    session_start "xboard: the first move comes from the book without a search"
    send xboard "protover 2" new post "sd 3" go
    expect_log "Command received: go"
    log_word_after "move "
    [[ $BEFORE == *"bookmove: $WORD"* ]] || fail "the move $WORD is not one of the listed book moves"
    before_lacks "ply       time"
    expect_log "Nodes:"
    [ "$(last_nodes)" = 0 ] || fail "a book move with a search of $(last_nodes) nodes"
    session_end
}

declare -A seen=()
for run in 1 2 3 4 5 6 7 8; do
    first_book_move
    [ -n "$WORD" ] && seen[$WORD]=1
done
CASE="eight fresh engines vary their first book move"
CASES=$((CASES + 1))
[ "${#seen[@]}" -ge 2 ] || fail "always the same first move: ${!seen[*]}"

session_start "UCI: a book move comes with an info line before its one bestmove"
send uci "position startpos" "go wtime 60000 btime 60000"
expect "info string book move "
before_lacks "bestmove"
rest_of_line
book=$LINE
expect "bestmove $book"
send isready
expect $'readyok\n'
[ "$(grep -c '^bestmove ' "$OUT_FILE")" = 1 ] || fail "not exactly one bestmove"
session_end

session_start "fritz mode: the book is never asked"
send fritz new "level 40 1 0" go
expect "move " 20
expect_log "Nodes:"
before_lacks "bookmove:"
[ "$(last_nodes)" != 0 ] || fail "no search in fritz mode"
session_end

# SEARCHES searches out of book (1.a3 h6 on the board, each own move taken
# back), then the start position, where the book has moves.
book_after_searches() {
    send xboard "protover 2" new post force "sd 2" a2a3 h7h6
    local search
    for ((search = 1; search <= $1; search++)); do
        send go
        expect_log "Command received: go"
        expect_log "ply       time"
        before_lacks "bookmove:"
        expect "move "
        send force undo
    done
    send remove go
    expect_log "Command received: go"
    expect "move "
}

session_start "xboard: after five searches without a book move the book is still asked"
book_after_searches 5
expect_log "Nodes:"
[[ $BEFORE == *"bookmove: "* ]] || fail "the book was not asked"
[ "$(last_nodes)" = 0 ] || fail "searched instead of playing from the book"
session_end

session_start "xboard: after six searches without a book move the book stays off until a new game"
book_after_searches 6
expect_log "Nodes:"
before_lacks "bookmove:"
[ "$(last_nodes)" != 0 ] || fail "no search at the start position"
# A new game asks the book again.
send new go
expect_log "Command received: go"
expect "move "
expect_log "Nodes:"
[[ $BEFORE == *"bookmove: "* ]] || fail "the book was not asked in the new game"
[ "$(last_nodes)" = 0 ] || fail "searched instead of playing from the book"
session_end

finish
