#!/usr/bin/env bash
# A new player buys a house, drags it off the main road, places it with the done button,
# waits its construction out and lays a road from the main road. After a restart the town
# is as it was left.
source "$(dirname "$0")/common.bash"
past_tutorial
run_script "
press playButton
wait 2
press shopButton
wait 0.5
screenshot $E2E_OUT/shop.png
press coinBuyButton1
wait 0.5
dump $E2E_OUT/floating.json
drag-tile 50 50 55 56 0.6
wait 0.2
dump $E2E_OUT/dragged.json
press doneButton
wait 0.5
screenshot $E2E_OUT/site.png
dump $E2E_OUT/site.json
wait 61
dump $E2E_OUT/built.json
press editButton
wait 0.2
press roadButton
wait 0.2
tap-tile 51 58
wait 0.2
tap-tile 53 58
wait 0.2
press doneButton
wait 0.2
press doneButton
wait 0.2
drag 640 200 640 420 0.5
wait 0.2
screenshot $E2E_OUT/town.png
dump $E2E_OUT/before.json
quit"
check "$E2E_OUT/floating.json" 'd["modes"]["construction"] and d["hudMode"] == 3 and [b for b in d["buildings"] if b["state"] == "FLOATING" and b["type"] == "cottage_res"]' "the bought house floats in placement mode"
check "$E2E_OUT/floating.json" 'd["player"]["coins"] == 3500' "the house took its price"
check "$E2E_OUT/dragged.json" '[b for b in d["buildings"] if b["state"] == "FLOATING" and b["tile"] == [55, 56]] and named("doneButton")' "dragged to a free spot, the done button shows"
check "$E2E_OUT/site.json" '[b for b in d["buildings"] if b["type"] == "cottage_res" and b["tile"] == [55, 56] and b["state"] == "UNDER_CONSTRUCTION"] and not d["modes"]["construction"]' "placed: under construction"
check "$E2E_OUT/built.json" '[b for b in d["buildings"] if b["tile"] == [55, 56] and b["state"] == "CONSTRUCTED"] and d["player"]["xp"] >= 10' "construction finished with its reward"
check "$E2E_OUT/before.json" 'all([t, 58] in [r["tile"] for r in d["roads"]] for t in (51, 52, 53)) and not d["modes"]["edit"]' "the new road runs from the main road"

run_script "
press playButton
wait 2
drag 640 200 640 420 0.5
wait 0.2
screenshot $E2E_OUT/restarted.png
dump $E2E_OUT/after.json
quit"
/usr/bin/python3 - "$E2E_OUT/before.json" "$E2E_OUT/after.json" <<'PY'
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
key = lambda x: (x["uid"], x["type"], x["state"], tuple(x["tile"]), x["level"])
assert sorted(map(key, a["buildings"])) == sorted(map(key, b["buildings"])), "the buildings changed"
roads = lambda d: sorted((tuple(r["tile"]), r["type"]) for r in d["roads"])
assert roads(a) == roads(b), "the roads changed"
assert a["player"] == b["player"], (a["player"], b["player"])
print("ok: the town after the restart is the town that was left")
PY
