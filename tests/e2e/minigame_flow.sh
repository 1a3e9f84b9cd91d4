#!/usr/bin/env bash
# The market game played through: the research screen's market button on a locked certificate,
# the HUD's minigame button, a power-up ticked and paid for, a seeded play traded at the dumped
# positions until it wins a certificate, the certificate-unlock popup closed, and after a restart
# the certificate kept and its product researchable.
source "$(dirname "$0")/common.bash"
first_start
# Past the tutorial. The starting town has the fruit line: its factory and its research centre,
# whose second product (fruit jam) still needs its certificate.
edit_save "UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'"

# The research screen's way in, then out again without playing.
run_script "
press playButton
wait 2
tap-tile 48 52
wait 0.5
dump $E2E_OUT/research.json
press minigameButton1
wait 0.5
dump $E2E_OUT/popup.json
press powerUpClose
wait 0.5
dump $E2E_OUT/left.json
quit"
check "$E2E_OUT/research.json" "d['popups'] == ['RESEARCH_POPUP'] and named('minigameButton1') and named('certButton1')" \
  "fruit jam's certificate still to win"
check "$E2E_OUT/popup.json" "d['popups'] == ['POWERUP_POPUP'] and named('powerUpBox0') and named('powerUpBox1') and not named('powerUpBox2')" \
  "the research screen gave way to the power-up popup, first page"
check "$E2E_OUT/left.json" "d['popups'] == [] and d['minigame'] is None and d['player']['coins'] == 5000" \
  "closed without playing or paying"

# The play. Its start: the HUD's button, the extra time ticked, Play. Then one slot of 15 frames
# (0.25 s) after another, each ending in a dump; a slot's taps take two frames each out of its wait.
cp -a "$E2E_DATA" "$E2E_OUT/before_play"
cat > "$E2E_OUT/start.txt" <<EOF
press playButton
wait 2
seed 11
press minigameButton
wait 0.5
dump $E2E_OUT/chooser.json
press powerUpBox0
wait 0.2
dump $E2E_OUT/ticked.json
press powerUpPlay
EOF
cat > "$E2E_OUT/end.txt" <<EOF
screenshot $E2E_OUT/certificates.png
dump $E2E_OUT/won.json
press certUnlockOk
wait 0.5
dump $E2E_OUT/closed.json
EOF
mkdir -p "$E2E_OUT/slots"

# plan.py PLAN_FILE SLOTS [TAIL]: writes the script of the play with the taps of the plan.
# plan.py --next PLAN_FILE SLOTS: reads the slots' dumps of the last run; prints "won" when the
# play won a certificate, else adds one trade (buy a commodity just after it pops, sell it at
# the highest price it showed) after the plan's last tap, and prints "more".
cat > "$E2E_OUT/plan.py" <<'PY'
import json, os, sys
out = os.environ["E2E_OUT"]
SLOT = 15
if sys.argv[1] == "--next":
    plan_file, slots = sys.argv[2], int(sys.argv[3])
    plan = json.load(open(plan_file)) if os.path.exists(plan_file) else []
    dumps = [json.load(open(f"{out}/slots/{i}.json")) for i in range(slots)]
    last = dumps[-1]["minigame"]
    if last and last["phase"] == "ended" and last["unlockedCertificates"]:
        print("won"); sys.exit(0)
    after = max([t["slot"] for t in plan], default=-1)
    def board(i):
        mg = dumps[i]["minigame"]
        if not mg or mg["phase"] != "running": return {}
        return {(c["image"], tuple(c["cell"])): c for c in mg["commodities"] if not c["leaving"] and not c["sold"]}
    for s0 in range(after + 2, slots - 2):
        for key, c in board(s0).items():
            if key in board(s0 - 1) or c["bought"]:
                continue
            # Bought the slot after it popped (full size by then), sold where it showed most.
            seen = []
            for i in range(s0 + 1, slots):
                b = board(i)
                if key not in b: break
                seen.append((b[key]["price"], i))
            if len(seen) < 3: continue
            buy = seen[0]
            sell = max(seen[1:])
            if sell[0] <= buy[0]: continue
            plan.append({"slot": buy[1], "pos": c["pos"]})
            plan.append({"slot": sell[1], "pos": c["pos"]})
            json.dump(plan, open(plan_file, "w"))
            print("more"); sys.exit(0)
    print("stuck"); sys.exit(0)
