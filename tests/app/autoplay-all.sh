#!/bin/sh
# Runs the bot to the last level of a mode on a fresh data folder at one frame length: it must
# win every level of the mode on the way, in order, each level saying its own milestones, and
# end with exit code 0.
#   autoplay-all.sh FURROW DATA_DIR MODE LEVELS MODE_NAME FIXED_DT
set -u
exe=$1 data=$2 mode=$3 levels=$4 name=$5 dt=$6
rm -rf "$data"
mkdir -p "$data"
out=$("$exe" --headless --fixed-dt "$dt" --data-dir "$data" --autoplay-level "$mode:$((levels - 1))" 2>&1)
rc=$?
echo "$out" | grep "autoplay:"
[ $rc -eq 0 ] || { echo "autoplay-all: furrow exited with $rc"; exit 1; }
at=0
for level in $(seq 1 "$levels"); do
  line=$(echo "$out" | grep -n "autoplay: won $name level $level in" | head -n 1 | cut -d: -f1)
  [ -n "$line" ] || { echo "autoplay-all: $name level $level was not won"; exit 1; }
  [ "$line" -gt "$at" ] || { echo "autoplay-all: $name level $level was won out of order"; exit 1; }
  # The level's own start and engine, between the win before it and its own.
  for m in "level started: $name level $level" "engine started"; do
    echo "$out" | sed -n "$((at + 1)),${line}p" | grep -q "autoplay: $m" ||
      { echo "autoplay-all: no \"$m\" in $name level $level"; exit 1; }
  done
  at=$line
done
rm -rf "$data"
