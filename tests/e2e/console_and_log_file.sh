#!/usr/bin/env bash
# A normal start of a town of 230 buildings keeps the console to warnings and errors while
# smokestack.log in the data folder holds every line; --verbose prints them all on the
# console. A warning still reaches the console. Lines logged before a kill -9 are in the file.
source "$(dirname "$0")/common.bash"
past_tutorial
run_script "
press playButton
wait 1
quit"

# The town: buildings of every kind the starting zone sells, packed on the free tiles.
/usr/bin/python3 - "$E2E_DATA/GameData.db3" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
kinds = []
for t in ("ShopFactories", "ShopHouses", "ShopResearchCenters", "ShopTrainingCenters", "ShopRecreationalStructures"):
    kinds += db.execute(f"SELECT Type, RowOccp, ColOccp FROM {t} WHERE AvailableInWorld LIKE '%0%'").fetchall()
db.execute("DELETE FROM Buildings WHERE World = 0")
db.execute("DELETE FROM Trees WHERE World = 0")
taken = {r[0] for r in db.execute("SELECT TileId FROM Roads WHERE World = 0")}
placed = 0
for x in range(24, 81):
    for y in range(24, 81):
        kind, rows, cols = kinds[placed % len(kinds)]
        feet = [(x - i) * 100 + (y - j) for i in range(rows) for j in range(cols)]
        if placed == 230 or x - rows < 23 or y - cols < 23 or taken.intersection(feet):
            continue
        taken.update(feet)
        db.execute("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, "
                   "AssignedWorkers, TrainedWorkers, World) VALUES (?, ?, ?, 1, 'CONSTRUCTED', 0, '0', 0, 0, 0)",
                   (101 + placed, kind, x * 100 + y))
        placed += 1
assert placed == 230, placed
# A row the game cannot restore: its warning must reach the console.
db.execute("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) "
           "VALUES (999, 'mystery_thing', 2424, 1, 'CONSTRUCTED', 0, '0', 0)")
db.execute("UPDATE UniqueCounters SET Count = ? WHERE World = 0", (100 + placed,))
db.commit()
PY
rm -f "$E2E_DATA"/smokestack.log*

# Play, pinch and pan to the edge of the map: the steps that log the most.
town_script="press playButton
wait 2
pinch 640 360 1.5
drag 640 360 1240 700 0.5
drag 640 360 1240 700 0.5
drag 640 360 1240 700 0.5
wait 0.5
dump $E2E_OUT/town.json
quit"
printf '%s\n' "$town_script" > "$E2E_OUT/town.txt"
"$SMOKESTACK_BINARY" --headless --script "$E2E_OUT/town.txt" --data-dir "$E2E_DATA" \
  > "$E2E_OUT/quiet.out" 2> "$E2E_OUT/quiet.err" || { echo "FAILED: the run failed"; cat "$E2E_OUT/quiet.err"; exit 1; }
check "$E2E_OUT/town.json" 'len(d["buildings"]) == 230' "the town of 230 buildings loaded"
console=$(cat "$E2E_OUT/quiet.out" "$E2E_OUT/quiet.err" | wc -c)
echo "console: $console bytes; log file: $(wc -c < "$E2E_DATA/smokestack.log") bytes"
test "$console" -lt 8192 || { echo "FAILED: $console bytes on the console"; head -c 3000 "$E2E_OUT/quiet.err"; exit 1; }
if grep -q "tutorial.ccbi" "$E2E_OUT/quiet.err"; then echo "FAILED: the missing tutorial scene is a warning"; exit 1; fi
grep -qx "World: saved building of unknown type 'mystery_thing' ignored" "$E2E_OUT/quiet.err" ||
  { echo "FAILED: the warning did not reach the console"; cat "$E2E_OUT/quiet.err"; exit 1; }
log="$E2E_DATA/smokestack.log"
grep -q "^Running query: " "$log" || { echo "FAILED: no queries in the log file"; exit 1; }
grep -q "^mapPath to load is images/game_assets/map/tile_map.tmx$" "$log" || { echo "FAILED: lines changed"; exit 1; }
rows=$(grep -c "^State: CONSTRUCTED$" "$log")
test "$rows" -ge 230 || { echo "FAILED: only $rows building rows in the log file"; exit 1; }
grep -q "^multitouch$" "$log" || { echo "FAILED: the pinch is not in the log file"; exit 1; }
echo "ok: the console is quiet and the log file holds every line"

"$SMOKESTACK_BINARY" --headless --verbose --script "$E2E_OUT/town.txt" --data-dir "$E2E_DATA" \
  > "$E2E_OUT/verbose.out" 2> "$E2E_OUT/verbose.err" || { echo "FAILED: the verbose run failed"; exit 1; }
for line in "^Running query: " "^State: CONSTRUCTED$" "^multitouch$" "^mapPath to load is "; do
  grep -q "$line" "$E2E_OUT/verbose.err" || { echo "FAILED: --verbose did not print $line"; exit 1; }
done
"$SMOKESTACK_BINARY" --help | grep -q -- "--verbose" || { echo "FAILED: --help does not list --verbose"; exit 1; }
echo "ok: --verbose prints every line"

# Killed in the middle of a long wait: the line of the step just before is in the file.
printf 'press playButton\nwait 1\ndump %s\nwait 3000000\n' "$E2E_OUT/killed.json" > "$E2E_OUT/kill.txt"
"$SMOKESTACK_BINARY" --headless --script "$E2E_OUT/kill.txt" --data-dir "$E2E_DATA" > /dev/null 2>&1 &
pid=$!
for _ in $(seq 600); do
  [ -s "$E2E_OUT/killed.json" ] && break
  sleep 0.1
done
kill -9 "$pid"
wait "$pid" 2> /dev/null || true
test -s "$E2E_OUT/killed.json" || { echo "FAILED: the run never reached its dump"; exit 1; }
grep -qx "script line 3: dump $E2E_OUT/killed.json" "$log" ||
  { echo "FAILED: the last lines before the kill are missing"; tail -n 5 "$log"; exit 1; }
echo "ok: the log file survives a kill"
