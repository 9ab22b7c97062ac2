#!/bin/sh
# The tools as a designer runs them, on files that are not what they should be. $1 the tool,
# $2 a scratch folder, $3 the case, $4 the farming test data (for the checker).
tool="$1"
dir="$2"
rm -rf "$dir"
mkdir -p "$dir"
fail() { echo "FAIL: $*"; exit 1; }

# A WAV of the given number of 16-bit mono samples at 22050 Hz.
wav() {
  python3 -c '
import struct, sys
n = int(sys.argv[2])
data = b"\0\0" * n
fmt = struct.pack("<HHIIHH", 1, 1, 22050, 44100, 2, 16)
body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(data)) + data
open(sys.argv[1], "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)' "$1" "$2"
}

# Runs the checker's edit and keeps its output and exit code.
edit() {
  timeout 60 "$tool" "$@" --assets "$dir/assets" >"$dir/out" 2>&1
  echo $? >"$dir/rc"
}
expect_refused() {
  [ "$(cat "$dir/rc")" -eq 1 ] || fail "$1: exit $(cat "$dir/rc"): $(cat "$dir/out")"
  grep -q "$2" "$dir/out" || fail "$1: $(cat "$dir/out")"
  grep -q ": written$" "$dir/out" && fail "$1: says written"
  return 0
}

# A scene the game loads whose guidance list is stale: refreshing it rewrites the file.
stale() {
  sed 's/"points_objs": \["g0", "g1", "g2", "g3", "g4"\]/"points_objs": []/' \
    "$dir/assets/gizmos.scene.json" >"$dir/assets/stale.scene.json"
  grep -q '"points_objs": \[\]' "$dir/assets/stale.scene.json" || fail "no stale list made"
}

case "$3" in
  spectrogram)
    wav "$dir/empty.wav" 0
    "$tool" --spectrogram "$dir/empty.wav" "$dir/out.png" 2>"$dir/err"
    rc=$?
    [ $rc -eq 1 ] || fail "an empty clip: exit $rc"
    grep -q "empty.wav: the clip has no samples to draw" "$dir/err" || fail "$(cat "$dir/err")"
    [ ! -e "$dir/out.png" ] || fail "a picture of nothing was written"
    mkdir "$dir/folder"
    for clip in "$dir/folder" /dev/zero; do
      timeout 20 "$tool" --spectrogram "$clip" "$dir/out.png" 2>"$dir/err"
      rc=$?
      [ $rc -eq 1 ] || fail "$clip: exit $rc"
      grep -q "not a regular file" "$dir/err" || fail "$clip: $(cat "$dir/err")"
    done
    wav "$dir/tone.wav" 4000
    "$tool" --spectrogram "$dir/tone.wav" "$dir/out.png" || fail "a real clip is not drawn"
    [ -s "$dir/out.png" ] || fail "no picture"
    ;;
  check-refusals)
    cp -r "$4" "$dir/assets"
    # A number past a double and a key said twice: the loader refuses both, and so does the editor.
    sed 's/"width": 3/"width": 1e99999/' "$dir/assets/farm_level.scene.json" >"$dir/assets/huge.scene.json"
    sed 's/"children": \[/"children": [], "children": [/' "$dir/assets/gizmos.scene.json" \
      >"$dir/assets/twice.scene.json"
    for f in huge twice; do
      cp "$dir/assets/$f.scene.json" "$dir/before"
      for cmd in --refresh-paths --recreate-grids; do
        edit $cmd "$f.scene.json"
        expect_refused "$cmd $f" "$f.scene.json: "
        cmp -s "$dir/before" "$dir/assets/$f.scene.json" || fail "$cmd $f: the file changed"
      done
    done
    # A field of 46340 x 46340 cells in a 2 KB scene: refused at once.
    cat >"$dir/assets/vast.scene.json" <<'SCENE'
{"objects": [
  {"name": "Template", "id": "tpl", "tag": "Grid", "active": false},
  {"name": "Vast Field", "components": [{"type": "GridGeneratorEditor",
    "fields": {"cellTemplate": "tpl", "width": 46340, "depth": 46340}}]}
]}
SCENE
    edit --recreate-grids vast.scene.json
    expect_refused "a vast grid" "Vast Field: GridGeneratorEditor: 46340 x 46340 cells"
    ;;
  check-writes)
    cp -r "$4" "$dir/assets"
    stale
    # A link planted at the old temporary name is never written through.
    echo keep >"$dir/victim"
    ln -s "$dir/victim" "$dir/assets/stale.scene.json.tmp"
    # A file of the same name in the working directory does not stand in for the asset.
    mkdir "$dir/cwd"
    echo "not a scene" >"$dir/cwd/stale.scene.json"
    (cd "$dir/cwd" && timeout 60 "$tool" --refresh-paths stale.scene.json --assets "$dir/assets") \
      >"$dir/out" 2>&1 || fail "the refresh failed: $(cat "$dir/out")"
    grep -q "stale.scene.json: written" "$dir/out" || fail "$(cat "$dir/out")"
    [ "$(cat "$dir/victim")" = keep ] || fail "written through the planted link"
    [ "$(cat "$dir/cwd/stale.scene.json")" = "not a scene" ] || fail "the working directory's file"
    grep -q '"points_objs": \["g0", "g1", "g2", "g3", "g4"\]' "$dir/assets/stale.scene.json" \
      || fail "the list was not refreshed"
    ls -a "$dir/assets" | grep -q '\.[0-9]*-[0-9a-f]*\.tmp$' && fail "a temporary file was left"
    ;;
  check-full-disk)
    # On a full disk the edit fails, says so, and leaves the file whole.
    unshare -m true 2>/dev/null || { echo "skipped: no private mount namespace"; exit 77; }
    mkdir -p "$dir/assets"
    unshare -m sh -c '
      mount -t tmpfs -o size=512k tmpfs "$2/assets" || exit 77
      cp -r "$3"/. "$2/assets/"
      sed "s/\"points_objs\": \[\"g0\", \"g1\", \"g2\", \"g3\", \"g4\"\]/\"points_objs\": []/" \
        "$2/assets/gizmos.scene.json" >"$2/assets/stale.scene.json"
      cp "$2/assets/stale.scene.json" "$2/before"
      dd if=/dev/zero of="$2/assets/fill" bs=4k 2>/dev/null
      "$1" --refresh-paths stale.scene.json --assets "$2/assets" >"$2/out" 2>&1
      echo $? >"$2/rc"
      cmp -s "$2/before" "$2/assets/stale.scene.json" && echo same >"$2/same"
      ls -a "$2/assets" >"$2/listing"' sh "$tool" "$dir" "$4"
    [ -f "$dir/rc" ] || { echo "skipped: no tmpfs"; exit 77; }
    expect_refused "a full disk" "stale.scene.json: .*No space left on device"
    [ -f "$dir/same" ] || fail "the file changed on a full disk"
    grep -q '\.tmp$' "$dir/listing" && fail "a temporary file was left"
    ;;
  *) fail "unknown case $3" ;;
esac
echo "ok: $3"
