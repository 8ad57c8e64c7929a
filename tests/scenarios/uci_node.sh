#!/usr/bin/env bash
# node-uci, a UCI client library that programs drive engines with, runs a
# whole session against the engine with its opening book on (the library
# parses every line itself: uci_node.cjs says what is checked). It is
# installed from npm into build/npm by "make chessjs"; without node or the
# library the case is skipped and says so.
source "$(dirname "$0")/helpers.bash" "$1" "$2"
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
NODE_UCI=${MORVIK_NODE_UCI:-$SOURCE_DIR/build/npm/node_modules/node-uci}

CASE="node-uci: handshake, book moves, searches of each kind, MultiPV, searchmoves, infinite and stop"
CASES=$((CASES + 1))
if ! command -v node >/dev/null || [ ! -f "$NODE_UCI/package.json" ]; then
    echo "SKIP [$CASE]: node or node-uci is missing (make chessjs installs it into build/npm)"
else
    # The engine starts in the working folder, where it finds the shipped book.
    cp "$SOURCE_DIR/data/morvikW.obp" "$SOURCE_DIR/data/morvikB.obp" "$WORK/"
    (cd "$WORK" && timeout 150 node "$SOURCE_DIR/tests/scenarios/uci_node.cjs" "$NODE_UCI" "$WORK/morvik") \
        >"$WORK/node" 2>&1 || fail "$(cat "$WORK/node")"
fi

finish
