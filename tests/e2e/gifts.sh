#!/usr/bin/env bash
# Friends' requests dropped in the data folder as a file: the HUD's message button, connect, the
# list (a damaged line and a request of an unknown item left out), a gift of an item accepted
# and kept after a restart, an ask answered with one unit and logged; answered requests leave
# the file and do not come back; a sender id that is not letters and digits names no file.
source "$(dirname "$0")/common.bash"
first_start
edit_save "UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'"
mkdir -p "$E2E_DATA/pictures"
cp "$SMOKESTACK_ASSET_DIR/art_assets/1280x720_v3/Resources/images/research_center/material_icon/gem_dust.png" \
  "$E2E_DATA/pictures/ada01.png"
printf '%s\n' \
  $'g1\t1\tcitric_acid\t5\tada01\tHere you go: ' \
  'a line that is no request' \
  $'u1\t1\tunobtainium\t5\tada01\tSomething odd: ' \
  $'a1\t2\tgold_leaf\t5\tben02\tCould you spare some ' \
  $'g2\t1\tconmat\t3\t../../evil\tFrom nowhere: ' > "$E2E_DATA/requests.txt"

run_script "
press playButton
wait 2
press messageButton
wait 0.5
screenshot $E2E_OUT/not_connected.png
dump $E2E_OUT/not_connected.json
press messageConnect
wait 1.5
screenshot $E2E_OUT/connected.png
dump $E2E_OUT/connected.json
press messageAccept0
wait 0.3
press messageSend0
wait 0.3
screenshot $E2E_OUT/answered.png
dump $E2E_OUT/answered.json
press messageClose
wait 0.3
dump $E2E_OUT/closed.json
quit"
rows='sorted(n["name"] for n in d["nodes"] if n["name"].startswith("messageRow") and n["name"] != "messageRows")'
check "$E2E_OUT/not_connected.json" "d['popups'] == ['MESSAGE_POPUP'] and named('messageConnect') and not named('messageAcceptAll')" \
  "the message button opens the popup, not connected"
check "$E2E_OUT/connected.json" "$rows == ['messageRow0', 'messageRow1', 'messageRow2'] and named('messageAccept0') and named('messageSend1') and named('messageAccept2')" \
  "connected: the gift, the ask and the odd sender's gift listed; the damaged line and the unknown item not"
check "$E2E_OUT/connected.json" "named('messageSenderPicture0') and named('messageSender') and not named('messageSenderPicture2')" \
  "the first sender's picture came from the pictures folder; the odd sender keeps the default"
check "$E2E_OUT/answered.json" "d['inventory']['citric_acid'] == 5 and d['inventory']['gold_leaf'] == 0 and $rows == ['messageRow0']" \
  "the gift credited, the ask answered from nobody's stock"
check "$E2E_OUT/closed.json" "d['popups'] == []" "closed"

/usr/bin/python3 - "$E2E_DATA" <<'PY'
import json, os, sys
data = sys.argv[1]
calls = [json.loads(l) for l in open(os.path.join(data, "social.jsonl"))]
deleted = [c["requestId"] for c in calls if c["call"] == "deleteRequest"]
sent = [(c["message"], c["count"], c["itemId"], c["kind"]) for c in calls if c["call"] == "sendRequest"]
assert deleted == ["g1", "a1"], deleted
assert sent == [("Free Gift", "1", "gold_leaf", "1")], sent
left = open(os.path.join(data, "requests.txt")).read()
assert "g1\t" not in left and "a1\t" not in left and "u1\t" in left and "g2\t" in left, left
assert os.path.exists(os.path.join(data, "ada01_img.png")), "the fetched picture was not kept"
odd = [f for f in os.listdir(data) + os.listdir(os.path.dirname(data)) if "evil" in f]
assert not odd, odd
print("ok: the answers logged, answered requests gone from the file, no file named after the odd sender")
PY

run_script "
press playButton
wait 2
press messageButton
wait 0.5
press messageConnect
wait 1.5
dump $E2E_OUT/restarted.json
quit"
check "$E2E_OUT/restarted.json" "d['inventory']['citric_acid'] == 5 and $rows == ['messageRow0'] and named('messageAccept0')" \
  "after a restart the gift is kept and only the unanswered request comes back"
