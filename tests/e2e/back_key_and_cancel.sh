#!/usr/bin/env bash
# The Back key as a desktop player uses Esc: over the title screen it asks before leaving;
# in the town it closes the open shop, then asks; over a floating purchase it takes the
# purchase back, as the cancel button does, with the price returned. A purchase left floating
# when the game went away is taken back after the restart for what it was paid with.
source "$(dirname "$0")/common.bash"

run_script "
key back
wait 0.3
dump $E2E_OUT/title.json
key back
wait 0.3
dump $E2E_OUT/title-stay.json
quit"
check "$E2E_OUT/title.json" 'd["menuShowing"] and named("quitPopup") and named("quitButton")' "Back on the title screen asks"
check "$E2E_OUT/title-stay.json" 'd["menuShowing"] and not named("quitPopup") and named("playButton")' "Back again stays on the title screen"

past_tutorial
edit_save "UPDATE PlayerHUD SET Coins = 5000, BMCash = 50, Conmat = 500"
run_script "
press playButton
wait 2
press shopButton
wait 0.5
key back
wait 0.3
dump $E2E_OUT/shop-closed.json
key back
wait 0.3
dump $E2E_OUT/asking.json
key back
wait 0.3
press shopButton
wait 0.5
press coinBuyButton1
wait 0.5
dump $E2E_OUT/floating.json
press cancelPlacementButton
wait 0.3
dump $E2E_OUT/cancelled.json
press shopButton
wait 0.5
press bmBuyButton1
wait 0.5
key back
wait 0.3
dump $E2E_OUT/cancelled-by-back.json
press shopButton
wait 0.5
press bmBuyButton1
wait 0.5
quit"
check "$E2E_OUT/shop-closed.json" 'd["popups"] == []' "Back closes the shop and asks nothing over it"
check "$E2E_OUT/asking.json" 'd["popups"] == ["QUIT_POPUP"]' "with nothing open, Back asks"
check "$E2E_OUT/floating.json" 'd["player"]["coins"] == 3500 and d["hudMode"] == 3 and named("cancelPlacementButton")' "a bought cottage floats beside a cancel button"
check "$E2E_OUT/cancelled.json" 'd["player"]["coins"] == 5000 and d["player"]["conmat"] == 500 and d["hudMode"] == 0 and not [b for b in d["buildings"] if b["state"] == "FLOATING"]' "the cancel button returns the coins and the material"
check "$E2E_OUT/cancelled-by-back.json" 'd["player"]["bmCash"] == 50 and d["player"]["conmat"] == 500 and d["popups"] == [] and not [b for b in d["buildings"] if b["state"] == "FLOATING"]' "Back returns the BM cash, and does not ask to quit"

run_script "
press playButton
wait 2
dump $E2E_OUT/restored.json
key back
wait 0.3
dump $E2E_OUT/restored-cancelled.json
quit"
check "$E2E_OUT/restored.json" 'd["player"]["bmCash"] == 44 and [b["state"] for b in d["buildings"] if b["state"] == "FLOATING"] == ["FLOATING"]' "the purchase comes back floating"
check "$E2E_OUT/restored-cancelled.json" 'd["player"]["bmCash"] == 50 and d["player"]["coins"] == 5000 and d["player"]["conmat"] == 500' "after the restart it is taken back for the BM cash it cost"
/usr/bin/python3 - "$E2E_DATA/GameData.db3" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
floating = db.execute("SELECT COUNT(*) FROM Buildings WHERE State = 'FLOATING'").fetchone()[0]
record = db.execute("SELECT COUNT(*) FROM FreeCash WHERE FreeCashId = 'floatingPurchase'").fetchone()[0]
hud = db.execute("SELECT Coins, BMCash, Conmat FROM PlayerHUD").fetchall()
if floating or record or hud != [(5000, 50, 500)]:
    print("FAILED: the save keeps", floating, "floating rows,", record, "records and", hud); sys.exit(1)
print("ok: the save holds the refund and nothing of the purchase")
PY
