#!/usr/bin/env bash
# The town as a new player first sees it: a tooltip stays to be read, a pan to the map's edge
# says nothing, a tap on a training centre points at its factory, and a level-up closed at once
# still shows on the HUD's badge, whose bar starts the new level empty.
source "$(dirname "$0")/common.bash"
past_tutorial
edit_save "UPDATE PlayerHUD SET XP = 145" \
  "INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES (131, 'fruit_training', 5852, -1, 'CONSTRUCTED', 0, '0', 0)"
run_script "
press playButton
wait 2
press levelButton
wait 2.5
dump $E2E_OUT/tooltip.json
wait 1
dump $E2E_OUT/tooltip_gone.json
tap-tile 57 50
wait 0.5
screenshot $E2E_OUT/hint.png
dump $E2E_OUT/hint.json
wait 3.5
press shopButton
wait 0.5
press coinBuyButton1
wait 0.5
drag-tile 50 50 56 57 0.6
wait 0.2
press doneButton
wait 0.5
press speedUpButton
wait 0.5
dump $E2E_OUT/levelup_popup.json
press close_button
wait 1
screenshot $E2E_OUT/levelup_closed.png
dump $E2E_OUT/levelup_closed.json
wait 4
dump $E2E_OUT/levelup_later.json
drag 300 200 1100 600 0.3
drag 300 200 1100 600 0.3
drag 300 200 1100 600 0.3
drag 300 200 1100 600 0.3
drag 300 200 1100 600 0.3
drag 300 200 1100 600 0.3
wait 0.1
drag 200 550 300 500 0.3
wait 0.2
screenshot $E2E_OUT/edge.png
dump $E2E_OUT/edge.json
quit"
check "$E2E_OUT/tooltip.json" "named('levelTooltip')" "the level tooltip is still up after 2.5 s"
check "$E2E_OUT/tooltip_gone.json" "not named('levelTooltip')" "and gone after its 3 s"
check "$E2E_OUT/hint.json" "named('trainingHintArrow') and any('train button' in (n.get('text') or '') for n in named('feedbackLabel'))" \
  "a tap on the training centre hints at its factory's train button, with an arrow over the factory"
check "$E2E_OUT/levelup_popup.json" "'LEVELUP_POPUP' in d['popups'] and d['player']['level'] == 2" "the level-up"
check "$E2E_OUT/levelup_closed.json" "'LEVELUP_POPUP' not in d['popups'] and named('levelGlow') and named('XPText')[0]['text'] == '2'" \
  "closed at once, the badge glows with the new level"
check "$E2E_OUT/levelup_closed.json" "named('levelBar')[0]['rect'][2] < 0.05 * 182 and named('levelText')[0]['text'] == '155/480'" \
  "the bar starts the new level nearly empty; the text keeps the points"
check "$E2E_OUT/levelup_later.json" "not named('levelGlow')" "the glow ends after a few seconds"
check "$E2E_OUT/edge.json" "not any('outside the town' in (n.get('text') or '') for n in d['nodes'])" \
  "a pan that ends over the sea says nothing"
