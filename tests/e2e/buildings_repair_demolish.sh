#!/usr/bin/env bash
# A broken factory: its repair icon opens the repair question, the repair takes coins and
# material and ends with the building working again; then the demolition question pays part
# of the price back and the factory leaves the map and the save.
source "$(dirname "$0")/common.bash"
past_tutorial
run_script "
press playButton
wait 2
quit"
db="$E2E_DATA/GameData.db3"
/usr/bin/python3 - "$db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
n = db.execute("UPDATE Buildings SET State = 'BROKEN' WHERE Type = 'fruit_factory' AND World = 0").rowcount
assert n == 1, n
db.commit()
PY

run_script "
press playButton
wait 2
screenshot $E2E_OUT/broken.png
dump $E2E_OUT/broken.json
# The icon comes down the roof from under the HUD's top bar: pressed where the map starts.
press repairIcon
wait 0.3
screenshot $E2E_OUT/repair_question.png
dump $E2E_OUT/question.json
press repairButton
wait 0.3
dump $E2E_OUT/repairing.json
screenshot $E2E_OUT/repairing.png
wait 57
dump $E2E_OUT/repaired.json
press editButton
press demolishButton
tap-tile 48 46
wait 0.3
screenshot $E2E_OUT/demolish_question.png
dump $E2E_OUT/demolish_question.json
press confirmButton
wait 0.5
dump $E2E_OUT/demolished.json
quit"

factory='[b for b in d["buildings"] if b["type"] == "fruit_factory"]'
check "$E2E_OUT/broken.json" "$factory[0]['state'] == 'BROKEN' and len(named('repairIcon')) == 1" "restored broken, with its repair icon"
check "$E2E_OUT/broken.json" "named('repairIcon')[0]['rect'][1] + named('repairIcon')[0]['rect'][3] <= 720 - 96" \
  "the repair icon starts clear of the HUD's top bar"
check "$E2E_OUT/question.json" "'MAINTENANCE_POPUP' in d['popups'] and any(n.get('text') == '60' for n in named('costText'))" \
  "the repair question asks the maintenance cost"
coins=$(/usr/bin/python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['player']['coins'])" "$E2E_OUT/broken.json")
conmat=$(/usr/bin/python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['player']['conmat'])" "$E2E_OUT/broken.json")
xp=$(/usr/bin/python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['player']['xp'])" "$E2E_OUT/broken.json")
check "$E2E_OUT/repairing.json" "$factory[0]['state'] == 'MAINTENANCE_PROGRESS' and d['player']['coins'] == $coins - 60 and d['player']['conmat'] == $conmat - 5 and not named('repairIcon') and 'MAINTENANCE_POPUP' not in d['popups']" \
  "the repair is paid and running"
check "$E2E_OUT/repaired.json" "$factory[0]['state'] == 'CONSTRUCTED' and d['player']['xp'] == $xp + 5" "repaired, with the repair XP"
check "$E2E_OUT/demolish_question.json" "'DEMOLISH_POPUP' in d['popups'] and any(n.get('text') == '600' for n in named('moneyCountText'))" \
  "the demolition question offers 40 % of 1500 coins"
check "$E2E_OUT/demolished.json" "not $factory and d['player']['coins'] == $coins - 60 + 600 and d['player']['conmat'] == $conmat - 5 + 5 and 'DEMOLISH_POPUP' not in d['popups']" \
  "demolished: refund paid, gone from the map"
rows=$(/usr/bin/python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute(\"SELECT COUNT(*) FROM Buildings WHERE Type = 'fruit_factory'\").fetchone()[0])" "$db")
test "$rows" = "0" || { echo "FAILED: the factory's row is still saved"; exit 1; }
echo "ok: the factory's row is gone"
echo "screenshots in $E2E_OUT"
