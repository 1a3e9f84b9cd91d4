#!/usr/bin/env bash
# The market game played through: the research screen's market button on a locked certificate,
# the power-up popup, a power-up ticked and paid for, and the play started with it.
source "$(dirname "$0")/common.bash"
first_start
# Past the tutorial. The starting town has the fruit line: its factory and its research centre,
# whose second product (fruit jam) still needs its certificate.
edit_save "UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'"

run_script "
press playButton
wait 2
tap-tile 48 52
wait 0.5
dump $E2E_OUT/research.json
press minigameButton1
wait 0.5
dump $E2E_OUT/popup.json
press powerUpBox0
wait 0.2
dump $E2E_OUT/ticked.json
press powerUpPlay
wait 0.5
dump $E2E_OUT/playing.json
quit"

check "$E2E_OUT/research.json" "d['popups'] == ['RESEARCH_POPUP'] and named('minigameButton1') and named('certButton1')" \
  "fruit jam's certificate still to win"
check "$E2E_OUT/popup.json" "d['popups'] == ['POWERUP_POPUP'] and named('powerUpBox0') and named('powerUpBox1') and not named('powerUpBox2')" \
  "the research screen gave way to the power-up popup, first page"
check "$E2E_OUT/ticked.json" "named('descText')[0]['text'] == 'Adds ten seconds to the clock.' and named('powerUpCheck0')[0]['tag'] == 1" \
  "the extra time described and ticked"
check "$E2E_OUT/playing.json" "d['popups'] == [] and d['hudMode'] == 1 and d['player']['coins'] == 4700" \
  "300 coins paid and the play started"
