#!/bin/sh
# The furrow executable as a user runs it: signals, the quit key, errors. $1 furrow, $2 a
# scratch folder, $3 the case.
furrow="$1"
dir="$2"
rm -rf "$dir"
mkdir -p "$dir"
fail() { echo "FAIL: $*"; exit 1; }

# Runs furrow until its store exists, sends the signal, and checks it ended as closing the
# window does: exit 0, the store closed (no -wal or -shm left), the log saying why.
stop_with() {
  "$furrow" --headless --data-dir "$dir" --fixed-dt 0.02 --scene-file scenes/sandbox.scene.json \
    >"$dir/out" 2>&1 &
  pid=$!
  i=0
  while [ ! -e "$dir/prefs.sqlite3-wal" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
  [ -e "$dir/prefs.sqlite3-wal" ] || fail "the store never opened"
  sleep 0.3
  kill -"$1" $pid
  wait $pid
  rc=$?
  [ $rc -eq 0 ] || fail "exit code $rc after SIG$1"
  [ ! -e "$dir/prefs.sqlite3-wal" ] || fail "-wal left behind after SIG$1"
  [ ! -e "$dir/prefs.sqlite3-shm" ] || fail "-shm left behind after SIG$1"
  grep -q "stopped by signal" "$dir/furrow.log" || fail "the log does not say why it stopped"
}

case "$3" in
  sigterm) stop_with TERM ;;
  sigint) stop_with INT ;;
  sighup) stop_with HUP ;;
  quit-key)
    timeout 60 "$furrow" --headless --data-dir "$dir" --fixed-dt 0.02 \
      --key 5:LeftControl:10 --key 8:Q || fail "Ctrl+Q did not end the run (rc $?)"
    grep -q "Ctrl+Q pressed" "$dir/furrow.log" || fail "the log does not say Ctrl+Q"
    [ ! -e "$dir/prefs.sqlite3-wal" ] || fail "-wal left behind"
    # Q alone is no quit key.
    timeout 60 "$furrow" --headless --data-dir "$dir" --fixed-dt 0.02 --frames 30 --key 5:Q \
      || fail "a run with Q alone failed"
    [ "$(grep -c "Ctrl+Q pressed" "$dir/furrow.log")" -eq 1 ] || fail "Q alone quit"
    ;;
  load-error-once)
    out=$("$furrow" --headless --frames 10 --scene-file scenes/missing.scene.json \
      --data-dir "$dir" 2>&1)
    rc=$?
    echo "$out"
    [ $rc -ne 0 ] || fail "exit code 0"
    [ "$(echo "$out" | grep -c 'scenes/missing.scene.json: no such file in the assets folder')" -eq 1 ] \
      || fail "the error is not printed exactly once"
    echo "$out" | grep -q "failed to load from \"" || fail "the assets folder is not named"
    ;;
  bad-folders)
    out=$("$furrow" --headless --frames 1 --assets "$dir/nowhere" --data-dir "$dir/d" 2>&1)
    [ $? -eq 2 ] || fail "a missing assets folder is not an error"
    echo "$out" | grep -q "nowhere\" is not an assets folder" || fail "not named: $out"
    : >"$dir/file"
    out=$("$furrow" --headless --frames 1 --data-dir "$dir/file/sub" 2>&1)
    [ $? -eq 2 ] || fail "a data folder that cannot be made is not an error"
    echo "$out" | grep -q "cannot make the data folder \"$dir/file/sub\"" || fail "not named: $out"
    ;;
  help)
    out=$("$furrow" --help) || fail "--help exits non-zero"
    echo "$out" | grep -q -- "--frames N" || fail "--help lists no options on stdout"
    "$furrow" --frames --headless 2>"$dir/err" && fail "a missing value is accepted"
    grep -q "needs N (got the option --headless)" "$dir/err" || fail "$(cat "$dir/err")"
    ;;
  quiet-audio)
    # In a window (the sound card is tried): the sound libraries keep their own complaints to
    # themselves; the game's one line says how it plays.
    "$furrow" --frames 10 --fixed-dt 0.05 --data-dir "$dir" >"$dir/out" 2>&1 ||
      fail "exit code $?: $(cat "$dir/out")"
    if grep -q "ALSA lib\|AL lib:" "$dir/out"; then fail "library noise: $(cat "$dir/out")"; fi
    grep -q "^Audio: " "$dir/out" || grep -q "Audio" "$dir/furrow.log" ||
      fail "no line of the game's about its sound: $(cat "$dir/out")"
    ;;
  outputs)
    # An output option never writes over what the run reads or keeps, however the name reaches
    # it; what it may write replaces the name, never the file the name pointed to.
    src="$(cd "$(dirname "$0")/../.." && pwd)"
    run() { "$furrow" --headless --frames 3 --fixed-dt 0.02 --data-dir "$dir/data" \
      --assets "$src/assets" "$@"; }
    run || fail "a plain run failed"
    cp "$dir/data/prefs.sqlite3" "$dir/store-before"
    ln -s "$dir/data/prefs.sqlite3" "$dir/link"
    ln "$dir/data/prefs.sqlite3" "$dir/hard"
    ln -s "$dir/data/prefs.sqlite3-wal" "$dir/wal-link"
    echo "tap 0:1,1" >"$dir/script"
    for target in "$dir/data/prefs.sqlite3" "$dir/data/prefs.sqlite3-wal" \
        "$dir/data/../data/prefs.sqlite3-journal" "$dir/link" "$dir/hard" "$dir/wal-link" \
        "$dir/data/furrow.log" "$dir/script" "$dir/data/prefs.sqlite3.damaged-1" \
        "$src/assets/trace.txt" "$src/assets/scenes/sandbox.scene.json"; do
      out=$(run --input "$dir/script" --trace "$target" 2>&1)
      rc=$?
      [ $rc -eq 2 ] || fail "--trace $target: exit $rc: $out"
      echo "$out" | grep -Eq "^furrow: --trace \".*\" is .*(name another file|outside it)$" \
        || fail "--trace $target: not a named refusal: $out"
    done
    out=$(run --screenshot "$dir/hard" 2>&1)
    echo "$out" | grep -q "is the preference store" || fail "--screenshot: $out"
    out=$(run --shot "1:$dir/link" 2>&1)
    echo "$out" | grep -q "^furrow: --shot \".*\" is the preference store" || fail "--shot: $out"
    out=$(run --shot "1:$dir/a.png" --shot "2:$dir/../$(basename "$dir")/a.png" 2>&1)
    echo "$out" | grep -q "^furrow: --shot and --shot name the same file" || fail "two shots: $out"
    cmp "$dir/store-before" "$dir/data/prefs.sqlite3" || fail "the store was written"
    [ ! -e "$dir/data/prefs.sqlite3-wal" ] || fail "a -wal was made"
    [ ! -e "$dir/data/prefs.sqlite3-journal" ] || fail "a -journal was made"
    [ "$(cat "$dir/script")" = "tap 0:1,1" ] || fail "the input script was written"
    [ ! -e "$src/assets/trace.txt" ] || fail "a file was made in the assets folder"
    # A hard link and a symbolic link at the trace's name are replaced, not written through.
    echo keep >"$dir/other"
    ln "$dir/other" "$dir/trace-hard"
    echo keep >"$dir/victim"
    ln -s "$dir/victim" "$dir/trace-link"
    for t in trace-hard trace-link; do
      run --trace "$dir/$t" || fail "--trace $t failed"
      grep -q "^frame 0 scene 0 " "$dir/$t" || fail "$t holds no trace"
      grep -q "ended" "$dir/$t" || fail "$t does not end"
    done
    [ "$(cat "$dir/other")" = keep ] || fail "written through a hard link"
    [ "$(cat "$dir/victim")" = keep ] || fail "written through a link"
    [ ! -L "$dir/trace-link" ] || fail "the link is still there"
    ls -a "$dir" | grep -q '\.tmp$' && fail "a temporary file was left"
    ;;
  input-files)
    # --input takes a regular file of sane size and nothing else, without waiting or reading on.
    mkdir -p "$dir/folder"
    mkfifo "$dir/fifo"
    truncate -s 40M "$dir/big"
    for c in "$dir/folder|is a folder" "$dir/fifo|is not a regular file" \
        "/dev/zero|is not a regular file" "$dir/big|is 41943040 bytes; an input script is at most 32 MiB"; do
      timeout 20 "$furrow" --headless --frames 3 --data-dir "$dir/data" --input "${c%%|*}" \
        2>"$dir/err"
      rc=$?
      [ $rc -eq 2 ] || fail "--input ${c%%|*}: exit $rc"
      grep -q "${c#*|}" "$dir/err" || fail "--input ${c%%|*}: $(cat "$dir/err")"
    done
    ;;
  trace-full-disk)
    # A trace that cannot be written whole is a failed run, not a success with half a trace.
    unshare -m true 2>/dev/null || { echo "skipped: no private mount namespace"; exit 77; }
    mkdir -p "$dir/full"
    unshare -m sh -c '
      mount -t tmpfs -o size=64k tmpfs "$2/full" || exit 77
      dd if=/dev/zero of="$2/full/fill" bs=4k 2>/dev/null
      "$1" --headless --frames 30 --fixed-dt 0.02 --data-dir "$2/data" \
        --trace "$2/full/trace" >"$2/out" 2>&1
      echo $? >"$2/rc"' sh "$furrow" "$dir"
    [ -f "$dir/rc" ] || { echo "skipped: no tmpfs"; exit 77; }
    [ "$(cat "$dir/rc")" -eq 1 ] || fail "exit $(cat "$dir/rc") on a full disk: $(cat "$dir/out")"
    grep -q "the trace is incomplete: .*No space left on device" "$dir/out" \
      || fail "not said: $(cat "$dir/out")"
    ;;
  second-copy)
    # Two copies on one folder at once: the second is refused and touches nothing.
    "$furrow" --headless --data-dir "$dir" --fixed-dt 0.02 --scene 1 >"$dir/out" 2>&1 &
    pid=$!
    i=0
    while [ ! -e "$dir/prefs.sqlite3-wal" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
    "$furrow" --headless --data-dir "$dir" --fixed-dt 0.02 --frames 5 2>"$dir/err"
    rc=$?
    kill -TERM $pid
    wait $pid || fail "the first copy failed (rc $?)"
    [ $rc -eq 3 ] || fail "the second copy exited $rc"
    grep -q "another copy of the game is using the data folder" "$dir/err" || fail "$(cat "$dir/err")"
    # The first copy's lock went with it.
    "$furrow" --headless --data-dir "$dir" --fixed-dt 0.02 --frames 5 || fail "no start after"
    ;;
  full-disk)
    # A win on a full disk is not reported saved: the bot exits non-zero, says so, and the
    # trace says what failed. Needs a private mount namespace for a small disk of its own.
    unshare -m true 2>/dev/null || { echo "ok: $3 (skipped: no private mount namespace)"; exit 0; }
    mkdir -p "$dir/data"
    unshare -m sh -c '
      mount -t tmpfs -o size=512k tmpfs "$2" || exit 9
      "$1" --headless --data-dir "$2" --fixed-dt 0.02 --scene 1 --frames 20 >/dev/null 2>&1 || exit 8
      dd if=/dev/zero of="$2/filler" bs=4k 2>/dev/null
      "$1" --headless --data-dir "$2" --fixed-dt 0.05 --autoplay --trace "$3/trace" >"$3/out" 2>"$3/err"
      echo $? >"$3/rc"
    ' sh "$furrow" "$dir/data" "$dir" || fail "the namespace run failed (rc $?)"
    [ "$(cat "$dir/rc")" = 4 ] || fail "the bot exited $(cat "$dir/rc") on a full disk: $(cat "$dir/err")"
    grep -q "progress not saved" "$dir/err" || fail "no message: $(cat "$dir/err")"
    grep -q "prefs not saved" "$dir/trace" || fail "the trace does not say what failed"
    grep -q "prefs unsaved" "$dir/trace" || fail "the trace does not end unsaved"
    ;;
  *) fail "unknown case $3" ;;
esac
echo "ok: $3"
