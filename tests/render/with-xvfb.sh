#!/bin/sh
# Runs a command with DISPLAY set to a private virtual X server. Xvfb picks a free display
# itself (-displayfd), so parallel test runs never race for one.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# Sanitizer builds: the window's system libraries leak a little on purpose (see lsan.supp).
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"
export LSAN_OPTIONS
# The leak checker stops every thread to scan them, and Mesa's software renderer runs threads
# of its own that it cannot always stop: on a loaded machine its tracer died (signal 11) and
# failed a window test that had done nothing wrong. Windowed runs keep the address and
# undefined-behaviour checks; leaks are checked by every headless test, which runs the same code.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS
# Mesa writes its shader cache from a thread of its own, still at it as a short test ends; the
# leak checker's stop of every thread trips over it. Tests gain nothing from the cache.
MESA_SHADER_CACHE_DISABLE=true
export MESA_SHADER_CACHE_DISABLE
# Mesa's software renderer starts a thread per core for every window; with ctest running a test
# per core beside it, that oversubscribes the machine many times over and the window tests crawl.
LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
export LP_NUM_THREADS
dir=$(mktemp -d)
xvfb=""
child=""
cleanup() {
  [ -n "$child" ] && kill "$child" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap 'cleanup; exit 143' TERM INT
# FURROW_XVFB_SCREEN (WxHxDEPTH) makes room for windows larger than 1280x720.
Xvfb -displayfd 3 -screen 0 "${FURROW_XVFB_SCREEN:-1280x720x24}" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
xvfb=$!
tries=0
while [ ! -s "$dir/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "with-xvfb: Xvfb did not start:" >&2
    cat "$dir/log" >&2
    cleanup
    exit 1
  fi
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
# In the background, so a stop signal reaches the command too.
"$@" &
child=$!
wait "$child"
rc=$?
child=""
cleanup
exit "$rc"
