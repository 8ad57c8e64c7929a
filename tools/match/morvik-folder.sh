#!/bin/bash
# Writes a template folder for a Morvik player of morvik-match: the shipped
# setup file with the given search profile, the table folders made absolute,
# no learning, no log and no book (the openings come from the match).
#   tools/match/morvik-folder.sh <folder> classic|modern [tables-folder]
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
DIR=$1
PROFILE=$2
TABLES=${3:-$ROOT/build/release/tb3}
mkdir -p "$DIR"
grep -v '^search \|^learning \|^log \|^tbpath \|^bookfile \|^end' "$ROOT/data/morvik.ini" > "$DIR/morvik.ini"
printf 'tbpath %s\nsearch %s\nlearning 0\nlog off\nbookfile nobook\nend\n' "$TABLES" "$PROFILE" >> "$DIR/morvik.ini"
