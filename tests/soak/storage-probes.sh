#!/usr/bin/env bash
# The preference store probed from outside, against the game as built: a recovery and a win on
# a full disk, a win on a read-only folder, two copies at once, random damage of a store's
# rows, damage inside the log, and kill -9 during the bot's play and during recoveries. Prints
# one line per probe (probe | trials | result) and exits 1 if any probe failed.
#
#   tests/soak/storage-probes.sh            the long form (minutes; use the release build)
#   tests/soak/storage-probes.sh --short    a few trials of each
#   --furrow PATH   the game (default build/release/src/app/furrow, else build/dev's)
#   --soak PATH     furrow-soak (default build/dev/tests/soak/furrow-soak)
#   --only WORD     only the probes named with WORD: full, win, copies, damage, wal, kill, recovery
#
# The full-disk and read-only probes need root and a private mount namespace (unshare -m): a
# small tmpfs is mounted there and filled, or the data folder is bound read-only. Without
# them those probes say "skipped".
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
short=0
only=""
furrow=""
soak="$root/build/dev/tests/soak/furrow-soak"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --short) short=1; shift ;;
    --furrow) furrow="$2"; shift 2 ;;
    --soak) soak="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) echo "storage-probes: unknown option $1" >&2; exit 2 ;;
  esac
done
if [[ -z "$furrow" ]]; then
  furrow="$root/build/release/src/app/furrow"
  [[ -x "$furrow" ]] || furrow="$root/build/dev/src/app/furrow"
fi
for exe in "$furrow" "$soak"; do
  [[ -x "$exe" ]] || { echo "storage-probes: $exe is not built" >&2; exit 2; }
done
furrow="$(realpath "$furrow")"
soak="$(realpath "$soak")"
export ALSOFT_DRIVERS=null

trials() { if [[ $short -eq 1 ]]; then echo "$1"; else echo "$2"; fi; }
work="$(mktemp -d "${TMPDIR:-/tmp}/furrow-probes-XXXXXX")"
trap 'rm -rf "$work"' EXIT
rows=()
failed=0
row() {  # probe, trials, result, ok
  rows+=("$1 | $2 | $3")
  [[ "$4" == ok ]] || failed=$((failed + 1))
  echo "== $1 | $2 | $3" >&2
}
bot=("$furrow" --headless --fixed-dt 0.033 --autoplay)
get() { "$soak" prefs "$1/prefs.sqlite3" get "$2" | sed 's/^[^=]*=//'; }

# Runs the rest of the line in a private mount namespace; 77 when there is none.
private() {
  if [[ $(id -u) -ne 0 ]] || ! unshare -m true 2>/dev/null; then return 77; fi
  unshare -m --propagation private "$@"
}

# ---- a recovery on a full disk: the damaged store stays until its salvage fits
probe_recovery_full() {
  local n ok=0 i
  n=$(trials 2 5)
  for ((i = 0; i < n; i++)); do
    local d="$work/recovery-$i"
    mkdir -p "$d/mnt"
    # shellcheck disable=SC2016
    private bash -c '
      set -u; soak=$1; furrow=$2; m=$3
      mount -t tmpfs -o size=1m tmpfs "$m" || exit 77
      mkdir "$m/data"
      "$soak" prefs "$m/data/prefs.sqlite3" set TotalCoins=1234 Vehicles0=1 Vehicles2=1 >/dev/null
      "$soak" prefs "$m/data/prefs.sqlite3" damage-index
      dd if=/dev/zero of="$m/fill" bs=4k 2>/dev/null
      "$furrow" --headless --frames 30 --data-dir "$m/data" >/dev/null 2>&1
      # The damaged file is still the store: nothing was moved aside with nothing in its place.
      [ -s "$m/data/prefs.sqlite3" ] || { echo "store gone"; exit 1; }
      rm "$m/fill"
      "$furrow" --headless --frames 30 --data-dir "$m/data" >/dev/null 2>&1 || { echo "rc $?"; exit 1; }
      ls "$m/data" | grep -q "prefs.sqlite3.damaged-" || { echo "not recovered"; exit 1; }
      v=$("$soak" prefs "$m/data/prefs.sqlite3" get TotalCoins Vehicles0 Vehicles2 | tr "\n" " ")
      [ "$v" = "TotalCoins=1234 Vehicles0=1 Vehicles2=1 " ] || { echo "values $v"; exit 1; }
    ' _ "$soak" "$furrow" "$d/mnt" >"$d/out" 2>&1
    local rc=$?
    [[ $rc -eq 77 ]] && { row "recovery of a damaged store on a full disk" "$n" "skipped (no private mount namespace)" ok; return; }
    [[ $rc -eq 0 ]] && ok=$((ok + 1)) || echo "recovery $i: $(cat "$d/out")" >&2
  done
  row "recovery of a damaged store on a full disk, then a start with room" "$n" \
    "$ok of $n: the damaged file stayed in place, all 3 keys back after the start with room" \
    "$([[ $ok -eq $n ]] && echo ok)"
}

