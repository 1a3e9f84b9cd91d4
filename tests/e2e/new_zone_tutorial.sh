#!/usr/bin/env bash
# The second-zone tutorial played through: a house that finishes on the first second brings the
# player to the west zone's level, the level-up popup's OK starts the overlay, its Next, zone
# button and OK lead into the west zone and end it; a start after that does not bring it back.
source "$(dirname "$0")/common.bash"
first_start
zone_level=$(/usr/bin/python3 -c "
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(db.execute(\"SELECT Level FROM UnlockTable WHERE Type = 'zone'\").fetchone()[0])" "$E2E_DATA/GameData.db3")
# Past the first-run tutorial, five experience short of the zone's level, and a cottage (ten
# experience when it is built) whose building time ran out while the game was closed.
/usr/bin/python3 - "$E2E_DATA/GameData.db3" "$zone_level" <<'PY'
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
level = int(sys.argv[2])
xp = db.execute("SELECT XP FROM LevelUpData WHERE Level = ?", (level,)).fetchone()[0]
db.execute("UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'")
db.execute("UPDATE PlayerHUD SET Level = ?, XP = ?", (level - 1, xp - 5))
db.execute("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) "
           "VALUES (990, 'cottage_res', 3040, 1, 'UNDER_CONSTRUCTION', 0, ?, 0)", (str(int(time.time()) - 3600),))
db.commit()
PY

run_script "
press playButton
wait 2.5
dump $E2E_OUT/levelup.json
press close_button
wait 0.5
screenshot $E2E_OUT/step41.png
dump $E2E_OUT/step41.json
tap 1218 62
wait 0.3
dump $E2E_OUT/tapped.json
press newZoneNextButton
wait 0.5
screenshot $E2E_OUT/step42.png
dump $E2E_OUT/step42.json
press newZoneWestButton
wait 0.5
screenshot $E2E_OUT/step43.png
dump $E2E_OUT/step43.json
press newZoneOkButton
wait 0.5
screenshot $E2E_OUT/ended.png
dump $E2E_OUT/ended.json
quit"

check "$E2E_OUT/levelup.json" "d['player']['level'] == $zone_level and d['popups'] == ['LEVELUP_POPUP'] and d['tutorialStep'] == 40" \
  "the finished cottage brought the zone's level; the tutorial waits for the popup"
check "$E2E_OUT/step41.json" "d['tutorialStep'] == 41 and named('newZoneNextButton') and named('newZoneVeil') and d['popups'] == []" \
  "the popup's OK started the greeting"
check "$E2E_OUT/step41.json" "[n for n in named('newZoneLevel') if n['text'] == '$zone_level']" "the HUD's level copied over the veil"
check "$E2E_OUT/tapped.json" "d['popups'] == [] and d['tutorialStep'] == 41" "a tap on the HUD's shop button went nowhere"
check "$E2E_OUT/step42.json" "d['tutorialStep'] == 42 and named('newZoneWestButton') and named('newZoneArrow') and not named('newZoneLevel') and d['zone'] == 0" \
  "Next showed the zone button and the arrow, the HUD's figures uncovered"
check "$E2E_OUT/step43.json" "d['tutorialStep'] == 43 and d['zone'] == 1 and [n['text'] for n in d['nodes'] if (n['name'] or '').startswith('newZoneName')] == ['Ms. Corvina', 'Ms. Odalys', 'Ms. Brisa']" \
  "the zone button moved the player west and showed the team"
check "$E2E_OUT/ended.json" "d['tutorialStep'] == 43 and d['zone'] == 1 and not [n for n in d['nodes'] if (n['name'] or '').startswith('newZone')]" \
  "OK ended it in the west zone"
/usr/bin/python3 - "$E2E_DATA/GameData.db3" <<'PY'
import sqlite3, sys
v = sqlite3.connect(sys.argv[1]).execute("SELECT Value FROM FreeCash WHERE FreeCashId = 'tutorialInProgress'").fetchone()[0]
assert str(v) == "43", "stored step %r" % (v,)
print("ok: step 43 stored")
PY

run_script "
press playButton
wait 2
dump $E2E_OUT/restarted.json
quit"
check "$E2E_OUT/restarted.json" "d['tutorialStep'] == 43 and not [n for n in d['nodes'] if (n['name'] or '').startswith('newZone')]" \
  "a new start shows the tutorial no more"
echo "screenshots in $E2E_OUT"
