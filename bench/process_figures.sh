#!/usr/bin/env bash
# Whole-process figures the Google Benchmark programs cannot see from inside one process:
#   1. start to a playable town of 230 buildings vs a start that shows the menu and quits
#      (headless, wall clock over RUNS runs, median), and the share spent decoding PNG files;
#   2. peak memory (max RSS) of each;
#   3. the window under Xvfb: CPU of the idle town vs the menu over 20 s each, frames presented
#      in those 20 s, and the renderer the window backend picked.
# Not run by ctest. Usage, from a Release build:
#   bench/process_figures.sh build/smokestack [RUNS]
# Needs /usr/bin/time, gcc and sdl2-config (the counting shim, the renderer probe), python3,
# Xvfb; perf is used when present. Its work folder in /tmp is kept for the raw files.
# The shim (compiled into the work folder, LD_PRELOAD) times IMG_Load/IMG_Load_RW on any thread
# and IMG_SavePNG_RW (the screenshot's encoding), and counts SDL_RenderPresent; it changes
# nothing the game does. See docs/performance.md.
set -euo pipefail
BIN="$(realpath "$1")"
RUNS="${2:-7}"
WORK="$(mktemp -d /tmp/smokestack-figures.XXXXXX)"
BUILDINGS=230
echo "work folder: $WORK"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"

# --- the counting shim -----------------------------------------------------------------------
cat > "$WORK/shim.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
/* decodes may run on worker threads: the sums are kept under a lock; `game` is the time spent
   decoding on the process's first thread, the game's */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static double total, game, encode, bytes; static long calls, presents;
static double now(void){struct timespec t;clock_gettime(CLOCK_MONOTONIC,&t);return t.tv_sec+t.tv_nsec*1e-9;}
/* the decoded pixels: an SDL_Surface's pitch times its height (pitch at 24, h at 20) */
static void count(void* s,double took){pthread_mutex_lock(&lock);total+=took;calls++;if(gettid()==getpid())game+=took;
  if(s)bytes+=(double)*(int*)((char*)s+24)**(int*)((char*)s+20);pthread_mutex_unlock(&lock);}
static void report(void){const char*o=getenv("SHIM_OUT");FILE*f=o?fopen(o,"a"):stderr;
  if(f){fprintf(f,"png_calls %ld png_seconds %.4f presents %ld png_mb %.1f png_game_seconds %.4f encode_seconds %.4f\n",
    calls,total,presents,bytes/1048576,game,encode);if(o)fclose(f);}}
__attribute__((constructor)) static void init(void){atexit(report);}
void* IMG_Load(const char* file){static void*(*real)(const char*);if(!real)real=dlsym(RTLD_NEXT,"IMG_Load");
  double t=now();void*s=real(file);count(s,now()-t);return s;}
void* IMG_Load_RW(void* rw,int fs){static void*(*real)(void*,int);if(!real)real=dlsym(RTLD_NEXT,"IMG_Load_RW");
  double t=now();void*s=real(rw,fs);count(s,now()-t);return s;}
/* a screenshot's PNG encoding, timed to be taken out of the start-up time */
int IMG_SavePNG_RW(void* s,void* rw,int fd){static int(*real)(void*,void*,int);if(!real)real=dlsym(RTLD_NEXT,"IMG_SavePNG_RW");
  double t=now();int r=real(s,rw,fd);encode+=now()-t;return r;}
/* the time of every present, to count the frames of a window of time (the window draws only
   frames that changed, so whole seconds may pass without one) */
void SDL_RenderPresent(void* r){static void(*real)(void*);static FILE*f;if(!real)real=dlsym(RTLD_NEXT,"SDL_RenderPresent");
  real(r);presents++;const char*o=getenv("PRESENTS_OUT");if(o&&!f)f=fopen(o,"a");
  if(f){fprintf(f,"%.4f %ld\n",now(),presents);fflush(f);}}
EOF
gcc -O2 -shared -fPIC -o "$WORK/shim.so" "$WORK/shim.c" -ldl

