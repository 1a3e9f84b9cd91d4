#!/usr/bin/env bash
# Every speed and memory figure of the game in one run, and the table of each against its
# limit: bench_load, bench_zone_frame, bench_writes, then bench/process_figures.sh (start-up,
# peak memory, the idle window). From a Release build:
#   bench/all_figures.sh build-rel [RUNS]
# RUNS goes to process_figures.sh (default 9). Takes about ten minutes. The raw output of each
# program is kept in the work folder it prints. A figure that could not be read shows as
# "not measured" and fails. Exits 0 whatever the figures are: the table is the result.
set -euo pipefail
BUILD="$(realpath "$1")"
RUNS="${2:-9}"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="$(mktemp -d /tmp/smokestack-all-figures.XXXXXX)"
load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "work folder: $WORK"
echo "commit: $(git -C "$HERE" rev-parse --short HEAD 2> /dev/null || echo unknown), cores: $(nproc)"
LOAD_START="$(load)"
echo "load at the start: $LOAD_START"

run() {  # NAME COMMAND...: its output to WORK/NAME.txt, with the load before and after
  local name="$1"; shift
  echo "--- $name (load $(load))"
  if ! "$@" > "$WORK/$name.txt" 2>&1; then echo "$name failed: see $WORK/$name.txt"; fi
  echo "    done (load $(load))"
}
run load "$BUILD/bench/bench_load" --benchmark_filter='BM_CompleteLoad|BM_PlainSqliteRead|BM_LoadAgainstPlainRead'
run zone "$BUILD/bench/bench_zone_frame" --benchmark_filter=BM_ZoneFrameVsPlainSdl \
  --benchmark_out="$WORK/zone.json" --benchmark_out_format=json
run writes "$BUILD/bench/bench_writes"
run process bash "$HERE/process_figures.sh" "$BUILD/smokestack" "$RUNS"
LOAD_END="$(load)"

python3 - "$WORK" "$LOAD_START" "$LOAD_END" <<'PY'
import json, os, re, sys
work, load_start, load_end = sys.argv[1:4]
def text(name):
    p = os.path.join(work, name + ".txt")
    return open(p, errors="replace").read() if os.path.exists(p) else ""
rows = []  # (figure, value shown, limit shown, holds or None)
def row(figure, value, limit, holds):
    shown = "-" if holds == "-" else "not measured" if holds is None else "yes" if holds else "NO"
    rows.append((figure, value if value is not None else "not measured", limit, shown))
def search(pattern, s, cast=float):
    m = re.search(pattern, s, re.M)
    return tuple(cast(g) for g in m.groups()) if m else None

# start-up and memory (process_figures.sh)
p = text("process")
walls = {k: search(rf"^{k}\s+wall ([\d.]+)s.*maxrss (\d+) kB", p) for k in ("menu", "town")}
if walls["menu"] and walls["town"]:
    (mw, _), (tw, trss) = walls["menu"], walls["town"]
    r = tw / mw
    row("Start-up to a town of 230 buildings vs a menu-only start", f"{tw*1000:.0f} ms vs {mw*1000:.0f} ms: {r:.2f} x",
        "at most 3 x", r <= 3)
else:
    row("Start-up to a town of 230 buildings vs a menu-only start", None, "at most 3 x", None)

# complete load (bench_load's summary line): the two side by side, pair by pair
m = search(r"side by side, medians of \d+ pairs run back to back: complete load ([\d.]+) ms, "
           r"plain SQLite read ([\d.]+) ms, ratio ([\d.]+)", text("load"))
row("Complete load vs plain SQLite read, run in pairs", m and f"{m[0]:.1f} ms vs {m[1]:.2f} ms: {m[2]:.2f} x",
    "at most 5 x", m and m[2] <= 5)
m = search(r"complete load ([\d.]+) ms, plain SQLite read ([\d.]+) ms, ratio ([\d.]+)", text("load"))
if m:
    row("  the two as separate benchmarks (for the record)", f"{m[0]:.1f} ms vs {m[1]:.2f} ms: {m[0]/m[1]:.2f} x", "-", "-")

