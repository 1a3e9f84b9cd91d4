#!/usr/bin/env bash
# With the shop open over a construction site, a tap where the site's speed-up button shows
# through reaches the shop, not the button: the construction goes on and no BM cash is taken.
source "$(dirname "$0")/common.bash"
past_tutorial
run_script "
press playButton
wait 2
press shopButton
wait 0.5
press coinBuyButton1
wait 0.5
drag-tile 50 50 55 56 0.6
wait 0.2
press doneButton
wait 0.5
dump $E2E_OUT/site.json
quit"
read -r X Y < <(/usr/bin/python3 - "$E2E_OUT/site.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
r = [n["rect"] for n in d["nodes"] if n["name"] == "speedUpButton"][0]
print(int(r[0] + r[2] / 2), int(r[1] + r[3] / 2))
PY
)
run_script "
press playButton
wait 2
dump $E2E_OUT/before.json
press shopButton
wait 0.5
tap $X $Y
wait 0.5
screenshot $E2E_OUT/shop_over_site.png
dump $E2E_OUT/after.json
quit"
check "$E2E_OUT/after.json" '"SHOP_POPUP" in d["popups"] and [b for b in d["buildings"] if b["type"] == "cottage_res" and b["state"] == "UNDER_CONSTRUCTION"]' "the shop took the tap; the site still counts down"
/usr/bin/python3 - "$E2E_OUT/before.json" "$E2E_OUT/after.json" <<'PY'
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
assert a["player"]["bmCash"] == b["player"]["bmCash"], (a["player"], b["player"])
print("ok: no BM cash was taken")
PY
