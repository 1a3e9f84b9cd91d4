#!/usr/bin/env bash
# A player past the tutorial opens the bank from the HUD, buys the 30 BM cash pack through the
# desktop store and presses another within the lock, takes the Twitter offer twice, closes the
# bank; after a restart the pack and the offer are kept, and the offer does not pay again.
source "$(dirname "$0")/common.bash"
first_start
edit_save "UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'" \
          "UPDATE PlayerHUD SET BMCash = 50, Coins = 5000"
run_script "
press playButton
wait 2
press coinsIAPButton
wait 0.5
dump $E2E_OUT/open.json
press bankPack10
wait 0.2
press bankPack11
wait 0.2
dump $E2E_OUT/bought.json
press bankTwitterButton
wait 0.2
press bankTwitterButton
wait 0.2
dump $E2E_OUT/offer.json
press bankClose
wait 0.3
dump $E2E_OUT/closed.json
quit"
check "$E2E_OUT/open.json" '"BANK_POPUP" in d["popups"] and [named("bankPrice%d" % c)[0]["text"] for c in (10, 11, 12, 50, 51, 52)] == ["$0.99", "$2.49", "$3.99"] * 2 and not named("bankPack13") and named("bankAmount53") == []' "three packs a row, priced by the desktop store"
check "$E2E_OUT/bought.json" 'd["player"]["bmCash"] == 80 and d["player"]["coins"] == 5000' "one pack of 30 BM cash, the second press locked out"
check "$E2E_OUT/offer.json" 'd["player"]["bmCash"] == 100' "the Twitter offer paid 20 once"
check "$E2E_OUT/closed.json" '"BANK_POPUP" not in d["popups"]' "the close button closes it"
[ "$(grep -c '"call":"onBuyBankMoneyClicked","code":10' "$E2E_DATA/social.jsonl")" = 1 ] \
  && ! grep -q '"code":11' "$E2E_DATA/social.jsonl" && echo "ok: the store was asked once" \
  || { echo "FAILED: the store was not asked exactly once"; exit 1; }

run_script "
press playButton
wait 2
press BMMoneyIAPButton
wait 0.5
press bankTwitterButton
wait 0.2
dump $E2E_OUT/after.json
quit"
check "$E2E_OUT/after.json" 'd["player"]["bmCash"] == 100' "the pack and the offer are kept, and the offer does not pay again"
