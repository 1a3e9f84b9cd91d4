#!/usr/bin/env bash
# A player with three products in the warehouse opens it from the HUD, sells the second one
# and closes it; after a restart the sold product is gone and the coins are kept.
source "$(dirname "$0")/common.bash"
past_tutorial
run_script "
press playButton
wait 2
quit"
/usr/bin/python3 - "$E2E_DATA/GameData.db3" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.executemany("INSERT INTO Warehouse VALUES (?, ?, ?, ?, ?, ?, ?)",
              [("apple_juice_product", "Apple Juice", 12, "apple_juice.png", "fruit_rnd", 10, 7),
               ("fruit_jam_product", "Fruit Jam", 3, "fruit_jam.png", "fruit_rnd", 44, 30),
               ("potato_chips_product", "Potato Chips", 250, "potato_chips.png", "snack_rnd", 17, 12)])
c.commit()
PY
run_script "
press playButton
wait 2
press warehouseButton
wait 0.5
screenshot $E2E_OUT/warehouse.png
dump $E2E_OUT/open.json
press sellButton1
wait 0.6
dump $E2E_OUT/sold.json
press closeButton
wait 0.3
dump $E2E_OUT/closed.json
quit"
check "$E2E_OUT/open.json" '"WAREHOUSE_POPUP" in d["popups"] and len([n for n in d["nodes"] if (n["name"] or "").startswith("sellButton")]) == 3' "the warehouse shows a box per product"
check "$E2E_OUT/sold.json" '[p["productId"] for p in d["stock"]] == ["apple_juice_product", "potato_chips_product"] and d["player"]["coins"] == 5000 + 3 * 44' "the jam sold whole at its price"
check "$E2E_OUT/sold.json" 'named("sellButton0") and named("sellButton1") and not named("sellButton2")' "the boxes were rebuilt for what is left"
check "$E2E_OUT/closed.json" '"WAREHOUSE_POPUP" not in d["popups"]' "the close button closes it"

run_script "
press playButton
wait 2
dump $E2E_OUT/after.json
quit"
check "$E2E_OUT/after.json" '[p["productId"] for p in d["stock"]] == ["apple_juice_product", "potato_chips_product"] and d["player"]["coins"] == 5132' "the sale is kept after a restart"