# ---- a win on a full disk or a read-only folder: told, non-zero, and the stored coins kept
probe_win() {
  local how="$1" n ok=0 i
  n=$(trials 1 3)
  for ((i = 0; i < n; i++)); do
    local d="$work/win-$how-$i"
    mkdir -p "$d/mnt"
    # shellcheck disable=SC2016
    private bash -c '
      set -u; soak=$1; m=$2; out=$3; how=$4; shift 4
      mount -t tmpfs -o size=2m tmpfs "$m" || exit 77
      mkdir "$m/data"
      "$soak" prefs "$m/data/prefs.sqlite3" set TotalCoins=1000 >/dev/null
      if [ "$how" = full ]; then
        dd if=/dev/zero of="$m/fill" bs=4k 2>/dev/null
      else
        mount --bind "$m/data" "$m/data" && mount -o remount,bind,ro "$m/data" || exit 77
      fi
      "$@" --data-dir "$m/data" --trace "$out/trace" >"$out/stdout" 2>"$out/stderr"
      echo $? >"$out/rc"
      if [ "$how" = full ]; then rm "$m/fill"; else umount "$m/data"; fi
      "$1" --headless --frames 30 --data-dir "$m/data" >/dev/null 2>&1
      "$soak" prefs "$m/data/prefs.sqlite3" get TotalCoins >"$out/after"
    ' _ "$soak" "$d/mnt" "$d" "$how" "${bot[@]}" >"$d/out" 2>&1
    local rc=$?
    if [[ $rc -eq 77 ]]; then
      row "a win on a $how disk" "$n" "skipped (no private mount namespace)" ok
      return
    fi
    local code shown
    code="$(cat "$d/rc" 2>/dev/null)"
    shown="$(grep -o 'coins [0-9]*' "$d/stdout" | tail -1)"
    if [[ "$code" == 4 ]] && grep -q '^autoplay: progress not saved' "$d/stdout" &&
       grep -q '^furrow: progress not saved' "$d/stderr" &&
       grep -q 'prefs not saved: ' "$d/trace" && [[ "$(cat "$d/after")" == "TotalCoins=1000" ]] &&
       [[ "${shown#coins }" -gt 1000 ]]; then
      ok=$((ok + 1))
    else
      echo "win $how $i: rc $code, $shown, after $(cat "$d/after" 2>/dev/null); $(tail -3 "$d/stderr")" >&2
    fi
  done
  local what="a full disk"
  [[ $how == ro ]] && what="a read-only folder"
  row "a win by the bot on $what" "$n" \
    "$ok of $n: exit 4, \"autoplay: progress not saved\", \"furrow: progress not saved: ...\", trace \"prefs not saved: ...\"; the win showed the stored coins plus its own; a start with room kept the stored 1000" \
    "$([[ $ok -eq $n ]] && echo ok)"
}

