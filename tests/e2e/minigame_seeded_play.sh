#!/usr/bin/env bash
# A seeded market game played by script: the same seed pops the same board twice, a commodity
# bought at the dumped position and sold again pays its price, and a certificate won is still
# unlocked after a restart.
source "$(dirname "$0")/common.bash"
first_start
# Past the tutorial; apples between 10 and 90 coins, a new one every 3 s.
edit_save "UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'" \
  "UPDATE RawMaterial SET MinPrice = 10, MaxPrice = 90 WHERE FactoryType = 'fruit_factory'" \
  "UPDATE GameValues SET commodityPopInterval = 3"
cp "$E2E_DATA/GameData.db3" "$E2E_OUT/before.db3"

# The play starts 3.4 s after Play; the first commodity pops 3 s later, at its lowest price, and
# is dearest 2 s after that.
play="
seed 11
press playButton
wait 2
press minigameButton
wait 0.5
press powerUpPlay
wait 6.7
dump $E2E_OUT/first.json
press commodity
dump $E2E_OUT/bought.json
wait 1.6
dump $E2E_OUT/dear.json
press commodity
dump $E2E_OUT/sold.json
wait 60
dump $E2E_OUT/end.json
quit"
run_script "$play"
cp "$E2E_OUT/first.json" "$E2E_OUT/first_a.json"
cp "$E2E_OUT/before.db3" "$E2E_DATA/GameData.db3"
run_script "$play"

/usr/bin/python3 - "$E2E_OUT" <<'PY'
import json, sys
out = sys.argv[1]
a = json.load(open(out + "/first_a.json"))["minigame"]
b = json.load(open(out + "/first.json"))["minigame"]
assert a["commodities"] and a["commodities"] == b["commodities"], (a, b)
print("ok: the same seed popped the same commodity in the same cell:", a["commodities"][0]["cell"])
PY
/usr/bin/python3 - "$E2E_OUT" <<'PY'
import json, sys
out = sys.argv[1]
load = lambda n: json.load(open(out + "/" + n + ".json"))
first, bought, dear, sold, end = (load(n) for n in ("first", "bought", "dear", "sold", "end"))
c0 = first["minigame"]["commodities"][0]
paid = bought["minigame"]["commodities"][0]["price"]
assert bought["minigame"]["commodities"][0]["bought"], bought["minigame"]
assert bought["player"]["coins"] == first["player"]["coins"] - paid, (bought["player"], first["player"], paid)
price = dear["minigame"]["commodities"][0]["price"]
assert sold["player"]["coins"] == bought["player"]["coins"] + price, (sold["player"], price)
assert sold["minigame"]["profit"] == price - paid > 0, sold["minigame"]
print("ok: bought at %d, sold at %d, profit %d" % (paid, price, price - paid))
m = end["minigame"]
assert m["phase"] == "ended" and m["commodities"] == [] and m["freeCells"] == 25, m
assert m["unlockedCertificates"] == ["fruit_jam_cert"], m["unlockedCertificates"]
assert end["popups"] == ["CERT_UNLOCK_POPUP"], end["popups"]
print("ok: the play ended with fruit jam's certificate won")
PY

run_script "
press playButton
wait 2
dump $E2E_OUT/restart.json
quit"
check "$E2E_OUT/restart.json" "[c['unlocked'] for c in d['certificates'] if c['certId'] == 'fruit_jam_cert'] == [True] and d['minigame'] is None" \
  "fruit jam's certificate kept after a restart"
