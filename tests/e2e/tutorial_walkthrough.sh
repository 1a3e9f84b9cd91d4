#!/usr/bin/env bash
# A new game walks the first-run tutorial by tapping its pages: the builders of step 3 and the
# countdowns of steps 15 and 36 move on by themselves, the market game of step 10 played once
# without a certificate (back to step 9) and once, seeded, to one (on to step 13, still locked);
# the game quit at step 17 reopens there; step 39 opens the quests and 40 hands the town over,
# for good.
source "$(dirname "$0")/common.bash"
first_start
# Apples between 10 and 90 coins, a new one every 3 s (as the seeded market test has them).
edit_save "UPDATE RawMaterial SET MinPrice = 10, MaxPrice = 90 WHERE FactoryType = 'fruit_factory'" \
  "UPDATE GameValues SET commodityPopInterval = 3"

next() {  # the Next buttons of steps $1..$2
  for s in $(seq "$1" "$2"); do printf 'press tutorialNext%s\nwait 0.3\n' "$s"; done
}
stored() {
  /usr/bin/python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute(
    \"SELECT Value FROM FreeCash WHERE FreeCashId = 'tutorialInProgress'\").fetchone()[0])" "$E2E_DATA/GameData.db3"
}

run_script "
press playButton
wait 2
dump $E2E_OUT/s0.json
press shopButton
wait 0.5
dump $E2E_OUT/held.json
$(next 0 2)
dump $E2E_OUT/s3.json
wait 3
dump $E2E_OUT/s4.json
$(next 4 9)
wait 0.5
dump $E2E_OUT/s10.json
press minigameTutorialOk
wait 0.5
press minigameHowToOk
wait 70
dump $E2E_OUT/back9.json
seed 11
press tutorialNext9
wait 0.5
press minigameTutorialOk
wait 0.5
press minigameHowToOk
wait 6.7
press commodity
wait 1.6
press commodity
wait 62
dump $E2E_OUT/s13.json
$(next 13 14)
wait 5
dump $E2E_OUT/s15.json
wait 7.5
dump $E2E_OUT/s16.json
press tutorialNext16
wait 0.3
dump $E2E_OUT/s17.json
quit"

check "$E2E_OUT/s0.json" "d['tutorialStep'] == 0 and named('tutorialPage0') and named('tutorialNext0')" \
  "a new game opens at step 0"
check "$E2E_OUT/s0.json" "named('tutorialText0') and named('tutorialText0')[0]['text'].startswith('Welcome')" "its welcome text"
check "$E2E_OUT/held.json" "d['popups'] == [] and d['tutorialStep'] == 0" "the HUD under the page takes no press"
check "$E2E_OUT/s3.json" "d['tutorialStep'] == 3 and named('tutorialConstruction')" "step 3's builders at work"
check "$E2E_OUT/s4.json" "d['tutorialStep'] == 4 and not named('tutorialConstruction') and named('tutorialText4')[0]['text'] == 'Maintenance Done'" \
  "step 3 moved on by itself to step 4"
check "$E2E_OUT/s10.json" "d['tutorialStep'] == 10 and d['minigame'] and d['minigame']['phase'] == 'tutorial' and not named('tutorialPage9')" \
  "step 10 is the market game's own instructions, with no page over them"
check "$E2E_OUT/back9.json" "d['tutorialStep'] == 9 and d['minigame'] is None and named('tutorialPage9') and d['popups'] == []" \
  "a play with no certificate goes back to step 9"
check "$E2E_OUT/s13.json" "d['tutorialStep'] == 13 and d['minigame'] is None and named('tutorialPage13') and d['popups'] == []" \
  "a play that reached a certificate goes on to step 13"
check "$E2E_OUT/s13.json" "[c['unlocked'] for c in d['certificates'] if c['certId'] == 'fruit_jam_cert'] == [False]" \
  "the certificate reached stays locked"
check "$E2E_OUT/s15.json" "d['tutorialStep'] == 15 and named('tutorialCountdown') and named('tutorialLoadingBar')" "step 15 counts down"
check "$E2E_OUT/s16.json" "d['tutorialStep'] == 16 and not named('tutorialCountdown')" "and moves on by itself"
test "$(stored)" = "17" || { echo "FAILED: the save holds step $(stored)"; exit 1; }
echo "ok: step 17 stored when the game was quit"

texts=$(/usr/bin/python3 -c "import json,sqlite3,sys; print(json.dumps([r[0] for r in sqlite3.connect(sys.argv[1]).execute('SELECT Text FROM Tutorial ORDER BY rowid')]))" "$E2E_DATA/GameData.db3")
echo "$texts" > "$E2E_OUT/texts.json"

run_script "
press playButton
wait 2
dump $E2E_OUT/r17.json
$(next 17 35)
wait 12.5
dump $E2E_OUT/s37.json
$(next 37 38)
dump $E2E_OUT/s39.json
press tutorialNext39
wait 0.5
dump $E2E_OUT/s40.json
screenshot $E2E_OUT/town.png
press shopButton
wait 0.5
dump $E2E_OUT/shop.json
quit"

/usr/bin/python3 - "$E2E_OUT" <<'PY'
import json, sys
out = sys.argv[1]
d = json.load(open(out + "/r17.json"))
texts = json.load(open(out + "/texts.json"))
named = lambda n: [x for x in d["nodes"] if x["name"] == n]
assert d["tutorialStep"] == 17, d["tutorialStep"]
assert named("tutorialPage17") and not named("tutorialPage16"), "page 17 on the screen"
assert named("tutorialText17")[0]["text"] == texts[17], named("tutorialText17")
assert named("tutorialArrow17"), "its arrow"
print("ok: the restart resumed at step 17 with text 17 and its arrow")
PY
check "$E2E_OUT/s37.json" "d['tutorialStep'] == 37 and not named('tutorialCountdown')" "step 36's countdown moved on to 37"
check "$E2E_OUT/s39.json" "d['tutorialStep'] == 39 and d['popups'] == ['QUEST_POPUP'] and named('tutorialNext39')" \
  "step 39 opens the quest list under its page"
# The page of step 39 sits under the list: it covers none of the five rows.
/usr/bin/python3 - "$E2E_OUT/s39.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
def rects(prefix):
    return [n["rect"] for n in d["nodes"] if (n["name"] or "").startswith(prefix)]
def meet(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]
panel, rows = rects("tutorialPanel39"), [r for r in rects("questRow") if r[2] > 0 and r[3] > 0]
assert len(panel) == 1 and len(rows) == 5, (panel, rows)
assert not [r for r in rows if meet(panel[0], r)], f"step 39's page {panel[0]} covers a row of {rows}"
print("ok: step 39's page covers none of the quest rows")
PY
check "$E2E_OUT/s40.json" "d['tutorialStep'] == 40 and d['popups'] == [] and not named('tutorialScreen') and not named('tutorialNext39')" \
  "step 40 takes the pages away"
check "$E2E_OUT/shop.json" "d['popups'] == ['SHOP_POPUP']" "and the HUD takes presses again"
test "$(stored)" = "40" || { echo "FAILED: the save holds step $(stored)"; exit 1; }

run_script "
press playButton
wait 2
dump $E2E_OUT/after.json
quit"
check "$E2E_OUT/after.json" "d['tutorialStep'] == 40 and not [n for n in d['nodes'] if (n['name'] or '').startswith('tutorial')] and d['buildings']" \
  "a restart after the tutorial shows the town and no page"
