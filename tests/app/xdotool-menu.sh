#!/bin/sh
# The game driven from outside, as a player drives it: real X pointer events (xdotool) on
# the window, from the main menu through the garage and the mode and level lists into the
# first level, then a real key: Escape pauses. Runs under tests/render/with-xvfb.sh.
# With $3 "keys" the menus are worked with the keyboard alone: Tab shows the focus, Enter
# presses the focused button, and the pause screen's focus resumes the level.
# $1 furrow, $2 a scratch folder, $3 clicks (the default) or keys.
#
# Every step waits on what the game says it shows (the lines of its trace) with a bound, never
# on a fixed sleep: a loaded machine may take many seconds over a screen. A click that a slow
# frame missed is sent again; past the deadline the game is stopped and the trace shown.
set -u
exe=$1 dir=$2 mode=${3:-clicks}
deadline=${FURROW_XDOTOOL_DEADLINE:-60}  # seconds for each step
rm -rf "$dir"
mkdir -p "$dir"
pid=""
fail() {
  echo "FAIL: $*"
  [ -f "$dir/trace" ] && { echo "--- trace"; cat "$dir/trace"; }
  [ -f "$dir/out" ] && { echo "--- output"; tail -n 20 "$dir/out"; }
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    echo "stopping furrow ($pid)"
    kill "$pid" 2>/dev/null
    sleep 1
    kill -9 "$pid" 2>/dev/null
  fi
  exit 1
}
trap 'fail "stopped from outside"' TERM INT
"$exe" --quality 0 --data-dir "$dir" --trace "$dir/trace" >"$dir/out" 2>&1 &
pid=$!
# True once the trace has a line matching $1 after its first $2 lines.
seen() {
  tail -n +"$(($2 + 1))" "$dir/trace" 2>/dev/null | grep -q "$1"
}
lines() {
  if [ -f "$dir/trace" ]; then wc -l <"$dir/trace"; else echo 0; fi
}
# Waits (up to the deadline) for a line of the trace after its first $2 lines (default all).
wait_for() {
  i=0
  while ! seen "$1" "${2:-0}"; do
    i=$((i + 1))
    [ $i -le $((deadline * 10)) ] || fail "no \"$1\" in the trace after $deadline s"
    kill -0 "$pid" 2>/dev/null || fail "furrow ended before \"$1\""
    sleep 0.1
  done
}
# Clicks $1,$2 (the button $3) until the trace says $4; again every 10 s, a click a slow frame
# may have lost, up to the deadline.
click_until() {
  from=$(lines)
  i=0
  while :; do
    if [ $((i % 100)) -eq 0 ]; then
      xdotool mousemove --window "$win" "$1" "$2" click 1 || fail "xdotool could not click $3"
    fi
    seen "$4" "$from" && return 0
    i=$((i + 1))
    [ $i -le $((deadline * 10)) ] || fail "clicking $3 did not bring \"$4\" within $deadline s"
    kill -0 "$pid" 2>/dev/null || fail "furrow ended after clicking $3"
    sleep 0.1
  done
}
# Presses the key $1 until the trace says $2; again every 10 s, a press a slow frame may have
# lost, up to the deadline.
key_until() {
  from=$(lines)
  i=0
  while :; do
    if [ $((i % 100)) -eq 0 ]; then
      xdotool key --window "$win" "$1" || fail "xdotool could not press $1"
    fi
    seen "$2" "$from" && return 0
    i=$((i + 1))
    [ $i -le $((deadline * 10)) ] || fail "pressing $1 did not bring \"$2\" within $deadline s"
    kill -0 "$pid" 2>/dev/null || fail "furrow ended after pressing $1"
    sleep 0.1
  done
}
wait_for "scene 1 scenes/menu.scene.json"
wait_for "screen MainMenu"
win=$(timeout "$deadline" xdotool search --sync --onlyvisible --name '^Furrow$' | head -n 1)
[ -n "$win" ] || fail "no window named Furrow within $deadline s"
if [ "$mode" = keys ]; then
  # The focus follows each screen to its first button: the tractor owned, farming, level 1.
  key_until Tab "focus Play Button"
  key_until Return "screen VehicleSelection"
  wait_for "focus Select Button"
  key_until Return "screen ModeSelection"
  wait_for "focus Farming Button"
  key_until Return "screen LevelSelection"
  wait_for "focus Level 1 Button"
  key_until Return "scene 2 scenes/level.scene.json"
else
  # Centres of the buttons in the 1280x720 window, from the menu's layout (tools/scenes/menu.py).
  click_until 240 457 "PLAY" "screen VehicleSelection"
  click_until 1087 627 "DRIVE" "screen ModeSelection"
  click_until 380 380 "FARMING" "screen LevelSelection"
  click_until 180 387 "level 1" "scene 2 scenes/level.scene.json"
fi
wait_for "session started"
wait_for "state Resume"
# The level's keys: Escape pauses, as the pause button does; sent again if a frame missed it.
from=$(lines)
i=0
until seen "state Pause" "$from"; do
  [ $((i % 50)) -eq 0 ] && xdotool key --window "$win" Escape
  i=$((i + 1))
  [ $i -le $((deadline * 10)) ] || fail "Escape did not pause the level within $deadline s"
  kill -0 "$pid" 2>/dev/null || fail "furrow ended before Escape"
  sleep 0.1
done
if [ "$mode" = keys ]; then
  # The focus, shown since the menu, stands on the pause screen's resume.
  wait_for "focus Resume Button" "$from"
  key_until Return "state Resume"
fi
# Held a while: a loaded machine's slow frame would otherwise see Q come and Ctrl go at once.
xdotool keydown --window "$win" ctrl
sleep 0.5
xdotool key --window "$win" q
sleep 0.5
xdotool keyup --window "$win" ctrl 2>/dev/null  # the window may be gone already
i=0
while kill -0 "$pid" 2>/dev/null; do
  i=$((i + 1))
  [ $i -le $((deadline * 10)) ] || fail "furrow still running $deadline s after Ctrl+Q"
  sleep 0.1
done
wait "$pid"  # it has ended: this returns at once with its status
rc=$?
pid=""
[ $rc -eq 0 ] || fail "furrow exited with $rc after Ctrl+Q"
grep -q "pref Vehicles0 int 1" "$dir/trace" || fail "the garage did not hand over the first tractor"
if [ "$mode" = keys ]; then
  echo "from the main menu into the first level and out of its pause by keys"
else
  echo "from the main menu into the first level by mouse clicks"
fi
