#!/usr/bin/env bash
# A house saved under construction whose time ran out while the game was closed is finished
# on the first second after start, pays its reward once, and its row says so. A second one,
# still building, is finished by its speed-up button for its BM-cash price.
source "$(dirname "$0")/common.bash"
past_tutorial
run_script "
press playButton
wait 2
dump $E2E_OUT/first.json
quit"

# A cottage (60 s to build) started an hour ago on a free spot of the starting zone.
/usr/bin/python3 - "$E2E_DATA/GameData.db3" <<'PY'
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
db.execute("DELETE FROM Buildings WHERE UID = 990")
db.execute("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) "
           "VALUES (990, 'cottage_res', 3040, 1, 'UNDER_CONSTRUCTION', 0, ?, 0)", (str(int(time.time()) - 3600),))
db.execute("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) "
           "VALUES (991, 'cottage_res', 5652, 1, 'UNDER_CONSTRUCTION', 0, ?, 0)", (str(int(time.time()) - 20),))
db.commit()
PY

run_script "
press playButton
wait 1.5
dump $E2E_OUT/loaded.json
wait 1
dump $E2E_OUT/ticked.json
wait 2
dump $E2E_OUT/later.json
press speedUpButton
wait 0.2
dump $E2E_OUT/sped.json
quit"

house='[b for b in d["buildings"] if b["uid"] == 990]'
check "$E2E_OUT/loaded.json" "len($house) == 1 and $house[0]['state'] == 'UNDER_CONSTRUCTION' and $house[0]['progress'] >= 3600" \
  "restored under construction with the hour that passed"
check "$E2E_OUT/ticked.json" "$house[0]['state'] == 'CONSTRUCTED' and $house[0]['tile'] == [30, 40]" "finished on the first tick"
first_xp=$(/usr/bin/python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['player']['xp'])" "$E2E_OUT/first.json")
first_workers=$(/usr/bin/python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['player']['totalWorkers'])" "$E2E_OUT/first.json")
check "$E2E_OUT/ticked.json" "d['player']['xp'] == $first_xp + 10" "construction XP paid"
check "$E2E_OUT/ticked.json" "d['player']['totalWorkers'] == $first_workers + 10" "the cottage's ten workers arrive"
check "$E2E_OUT/later.json" "d['player']['xp'] == $first_xp + 10 and d['player']['totalWorkers'] == $first_workers + 10" \
  "the reward comes once"
second='[b for b in d["buildings"] if b["uid"] == 991]'
bm=$(/usr/bin/python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['player']['bmCash'])" "$E2E_OUT/later.json")
check "$E2E_OUT/later.json" "$second[0]['state'] == 'UNDER_CONSTRUCTION'" "the second cottage is still building"
check "$E2E_OUT/sped.json" "$second[0]['state'] == 'CONSTRUCTED' and d['player']['bmCash'] == $bm - 2" \
  "the speed-up finishes it for its 2 BM cash"
state=$(/usr/bin/python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT State FROM Buildings WHERE UID = 990').fetchone()[0])" "$E2E_DATA/GameData.db3")
test "$state" = "CONSTRUCTED" || { echo "FAILED: the row still says $state"; exit 1; }
echo "ok: the row says CONSTRUCTED"
