#!/usr/bin/env bash
# The quest screens played through the HUD: a quest accepted from its detail, and a completed
# one collected from the list, each written to the save at once.
source "$(dirname "$0")/common.bash"
q='[q for q in d["quests"]["all"] if q["id"] == 1][0]'
q2='[q for q in d["quests"]["all"] if q["id"] == 2][0]'

first_start
# Past the tutorial, whose steps keep the list's buttons still; quest 2 done, waiting for collection.
edit_save "UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'" \
          "UPDATE Quest SET Progress = Target WHERE Id = 2"
run_script "
press playButton
wait 2
dump $E2E_OUT/before.json
press questButton
wait 0.5
press questRow0
wait 0.5
screenshot $E2E_OUT/detail.png
press questAccept
wait 0.5
press questButton
wait 0.5
screenshot $E2E_OUT/list.png
press questCollect1
wait 0.5
dump $E2E_OUT/after.json
quit"
check "$E2E_OUT/before.json" "not $q['active'] and $q2['completed'] and not $q2['claimed']" "quest 1 offered, quest 2 completed"
check "$E2E_OUT/after.json" "$q['active'] and $q2['claimed']" "quest 1 accepted, quest 2 collected"
check "$E2E_OUT/after.json" "d['player']['coins'] > 5000" "the reward paid"
coins=$(/usr/bin/python3 -c "import json; print(json.load(open('$E2E_OUT/after.json'))['player']['coins'])")

# Everything was written at once: a restart keeps it, and the reward is not paid again.
run_script "
press playButton
wait 2
dump $E2E_OUT/restart.json
quit"
check "$E2E_OUT/restart.json" "$q['active'] and $q2['claimed'] and d['player']['coins'] == $coins" "kept across a restart"