# zone frame (bench_zone_frame's ratio counter, each zoom and frame)
try:
    benches = json.load(open(os.path.join(work, "zone.json")))["benchmarks"]
except (OSError, ValueError, KeyError):
    benches = []
for zoom in (70, 100, 150):
    for frame in (0, 1):
        name = f"BM_ZoneFrameVsPlainSdl/zoom%:{zoom}/frame:{frame}"
        b = next((b for b in benches if b.get("name") == name and not b.get("error_occurred")), None)
        label = f"Full-zone frame vs plain SDL, zoom {zoom} %, {'frame in view' if frame else 'no frame'}"
        if b and "ratio" in b:
            row(label, f"{b['engine_ms']:.1f} ms vs {b['sdl_ms']:.1f} ms: {b['ratio']:.2f} x", "at most 0.5 x",
                b["ratio"] <= 0.5)
        else:
            row(label, None, "at most 0.5 x", None)

p_mem = walls["town"][1] / 1000 if walls["town"] else None
row("Peak memory, town of 230 buildings", p_mem and f"{p_mem:.1f} MB", "at most 80 MB", p_mem and p_mem <= 80)

# writes (bench_writes's summary lines)
w = text("writes")
for action in ("place", "start", "collect", "sell"):
    m = search(rf"^{action}: \d+ statements; p50 ([\d.]+) us vs ([\d.]+) us plain \(([\d.]+) x\), "
               rf"p99 ([\d.]+) us vs ([\d.]+) us", w)
    row(f"Writes of one action, {action}: p50 vs one plain transaction",
        m and f"{m[0]/1000:.2f} ms vs {m[1]/1000:.2f} ms: {m[2]:.2f} x (p99 {m[3]/1000:.2f} vs {m[4]/1000:.2f} ms)",
        "under 3 x", m and m[2] < 3)

# the idle window (process_figures.sh): CPU over 20 s and frames presented
win = {}
for kind in ("menu", "town", "menu-always", "town-always", "town-software"):
    m = re.search(rf"^window {re.escape(kind)}\s+cpu (\d+) %.*\n\s+(?:(\d+) frames presented in ([\d.]+) s)?", p, re.M)
    if m:
        rate = int(m.group(2)) / float(m.group(3)) if m.group(2) else 0.0
        win[kind] = (int(m.group(1)), f", {rate:.1f} frames a second" if m.group(2) else ", none presented", rate)
# Both drawing every frame at the display rate (60 a second here): what a frame of each costs.
if "menu-always" in win and "town-always" in win:
    t, mm = win["town-always"], win["menu-always"]
    row("Idle town's CPU under Xvfb vs the menu, each drawing every frame at the display rate",
        f"{t[0]} %{t[1]} vs {mm[0]} %{mm[1]}", "town at most the menu, at the display rate",
        t[0] <= mm[0] and t[2] >= 55 and mm[2] >= 55)
else:
    row("Idle town's CPU under Xvfb vs the menu, each drawing every frame at the display rate", None,
        "town at most the menu, at the display rate", None)
if "menu" in win and "town" in win:
    row("  as played, only frames that changed drawn (the menu is still; the clouds move every frame)",
        f"{win['town'][0]} %{win['town'][1]} vs {win['menu'][0]} %{win['menu'][1]}", "-", "-")
if "town-software" in win:
    row("  the town as played with SDL_RENDER_DRIVER=software (for the record)",
        f"{win['town-software'][0]} %{win['town-software'][1]}", "-", "-")

print()
print(f"| Figure | Value | Required | Holds |")
print(f"|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
print()
print(f"load average (1, 5, 15 min): {load_start} at the start, {load_end} at the end")
judged = [r for r in rows if r[3] != "-"]
print(f"{sum(1 for r in judged if r[3] == 'yes')} of {len(judged)} hold")
PY
echo "files kept in $WORK"