# ---- two copies on one data folder
probe_two_copies() {
  local n ok=0 i
  n=$(trials 3 10)
  for ((i = 0; i < n; i++)); do
    local d="$work/two-$i"
    mkdir -p "$d/data"
    "$soak" prefs "$d/data/prefs.sqlite3" set TotalCoins=1000 >/dev/null
    "${bot[@]}" --data-dir "$d/data" >"$d/a.out" 2>"$d/a.err" & local a=$!
    "${bot[@]}" --data-dir "$d/data" >"$d/b.out" 2>"$d/b.err" & local b=$!
    wait $a; local ra=$?
    wait $b; local rb=$?
    local winner=a refused=b rw=$ra rr=$rb
    if [[ $ra -eq 3 ]]; then winner=b refused=a rw=$rb rr=$ra; fi
    local shown after
    shown="$(grep -o 'coins [0-9]*' "$d/$winner.out" | tail -1)"
    after="$(get "$d/data" TotalCoins)"
    if [[ $rr -eq 3 && $rw -eq 0 ]] && grep -q 'another copy of the game is using' "$d/$refused.err" &&
       [[ "coins $after" == "$shown" && $after -gt 1000 ]]; then
      ok=$((ok + 1))
    else
      echo "two copies $i: rc $ra/$rb, $shown, store $after" >&2
    fi
  done
  row "two copies of the bot at once on one folder" "$n" \
    "$ok of $n: the second refused (exit 3, \"another copy of the game is using ...\"), the first won and the store holds its total (no coins lost)" \
    "$([[ $ok -eq $n ]] && echo ok)"
}

# ---- what the harness subcommands count
probe_soak() {  # probe name, ok-pattern..., -- command
  local name="$1" n="$2"; shift 2
  local out="$work/soak-$RANDOM"
  "$@" >"$out" 2>&1
  local rc=$?
  local summary
  summary="$(grep -E '^(kill|damage|wal):' "$out" | grep -vE '^damage: .*: [0-9]+ trials' | tail -2 | sed 's/^[a-z]*: //' | paste -sd ';' -)"
  row "$name" "$n" "$summary" "$([[ $rc -eq 0 ]] && echo ok)"
  [[ $rc -eq 0 ]] || tail -20 "$out" >&2
}

want() { [[ -z "$only" || " $* " == *" $only "* ]]; }
want full recovery && probe_recovery_full
want full win && probe_win full
want win && probe_win ro
want copies && probe_two_copies
if want damage; then
  n=$(trials 50 250)
  probe_soak "random damage of a store's rows (0xFF runs, flipped key and value bytes, stray bytes, zeros, cuts)" \
    "$n" "$soak" damage --trials "$n" --seed "$RANDOM"
fi
if want wal; then
  n=$(trials 3 20)
  probe_soak "64 damaged bytes in an early frame of a log of 80 commits, then a start" "$n" \
    "$soak" wal --trials "$n" --seed "$RANDOM" -- "$furrow" --headless --frames 5
fi
if want kill; then
  # Kills up to a little past the slowest of three whole runs, so that they reach the win
  # however busy the machine is.
  slowest=0
  for i in 1 2 3; do
    start=$(date +%s.%N)
    "$furrow" --headless --fixed-dt 0.02 --autoplay --data-dir "$work/timing-$i" >/dev/null 2>&1
    slowest=$(echo "t = $(date +%s.%N) - $start; if (t > $slowest) t else $slowest" | bc)
  done
  n=$(trials 10 300)
  probe_soak "kill -9 at random moments of the bot's play (a whole run: $(printf '%.1f' "$slowest") s at most)" "$n" \
    "$soak" kill --kills "$n" --max-delay "$(echo "$slowest * 1.3" | bc)" --seed "$RANDOM" -- \
    "$furrow" --headless --fixed-dt 0.02 --autoplay
fi
if want kill recovery; then
  n=$(trials 10 400)
  probe_soak "kill -9 during the recovery of a damaged store at the start of the bot's play" "$n" \
    "$soak" kill --damage --kills "$n" --max-delay 0.1 --seed "$RANDOM" -- \
    "$furrow" --headless --fixed-dt 0.02 --autoplay
fi
echo
echo "probe | trials | result"
echo "---|---|---"
printf '%s\n' "${rows[@]}"
echo
echo "storage-probes: $((${#rows[@]} - failed)) passed, $failed failed"
[[ $failed -eq 0 ]]
