#!/usr/bin/env bash
# A new player's first sale, played from the first start: research apple juice in the starting
# research centre, assign the ten starting workers, make one batch, collect it and sell it in
# the warehouse. The game is closed in the middle of the research and of the production, with
# time passing while it is closed (the saved start stamps are moved back), and each timer goes
# on with what is left.
source "$(dirname "$0")/common.bash"
past_tutorial
rnd='[b for b in d["buildings"] if b["type"] == "fruit_rnd"][0]'
factory='[b for b in d["buildings"] if b["type"] == "fruit_factory"][0]'

# The timer of the building of TYPE ran RAN seconds before the game closed, and the game stayed
# closed CLOSED seconds: its saved start stamp becomes now - RAN - CLOSED. (Headless stamps
# follow the game clock from the real time a run started, so the stamp the run saved is set
# outright rather than moved.)
closed_for() {
  /usr/bin/python3 - "$E2E_DATA/GameData.db3" "$1" "$2" "$3" <<'PY'
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
stamp = str(int(time.time()) - int(sys.argv[3]) - int(sys.argv[4]))
n = db.execute("UPDATE Buildings SET SaveTime = ? WHERE Type = ? AND World = 0 AND SaveTime != '0'",
               (stamp, sys.argv[2])).rowcount
db.commit()
assert n == 1, f"no running timer saved for {sys.argv[2]}"
PY
}

run_script "
press playButton
wait 2
dump $E2E_OUT/new.json
tap-tile 47 51
wait 0.5
screenshot $E2E_OUT/research.png
press researchCoinButton0
wait 10
dump $E2E_OUT/researching.json
quit"
check "$E2E_OUT/new.json" "d['player']['coins'] == 5000 and $rnd['state'] == 'CONSTRUCTED' and d['stock'] == []" "a new game"
check "$E2E_OUT/researching.json" "$rnd['state'] == 'RESEARCH_PROGRESS' and $rnd['activity']['what'] == 'research' and 45 <= $rnd['activity']['remaining'] <= 51" \
  "apple juice under research"
check "$E2E_OUT/researching.json" "d['player']['coins'] == 4820" "the research took its 180 coins"

closed_for fruit_rnd 10 30
run_script "
press playButton
wait 2
dump $E2E_OUT/research_resumed.json
wait 21
dump $E2E_OUT/researched.json
screenshot $E2E_OUT/researched.png
tap-tile 47 51
wait 0.5
press researchClose
wait 0.5
tap-tile 47 45
wait 0.5
press ringAssign
wait 0.5
press assignPlusButton
wait 0.2
press assignButton
wait 0.5
tap-tile 47 45
wait 0.5
press ringProduction
wait 0.5
screenshot $E2E_OUT/production.png
press coinButton0
wait 10
dump $E2E_OUT/producing.json
quit"
check "$E2E_OUT/research_resumed.json" "$rnd['state'] == 'RESEARCH_PROGRESS' and 16 <= $rnd['activity']['remaining'] <= 21 and d['player']['coins'] == 4820" \
  "the research went on while the game was closed, and was not paid again"
check "$E2E_OUT/researched.json" "$rnd['state'] == 'RESEARCH_COMPLETED' and $rnd['activity'] is None" "the research finished"
check "$E2E_OUT/producing.json" "$factory['state'] == 'PRODUCTION_PROGRESS' and $factory['assignedWorkers'] == 10 and 105 <= $factory['activity']['remaining'] <= 111" \
  "ten workers make apple juice"
check "$E2E_OUT/producing.json" "d['player']['coins'] == 4790 and d['productionMaterial']['fruit_factory'] == 9" \
  "the batch took 3 coins a worker and one crate of fruit"

closed_for fruit_factory 10 60
run_script "
press playButton
wait 2
dump $E2E_OUT/production_resumed.json
wait 51
dump $E2E_OUT/produced.json
tap-tile 47 45
wait 1
dump $E2E_OUT/collected.json
press warehouseButton
wait 0.5
screenshot $E2E_OUT/warehouse.png
press sellButton0
wait 1
dump $E2E_OUT/sold.json
quit"
check "$E2E_OUT/production_resumed.json" "$factory['state'] == 'PRODUCTION_PROGRESS' and 46 <= $factory['activity']['remaining'] <= 51" \
  "the batch went on while the game was closed"
check "$E2E_OUT/produced.json" "$factory['state'] == 'PRODUCTION_COMPLETED'" "the batch waits to be collected"
check "$E2E_OUT/collected.json" "$factory['state'] in ('CONSTRUCTED', 'BROKEN') and d['stock'] == [{'productId': 'apple_juice_product', 'count': 10}]" \
  "collected: ten bottles in the warehouse"
check "$E2E_OUT/sold.json" "d['stock'] == [] and d['player']['coins'] == 4890" "sold for 10 coins a bottle"

run_script "
press playButton
wait 2
dump $E2E_OUT/restarted.json
quit"
check "$E2E_OUT/restarted.json" "d['player']['coins'] == 4890 and d['stock'] == []" "the sale is kept after a restart"
/usr/bin/python3 - "$E2E_DATA/GameData.db3" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
assert db.execute("SELECT COUNT(*) FROM Warehouse").fetchone()[0] == 0, "a Warehouse row is left"
assert db.execute("SELECT Coins FROM PlayerHUD").fetchone()[0] == 4890, "PlayerHUD holds other coins"
assert db.execute("SELECT ResearchDone FROM Certificates WHERE CertId = 'apple_juice_cert'").fetchone()[0] != 0, \
    "apple juice is not saved as researched"
print("ok: the save holds the sale, no stock and the researched product")
PY
