#!/usr/bin/env bash
# The popups that fit between the HUD's bands keep clear of them: the quest list and a quest's
# detail, the power-up popup and the demolition question meet none of the HUD's buttons and
# counters around them, so none shows half under a popup's edge.
source "$(dirname "$0")/common.bash"
past_tutorial
run_script "
press playButton
wait 2
dump $E2E_OUT/town.json
press questButton
wait 0.5
dump $E2E_OUT/questListPanel.json
press questRow0
wait 0.5
dump $E2E_OUT/questInfoPanel.json
press questInfoClose
wait 0.5
press minigameButton
wait 0.5
dump $E2E_OUT/powerUpPanel.json
press powerUpClose
wait 0.5
press editButton
wait 0.3
press demolishButton
tap-tile 48 46
wait 0.5
dump $E2E_OUT/demolishPanel.json
quit"
/usr/bin/python3 - "$E2E_OUT" <<'PY'
import json, sys
out = sys.argv[1]
def meet(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]
def buttons(d):  # the buttons on screen in the HUD's bands, by name
    return {n["name"]: n["rect"] for n in d["nodes"] if n["name"] and n["name"].endswith("Button") and n["rect"][2] > 0
            and (n["rect"][1] < 112 or n["rect"][1] + n["rect"][3] > 642)}
# The HUD's: those of the town, and the edit mode's along the bottom.
names = set(buttons(json.load(open(out + "/town.json")))) | {"roadButton", "moveButton", "demolishButton", "doneButton"}
assert {"shopButton", "questButton", "coinsIAPButton", "levelButton"} <= names, sorted(names)
for panel in ("questListPanel", "questInfoPanel", "powerUpPanel", "demolishPanel"):
    d = json.load(open(f"{out}/{panel}.json"))
    rect = [n["rect"] for n in d["nodes"] if n["name"] == panel]
    assert len(rect) == 1, f"{panel}: {rect}"
    under = sorted(name for name, r in buttons(d).items() if name in names and meet(rect[0], r))
    assert not under, f"{panel} {rect[0]} covers {under}"
    print(f"ok: {panel} clears the HUD's buttons")
PY
