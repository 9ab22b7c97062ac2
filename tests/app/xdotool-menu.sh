#!/bin/sh
# The game driven from outside, as a player drives it: real X pointer events (xdotool) on
# the window, from the main menu through the garage and the mode and level lists into the
# first level. Runs under tests/render/with-xvfb.sh.  $1 furrow, $2 a scratch folder.
set -u
exe=$1 dir=$2
rm -rf "$dir"
mkdir -p "$dir"
fail() {
  echo "FAIL: $*"
  [ -f "$dir/trace" ] && cat "$dir/trace"
  kill "$pid" 2>/dev/null
  exit 1
}
"$exe" --quality 0 --data-dir "$dir" --trace "$dir/trace" >"$dir/out" 2>&1 &
pid=$!
# Waits (up to 60 s) for a line of the run's trace.
wait_for() {
  i=0
  while ! grep -q "$1" "$dir/trace" 2>/dev/null; do
    i=$((i + 1))
    [ $i -le 600 ] || fail "no \"$1\" in the trace"
    kill -0 "$pid" 2>/dev/null || fail "furrow ended before \"$1\""
    sleep 0.1
  done
}
wait_for "scene 1 scenes/menu.scene.json"
win=$(xdotool search --sync --onlyvisible --name '^Furrow$' | head -n 1)
[ -n "$win" ] || fail "no window named Furrow"
# Centres of the buttons in the 1280x720 window, from the menu's layout (tools/scenes/menu.py).
click() {
  sleep 2  # the screen before has come in (its curtain lifted)
  xdotool mousemove --window "$win" "$1" "$2" click 1 || fail "xdotool could not click $3"
}
click 240 457 "PLAY"
click 1087 627 "DRIVE"
click 380 380 "FARMING"
click 180 387 "level 1"
wait_for "scene 2 scenes/level.scene.json"
wait_for "session started"
xdotool key --window "$win" ctrl+q
wait "$pid"
rc=$?
[ $rc -eq 0 ] || fail "furrow exited with $rc after Ctrl+Q"
grep -q "pref Vehicles0 int 1" "$dir/trace" || fail "the garage did not hand over the first tractor"
echo "from the main menu into the first level by mouse clicks"
