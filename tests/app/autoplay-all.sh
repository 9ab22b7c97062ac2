#!/bin/sh
# Runs the bot to the last level of a mode on a fresh data folder: it must win every level of
# the mode on the way, in order, and end with exit code 0.
#   autoplay-all.sh FURROW DATA_DIR MODE LEVELS MODE_NAME
set -u
exe=$1 data=$2 mode=$3 levels=$4 name=$5
rm -rf "$data"
mkdir -p "$data"
out=$("$exe" --headless --fixed-dt 0.033 --data-dir "$data" --autoplay-level "$mode:$((levels - 1))" 2>&1)
rc=$?
echo "$out" | grep "autoplay:"
[ $rc -eq 0 ] || { echo "autoplay-all: furrow exited with $rc"; exit 1; }
at=0
for level in $(seq 1 "$levels"); do
  line=$(echo "$out" | grep -n "autoplay: won $name level $level in" | head -n 1 | cut -d: -f1)
  [ -n "$line" ] || { echo "autoplay-all: $name level $level was not won"; exit 1; }
  [ "$line" -gt "$at" ] || { echo "autoplay-all: $name level $level was won out of order"; exit 1; }
  at=$line
done
rm -rf "$data"