plan_file, slots = sys.argv[1], int(sys.argv[2])
plan = json.load(open(plan_file)) if os.path.exists(plan_file) else []
lines = open(f"{out}/start.txt").read().splitlines()
for i in range(slots):
    taps = [t for t in plan if t["slot"] == i]
    for t in taps:
        lines.append("tap %.3f %.3f" % tuple(t["pos"]))
    lines.append(f"dump {out}/slots/{i}.json")
    lines.append("wait %.6f" % ((SLOT - 2 * len(taps)) / 60))
if len(sys.argv) > 3:
    lines += open(sys.argv[3]).read().splitlines()
lines.append("quit")
print("\n".join(lines))
PY
export E2E_OUT
slots=268  # the countdown and the minute's play, and a little after its end
plan="$E2E_OUT/plan.json"
result=more
for attempt in $(seq 1 30); do
  rm -rf "$E2E_DATA" && cp -a "$E2E_OUT/before_play" "$E2E_DATA"
  run_script "$(/usr/bin/python3 "$E2E_OUT/plan.py" "$plan" $slots)"
  result=$(/usr/bin/python3 "$E2E_OUT/plan.py" --next "$plan" $slots)
  [ "$result" = more ] || break
done
[ "$result" = won ] || { echo "FAILED: no certificate won by trading ($result after $attempt runs)"; exit 1; }
echo "ok: a certificate won after $(( $(/usr/bin/python3 -c "import json;print(len(json.load(open('$plan'))))") / 2 )) trades"

# The same play again (the seed makes it so), with the result popup looked at and closed.
rm -rf "$E2E_DATA" && cp -a "$E2E_OUT/before_play" "$E2E_DATA"
run_script "$(/usr/bin/python3 "$E2E_OUT/plan.py" "$plan" $slots "$E2E_OUT/end.txt")"
check "$E2E_OUT/chooser.json" "d['popups'] == ['POWERUP_POPUP']" "the HUD's minigame button opened the power-up popup"
check "$E2E_OUT/ticked.json" "named('descText')[0]['text'] == 'Adds ten seconds to the clock.' and named('powerUpCheck0')[0]['tag'] == 1" \
  "the extra time described and ticked"
check "$E2E_OUT/slots/0.json" "d['popups'] == [] and d['hudMode'] == 1 and d['player']['coins'] == 4700 and d['minigame']['phase'] == 'countdown'" \
  "300 coins paid and the play counting down"
check "$E2E_OUT/slots/30.json" "d['minigame']['phase'] == 'running'" "the play running"
won='[c for c in d["certificates"] if c["certId"] == "fruit_jam_cert"][0]'
check "$E2E_OUT/won.json" "d['popups'] == ['CERT_UNLOCK_POPUP'] and $won['unlocked'] and 'fruit_jam_cert' in d['minigame']['unlockedCertificates']" \
  "fruit jam's certificate won"
check "$E2E_OUT/won.json" "named('certificateCard0') and named('coinValue')[0]['text'] == str(d['minigame']['profit']) and d['minigame']['profit'] > 60" \
  "its card and the play's profit shown"
check "$E2E_OUT/closed.json" "d['popups'] == [] and d['minigame'] is None and d['hudMode'] == 0" "the popup's OK ended the play"
coins=$(/usr/bin/python3 -c "import json; print(json.load(open('$E2E_OUT/closed.json'))['player']['coins'])")

# Kept across a restart, and the product can now be researched.
run_script "
press playButton
wait 2
dump $E2E_OUT/restart.json
tap-tile 48 52
wait 0.5
dump $E2E_OUT/research2.json
press researchCoinButton1
wait 0.5
dump $E2E_OUT/researching.json
quit"
check "$E2E_OUT/restart.json" "$won['unlocked'] and d['player']['coins'] == $coins" "the certificate and the coins kept"
check "$E2E_OUT/research2.json" "named('researchCoinButton1') and not named('minigameButton1')" "fruit jam researchable for coins"
rnd='[b for b in d["buildings"] if b["type"] == "fruit_rnd"][0]'
check "$E2E_OUT/researching.json" "$rnd['state'] == 'RESEARCH_PROGRESS' and d['player']['coins'] == $coins - 460" \
  "its research started"
