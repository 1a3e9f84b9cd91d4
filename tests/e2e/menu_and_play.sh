#!/usr/bin/env bash
# The menu shows the splash and its seven buttons; Play leads to the game scene.
source "$(dirname "$0")/common.bash"
run_script "
screenshot $E2E_OUT/menu.png
dump $E2E_OUT/menu.json
press playButton
wait 0.5
dump $E2E_OUT/loading.json
wait 2
screenshot $E2E_OUT/game.png
dump $E2E_OUT/game.json
quit"
check "$E2E_OUT/menu.json" 'd["menuShowing"] and d["player"] is None and d["zone"] is None' "menu state before Play"
check "$E2E_OUT/menu.json" 'all(len(named(n)) == 1 for n in ["likeButton","moreGamesButton","connectButton","playButton","loginButton"])' "five buttons visible on the menu"
check "$E2E_OUT/menu.json" 'not named("twitterButton") and not named("facebookButton")' "social buttons hidden at start"
check "$E2E_OUT/loading.json" 'not d["menuShowing"] and named("loadingLabel") and not named("playButton")' "loading label after Play"
check "$E2E_OUT/game.json" 'd["player"] is not None and d["zone"] == 0 and not named("loadingLabel")' "game scene after loading"
test -s "$E2E_OUT/menu.png" && test -s "$E2E_OUT/game.png"
echo "screenshots in $E2E_OUT"
