#!/usr/bin/env bash
# The starting fruit factory from the ring to the warehouse: ten workers assigned through the
# ring, a batch of apple juice bought for coins, the batch resumed after a restart, collected
# into the warehouse with its row, and one unit of material used.
source "$(dirname "$0")/common.bash"
first_start
past_tutorial

# The first product of the line is researched.
edit_save "UPDATE Certificates SET ResearchDone = 1 WHERE CertId = 'apple_juice_cert'"

# The map is dragged down so that the whole ring stands below the HUD.
run_script "
press playButton
wait 2
drag 640 400 640 150 0.5
wait 0.5
tap-tile 48 46
wait 0.3
press ringAssign
wait 0.3
press assignPlusButton
press assignButton
wait 0.3
tap-tile 48 46
wait 0.3
press ringProduction
wait 0.3
dump $E2E_OUT/popup.json
press coinButton0
wait 10
dump $E2E_OUT/running.json
quit"

factory='[b for b in d["buildings"] if b["type"] == "fruit_factory"][0]'
check "$E2E_OUT/popup.json" "d['popups'] == ['PRODUCTION_POPUP'] and $factory['assignedWorkers'] == 10" \
  "ten workers assigned and the production popup open"
check "$E2E_OUT/popup.json" "named('coinPrice0')[0]['text'] == '30'" "apple juice costs 3 coins per assigned worker"
check "$E2E_OUT/running.json" "$factory['state'] == 'PRODUCTION_PROGRESS' and $factory['activity']['remaining'] <= 110" \
  "the batch runs"
check "$E2E_OUT/running.json" "d['player']['coins'] == 4970 and d['productionMaterial']['fruit_factory'] == 9" \
  "30 coins and one unit of material paid"

run_script "
press playButton
wait 2
dump $E2E_OUT/restored.json
wait 125
dump $E2E_OUT/finished.json
drag 640 400 640 150 0.5
wait 0.5
tap-tile 48 46
wait 0.3
dump $E2E_OUT/collected.json
quit"

check "$E2E_OUT/restored.json" "$factory['state'] == 'PRODUCTION_PROGRESS' and 0 < $factory['activity']['remaining'] <= 120" \
  "the batch goes on after the restart, never longer than it takes"
check "$E2E_OUT/finished.json" "$factory['state'] == 'PRODUCTION_COMPLETED'" "the batch finished"
check "$E2E_OUT/collected.json" "$factory['state'] in ('CONSTRUCTED', 'BROKEN') and d['stock'] == [{'productId': 'apple_juice_product', 'count': 10}]" \
  "collected: ten units in the warehouse"
count=$(/usr/bin/python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute(\"SELECT ProductCount FROM Warehouse WHERE ProductId = 'apple_juice_product'\").fetchone()[0])" "$E2E_DATA/GameData.db3")
test "$count" = "10" || { echo "FAILED: the warehouse row holds $count"; exit 1; }
echo "ok: the warehouse row holds 10"
