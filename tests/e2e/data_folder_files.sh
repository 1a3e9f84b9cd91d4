#!/usr/bin/env bash
# What a new game writes into the data folder is what the README says it writes: a first start
# and a restart leave exactly these files, and the README names each of them.
source "$(dirname "$0")/common.bash"
first_start
run_script "
press playButton
wait 1
quit"
/usr/bin/python3 - "$E2E_DATA" "$(dirname "$0")/../../README.md" <<'PY'
import os, sys
data, readme = sys.argv[1], open(sys.argv[2], encoding="utf-8").read()
expected = {"GameData.db3", "smokestack.log", "analytics.jsonl", "screenviews.jsonl", "social.jsonl",
            "Player.xml", "GameWorld.xml", "GameWorld_1.xml", "Quest.xml", "Quest_2.xml", "Inventory.xml",
            "LevelUpData.xml", "Products.xml", "Shop.xml", "Tutorial.xml", "GameText.xml", "ProductInfo.xml",
            "Items.xml"}
found = set(os.listdir(data))
assert found == expected, f"unexpected {sorted(found - expected)}, missing {sorted(expected - found)}"
unnamed = sorted(f for f in found if f"`{f}`" not in readme)
assert not unnamed, f"the README does not name {unnamed}"
print("ok: the data folder holds exactly the files the README names")
PY
