#!/usr/bin/env bash
# The real window opens on the display and shows the menu: the same script as headless,
# in real time, with a screenshot read back from the window's renderer.
set -euo pipefail
BIN="$1"
OUT="$(mktemp -d /tmp/smokestack-window.XXXXXX)"
printf 'wait 1\nscreenshot %s/menu.png\ndump %s/menu.json\nquit\n' "$OUT" "$OUT" > "$OUT/script.txt"
timeout 60 "$BIN" --script "$OUT/script.txt" --data-dir "$OUT/data" --mute > "$OUT/log.txt" 2>&1 || {
  echo "window run failed"; cat "$OUT/log.txt"; exit 1; }
/usr/bin/python3 - "$OUT/menu.json" "$OUT/menu.png" <<'PY'
import json, sys
from PIL import Image
d = json.load(open(sys.argv[1]))
names = [n["name"] for n in d["nodes"]]
assert "playButton" in names, names
img = Image.open(sys.argv[2]).convert("RGB")
assert img.size[0] >= 640 and img.size[1] >= 360, img.size
colours = len(set(img.resize((64, 36)).getdata()))
assert colours > 50, f"the window looks blank ({colours} colours)"
print("window test ok:", img.size, colours, "colours")
PY
echo "window screenshot: $OUT/menu.png"
