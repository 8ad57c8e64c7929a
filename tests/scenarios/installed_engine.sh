#!/usr/bin/env bash
# An engine installed into a folder it cannot write, started by its full path
# as a GUI starts /usr/bin/morvik: the log and the learning files go to the
# user's data folder ($XDG_DATA_HOME/morvik, else ~/.local/share/morvik, made
# when missing) or to the working directory when that holds the engine's
# files, and the start-up messages say so; a writable folder keeps them
# beside the binary as before. A read-only folder does not stop root, so as
# root the engine runs as the unprivileged user nobody.
source "$(dirname "$0")/session.bash" "$1" "$2"

chmod 755 "$WORK"
BIN="$WORK/inst/bin"
HOME_DIR="$WORK/home"
mkdir -p "$BIN" "$HOME_DIR" "$WORK/run" "$WORK/own" "$WORK/xdg"
cp "$ENGINE" "$BIN/morvik"
chmod 555 "$BIN"
RUN_AS=()
if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || { echo "setpriv is needed to run the engine without root"; exit 1; }
    RUN_AS=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    chown 65534:65534 "$HOME_DIR" "$WORK/run" "$WORK/own" "$WORK/xdg"
fi

# installed_start NAME DIR [VAR=VALUE...]: starts the installed engine by its
# full path in DIR, with HOME in the work folder, XDG_DATA_HOME unset unless
# given, and the session helpers' pipe and output file.
installed_start() {
    CASE=$1
    CASES=$((CASES + 1))
    local dir=$2
    shift 2
    rm -f "$OUT_FILE" "$WORK/in"
    mkfifo -m 644 "$WORK/in"
    (cd "$dir" && exec env -u XDG_DATA_HOME HOME="$HOME_DIR" "$@" "${RUN_AS[@]}" "$BIN/morvik" \
        <"$WORK/in" >"$OUT_FILE" 2>&1) &
    SESSION_PID=$!
    exec 3>"$WORK/in"
    OUT_AT=0
    BEFORE=
}

# has_file FILE TEXT: FILE exists and holds TEXT.
has_file() {
    [ -f "$1" ] || { fail "no file $1"; return; }
    grep -q -F -- "$2" "$1" || fail "$1 lacks: $2"
}

USER_DATA="$HOME_DIR/.local/share/morvik"
installed_start "not writable: ~/.local/share/morvik is made and takes the log and the learning files" "$WORK/run"
expect "Log and learning files in $USER_DATA ($BIN is not writable)"
expect "Not able to open the position file: $USER_DATA/morvik.wlp"
before_lacks "Could not open logfile"
send "learn 2"
expect "White learning file: "
session_end
has_file "$USER_DATA/morvik.log" "Normal Termination"
[ -s "$USER_DATA/morvik.wlp" ] && [ -s "$USER_DATA/morvik.blp" ] || fail "no learning files in $USER_DATA"
[ "$(stat -c %a "$USER_DATA")" = 700 ] || fail "the data folder is not private: $(stat -c %a "$USER_DATA")"
[ -z "$(ls -A "$WORK/run")" ] || fail "files in the working directory: $(ls -A "$WORK/run")"

installed_start "XDG_DATA_HOME names the data folder, made with its missing parents" "$WORK/run" \
    XDG_DATA_HOME="$WORK/xdg/data"
expect "Log and learning files in $WORK/xdg/data/morvik ($BIN is not writable)"
session_end
has_file "$WORK/xdg/data/morvik/morvik.log" "Normal Termination"

installed_start "a relative XDG_DATA_HOME counts as unset" "$WORK/run" XDG_DATA_HOME=data
expect "Log and learning files in $USER_DATA ($BIN is not writable)"
session_end

cp "$USER_DATA/morvik.wlp" "$USER_DATA/morvik.blp" "$WORK/own/"
[ "$(id -u)" = 0 ] && chown 65534:65534 "$WORK/own/"*
installed_start "a working directory that holds the engine's files wins" "$WORK/own"
expect "Log and learning files in $WORK/own ($BIN is not writable)"
expect "Size of white learnfile: "
rest_of_line
[ "${LINE%% *}" -gt 0 ] 2>/dev/null || fail "the working directory's learning file was not read: $LINE"
session_end
has_file "$WORK/own/morvik.log" "Normal Termination"

printf '%s\n' "learnfile mine" > "$WORK/run/morvik.ini"
installed_start "a learnfile of the setup file stays where it is named; the log moves" "$WORK/run"
expect "Log file in $USER_DATA ($BIN is not writable)"
expect "Not able to open the position file: mine.wlp"
session_end
rm -f "$WORK/run/morvik.ini"

chmod 755 "$BIN"
[ "$(id -u)" = 0 ] && chown 65534:65534 "$BIN"
installed_start "a writable folder keeps the files beside the binary" "$WORK/run"
expect "Not able to open the position file: $BIN/morvik.wlp"
session_end
[[ $(cat "$OUT_FILE") != *"is not writable"* ]] || fail "files moved from a writable folder"
has_file "$BIN/morvik.log" "Normal Termination"

finish