# --- the save: a first start through Play, then 230 built buildings written into it ----------
# Each start draws its first frame and so decodes what it shows (pictures are decoded when
# first drawn): headless, only a screenshot draws. Its PNG encoding is timed by the shim and
# taken out of the figure.
printf 'screenshot %s\nquit\n' "$WORK/menu-frame.png" > "$WORK/menu.txt"
printf 'press playButton\nwait 1\nscreenshot %s\nquit\n' "$WORK/town-frame.png" > "$WORK/town.txt"
printf 'press playButton\nwait 1\nquit\n' > "$WORK/first.txt"
"$BIN" --headless --mute --script "$WORK/first.txt" --data-dir "$WORK/seed" > /dev/null 2>&1
python3 - "$WORK/seed/GameData.db3" "$BUILDINGS" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1]); n = int(sys.argv[2])
# bench_economy's layout: 4 x 4 blocks either side of the main road, anchored at a footprint's
# far corner; 130 factories, research and training centres, then 100 cottages four to a block
db.execute("DELETE FROM Buildings"); db.execute("DELETE FROM Trees WHERE World = 0")
db.execute("DELETE FROM Roads WHERE World = 0")
blocks = [(x, y) for y in range(27, 80, 4) for x in list(range(27, 48, 4)) + list(range(54, 79, 4))]
lines = ["fruit", "snack", "textile", "tea", "coffee", "rubber"]
big, houses = 130, n - 130
rows = []
for i in range(big):
    kind = ["_factory", "_rnd", "_training"][i % 3]
    x, y = blocks[i]
    rows.append((lines[i // 3 % 6] + kind, x, y, 2 if kind == "_factory" else 0))
for i in range(houses):
    x, y = blocks[big + i // 4]
    rows.append(("cottage_res", x - (i % 4) % 2 * 2, y - (i % 4) // 2 * 2, 1))
for uid, (ty, x, y, level) in enumerate(rows, 101):
    db.execute("INSERT INTO Buildings (UID,Type,TileId,Level,State,ProgressTime,SaveTime,AssignedWorkers,"
               "TrainedWorkers,World) VALUES (?,?,?,?,'CONSTRUCTED',0,'0',0,0,0)", (uid, ty, x * 100 + y, level))
db.execute("UPDATE UniqueCounters SET Count = ? WHERE World = 0", (n,))
# past the first-run tutorial, whose veil and pages would otherwise cover the town
db.execute("UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'")
db.commit()
PY
# every one of them on the map, or the figures are not for the town they claim
printf 'press playButton\nwait 1\ndump %s\nquit\n' "$WORK/check.json" > "$WORK/check.txt"
rm -rf "$WORK/d"; cp -r "$WORK/seed" "$WORK/d"
"$BIN" --headless --mute --script "$WORK/check.txt" --data-dir "$WORK/d" > /dev/null 2>&1
python3 - "$WORK/check.json" "$BUILDINGS" <<'PY'
import json, sys
placed = len(json.load(open(sys.argv[1]))["buildings"])
print("town on the map:", placed, "buildings")
if placed < int(sys.argv[2]): sys.exit("fewer buildings on the map than written")
PY

fresh() { rm -rf "$WORK/d"; cp -r "$WORK/seed" "$WORK/d"; rm -f "$WORK/d/smokestack.log"; }

# --- 1 and 2: wall clock, CPU and max RSS of each start -------------------------------------
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
for kind in menu town; do
  : > "$WORK/$kind.times"; : > "$WORK/$kind.shim"; : > "$WORK/$kind.wall"
  for _ in $(seq "$RUNS"); do
    fresh
    start=$(date +%s%N)  # time's %e has only hundredths
    /usr/bin/time -f '%e %U %S %M' -a -o "$WORK/$kind.times" \
      env SHIM_OUT="$WORK/$kind.shim" LD_PRELOAD="$WORK/shim.so" "$BIN" --headless --mute --script "$WORK/$kind.txt" --data-dir "$WORK/d" > /dev/null 2>&1
    echo $(( ($(date +%s%N) - start) / 1000 )) >> "$WORK/$kind.wall"
  done
  wall=$(awk '{printf "%.3f\n", $1 / 1e6}' "$WORK/$kind.wall" | median)
  # each run's wall time less its screenshot's encoding
  net=$(paste "$WORK/$kind.wall" "$WORK/$kind.shim" | awk '{printf "%.4f\n", $1 / 1e6 - $13}' | median)
  cpu=$(awk '{print $2+$3}' "$WORK/$kind.times" | median)
  rss=$(awk '{print $4}' "$WORK/$kind.times" | median)
  png=$(awk '{print $4}' "$WORK/$kind.shim" | median)
  game=$(awk '{print $10}' "$WORK/$kind.shim" | median)
  encode=$(awk '{print $12}' "$WORK/$kind.shim" | median)
  calls=$(awk '{print $2}' "$WORK/$kind.shim" | median)
  pixels=$(awk '{print $8}' "$WORK/$kind.shim" | median)
  printf '%-5s wall %ss less the screenshot'"'"'s encoding (median of %s; %ss with it, the encoding %ss)  cpu %ss  maxrss %s kB\n' \
    "$kind" "$net" "$RUNS" "$wall" "$encode" "$cpu" "$rss"
  printf '      png decodes %s taking %ss (%ss of it on the game thread), %s MB of pixels\n' "$calls" "$png" "$game" "$pixels"
  eval "${kind}_wall=$wall ${kind}_net=$net"
done
awk -v t="$town_wall" -v m="$menu_wall" -v tn="$town_net" -v mn="$menu_net" \
  'BEGIN {printf "town / menu wall, less the encoding: %.2f x (with it: %.2f x)\n", tn / mn, t / m}'
echo "each run's wall time in us: menu $(tr '\n' ' ' < "$WORK/menu.wall"); town $(tr '\n' ' ' < "$WORK/town.wall")"

# The game's own log of the town start, for the steps' times.
fresh
"$BIN" --headless --mute --script "$WORK/town.txt" --data-dir "$WORK/d" > /dev/null 2>&1
cp "$WORK/d/smokestack.log" "$WORK/town-log.txt"

# --- 1: where the time goes, by library, from a perf profile -------------------------------
if command -v perf > /dev/null; then
  fresh
  perf record -q -F 2000 -e cpu-clock -o "$WORK/town.perf" -- \
    "$BIN" --headless --mute --script "$WORK/town.txt" --data-dir "$WORK/d" > /dev/null 2>&1 || true
  echo "town start, share of samples by library (perf):"
  perf report -i "$WORK/town.perf" --sort dso --stdio 2>/dev/null | grep -v '^#' | grep -v '^$' | head -12 || true
  perf report -i "$WORK/town.perf" --sort sym --stdio 2>/dev/null | grep -v '^#' | grep -v '^$' | head -40 \
    > "$WORK/town-symbols.txt" || true
fi

# --- 3: the window under Xvfb --------------------------------------------------------------
DISPLAY_NO=$((90 + RANDOM % 100))
Xvfb ":$DISPLAY_NO" -screen 0 1280x720x24 -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
XVFB=$!
trap 'kill "$XVFB" 2> /dev/null || true' EXIT
sleep 2
# Which renderer SDL gives a window asking what the window backend asks (the game does not log
# it): a probe with the same hints and flags on the same display.
cat > "$WORK/probe.c" <<'EOF'
#include <SDL.h>
#include <stdio.h>
int main(void) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) { printf("no video: %s\n", SDL_GetError()); return 1; }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 1280, 720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : NULL;
  SDL_RendererInfo info;
  if (r && SDL_GetRendererInfo(r, &info) == 0)
    printf("renderer %s, flags:%s%s%s\n", info.name, info.flags & SDL_RENDERER_SOFTWARE ? " software" : "",
           info.flags & SDL_RENDERER_ACCELERATED ? " accelerated" : "", info.flags & SDL_RENDERER_PRESENTVSYNC ? " vsync" : "");
  else
    printf("no accelerated renderer: %s\n", SDL_GetError());
  SDL_Quit();
  return 0;
}
EOF
gcc -O1 -o "$WORK/probe" "$WORK/probe.c" $(sdl2-config --cflags --libs)
echo "window backend's renderer: $(DISPLAY=":$DISPLAY_NO" "$WORK/probe")"
echo "  GL: $(DISPLAY=":$DISPLAY_NO" glxinfo -B 2> /dev/null | grep -i 'renderer string' || echo 'glxinfo not installed')"
ticks=$(getconf CLK_TCK)
mono() { python3 -c "import time; print(time.monotonic())"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
printf 'wait 40\nquit\n' > "$WORK/win-menu.txt"
printf 'press playButton\nwait 40\nquit\n' > "$WORK/win-town.txt"
# menu-always, town-always: each frame drawn at the display rate whether it changed or not
# (SMOKESTACK_REDRAW=always), the cost of a frame of each side by side;
# town-software: the same town with SDL told to use its software renderer (SDL_RENDER_DRIVER)
for kind in menu town menu-always town-always town-software; do
  fresh
  rm -f "$WORK/win-$kind.presents"
  driver=""; [ "$kind" = town-software ] && driver=software
  redraw=""; [ "${kind#*-}" = always ] && redraw=always
  env ${driver:+SDL_RENDER_DRIVER=$driver} ${redraw:+SMOKESTACK_REDRAW=$redraw} DISPLAY=":$DISPLAY_NO" \
    PRESENTS_OUT="$WORK/win-$kind.presents" LD_PRELOAD="$WORK/shim.so" \
    "$BIN" --mute --script "$WORK/win-${kind%%-*}.txt" --data-dir "$WORK/d" > "$WORK/win-$kind.out" 2>&1 &
  pid=$!
  sleep 8  # the start and the load are over
  c0=$(cpu_ticks "$pid"); t0=$(mono)
  cat /proc/"$pid"/task/*/stat > "$WORK/win-$kind.tasks0"
  sleep 20
  c1=$(cpu_ticks "$pid"); t1=$(mono)
  cat /proc/"$pid"/task/*/stat > "$WORK/win-$kind.tasks1"
  threads=$(cat /proc/"$pid"/task/*/comm | sort | uniq -c | tr -s ' ' | tr '\n' ',')
  gl=$(grep -oE '[a-z_]*(swrast|llvmpipe|radeonsi|iris|nouveau|nvidia|mesa)[a-zA-Z0-9_.]*\.so' /proc/"$pid"/maps | sort -u | tr '\n' ' ' || true)
  if command -v perf > /dev/null; then
    perf record -q -F 999 -e cpu-clock -p "$pid" -o "$WORK/win-$kind.perf" -- sleep 4 > /dev/null 2>&1 || true
  fi
  kill "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  # the shim's marks are CLOCK_MONOTONIC seconds, as mono's
  frames=$(awk -v t0="$t0" -v t1="$t1" '$1 > t0 && $1 <= t1 {n++}
    END {printf "%d frames presented in %.1f s, %.1f a second", n, t1 - t0, n / (t1 - t0)}' "$WORK/win-$kind.presents" 2> /dev/null \
    || echo "0 frames presented in 20 s (none at all)")
  awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v k="$kind" \
    'BEGIN {printf "window %-5s cpu %.0f %% over %.1f s\n", k, (c1 - c0) / hz / (t1 - t0) * 100, t1 - t0}'
  echo "  $frames"
  echo "  threads: $threads"
  echo "  GL drivers mapped: ${gl:-none}"
  grep -i "renderer\|software" "$WORK/d/smokestack.log" "$WORK/win-$kind.out" | head -3 || true
  # each thread's CPU over the 20 s, llvmpipe's workers summed: "comm" is field 2 in brackets
  python3 - "$WORK/win-$kind.tasks0" "$WORK/win-$kind.tasks1" "$ticks" "$t0" "$t1" <<'PY'
import re, sys
def read(p):
    out = {}
    for line in open(p):
        m = re.match(r"(\d+) \((.*)\) (.*)", line)
        f = m.group(3).split()
        out[m.group(1)] = (m.group(2), int(f[11]) + int(f[12]))
    return out
a, b = read(sys.argv[1]), read(sys.argv[2]); hz = int(sys.argv[3]); span = float(sys.argv[5]) - float(sys.argv[4])
by = {}
for tid, (name, t) in b.items():
    key = "llvmpipe-*" if name.startswith("llvmpipe") else name
    by[key] = by.get(key, 0) + t - a.get(tid, (name, 0))[1]
print("  by thread:", ", ".join(f"{k} {v / hz / span * 100:.0f} %" for k, v in sorted(by.items(), key=lambda kv: -kv[1]) if v))
PY
  if [ -f "$WORK/win-$kind.perf" ]; then
    echo "  4 s of it by library (perf):"
    perf report -i "$WORK/win-$kind.perf" --sort dso --stdio 2> /dev/null | grep -v '^#' | grep -v '^$' | head -6 || true
  fi
done
echo "files kept in $WORK"
