#!/usr/bin/env bash
# A new game's player raises apple juice's quality: the items menu slides in from the row's
# upgrade button, an upward swipe pays its items (past the tutorial, whose pages would hold it, so
# the swipe is the player's), the research runs, goes on across a restart and raises the level.
source "$(dirname "$0")/common.bash"
rnd='[b for b in d["buildings"] if b["type"] == "fruit_rnd"][0]'
first_start
past_tutorial
# Apple juice researched, and three citric acids dropped by earlier batches.
edit_save "UPDATE Certificates SET ResearchDone = 1 WHERE CertId = 'apple_juice_cert'" \
  "UPDATE Inventory SET ItemCount = 3 WHERE ItemId = 'citric_acid'"

stat() {
  /usr/bin/python3 -c "import sqlite3,sys; print('|'.join(map(str, sqlite3.connect(sys.argv[1]).execute(
    \"SELECT Level, Upgrading, TotalTime FROM ProductCurrentStats WHERE ProductId = 'apple_juice_product' AND Attribute = 'Quality'\").fetchone())))" "$E2E_DATA/GameData.db3"
}

run_script "
press playButton
wait 2
dump $E2E_OUT/new.json
tap-tile 47 51
wait 0.5
press attrUpgrade0_0
wait 1
screenshot $E2E_OUT/menu.png
drag 200 200 200 500 0.2
wait 3
dump $E2E_OUT/paid.json
wait 20
quit"
check "$E2E_OUT/new.json" "d['tutorialStep'] == 40" "past the tutorial"
check "$E2E_OUT/paid.json" "d['inventory']['citric_acid'] == 2 and $rnd['activity']['what'] == 'attributeResearch' and 55 <= $rnd['activity']['remaining'] <= 60" \
  "the swipe paid one citric acid and the quality research runs its 60 s"
test "$(stat)" = "0|1|60" || { echo "FAILED: the research row holds $(stat)"; exit 1; }
echo "ok: the research row is saved as running"

# It ran 20 s before the game closed, and the game stayed closed 30 s. (Headless stamps follow
# the game clock from the real time a run started: the saved stamp is set outright.)
/usr/bin/python3 - "$E2E_DATA/GameData.db3" <<'PY'
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
db.execute("UPDATE ProductCurrentStats SET StartTime = ? WHERE ProductId = 'apple_juice_product' AND Attribute = 'Quality'",
           (str(int(time.time()) - 20 - 30),))
db.commit()
PY

run_script "
press playButton
wait 2
dump $E2E_OUT/resumed.json
wait 12
dump $E2E_OUT/done.json
quit"
check "$E2E_OUT/resumed.json" "$rnd['activity'] is not None and $rnd['activity']['what'] == 'attributeResearch' and 7 <= $rnd['activity']['remaining'] <= 10" \
  "the research goes on after the restart with what is left"
check "$E2E_OUT/done.json" "$rnd['activity'] is None and d['inventory']['citric_acid'] == 2" "the research ended, paid once"
test "$(stat)" = "1|0|0" || { echo "FAILED: the research row holds $(stat) after the research"; exit 1; }
echo "ok: quality is at level 1"
