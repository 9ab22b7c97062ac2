#!/bin/sh
# Stands in for furrow to show that the soak harnesses catch what they look for: writes the
# trace lines of $FAKE_TRACE ("|" between lines), with FAKE_DAMAGE scribbles on the store, and
# exits $FAKE_EXIT.
trace=""
data=""
while [ $# -gt 0 ]; do
  case "$1" in
    --trace) trace="$2"; shift 2 ;;
    --data-dir) data="$2"; shift 2 ;;
    *) shift ;;
  esac
done
[ -n "$trace" ] && printf '%s\n' "$FAKE_TRACE" | tr '|' '\n' >"$trace"
[ -n "$FAKE_DAMAGE" ] && [ -n "$data" ] && head -c 8192 /dev/urandom >"$data/prefs.sqlite3"
exit "${FAKE_EXIT:-0}"
