#!/usr/bin/env bash
# The starting fruit line's research centre and a training centre beside the factory: a
# product research bought for coins and twenty workers put in training, both going on after a
# restart, both sped up for BM cash, and what they gave still there after another restart.
source "$(dirname "$0")/common.bash"
first_start

# Past the tutorial; thirty workers in the factory, a training centre of its line, the second
# product's certificate won.
edit_save "UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'" \
  "UPDATE PlayerHUD SET TotalWorkers = 50, AssignedWorkers = 30, BMCash = 60" \
  "UPDATE Buildings SET AssignedWorkers = 30, TrainedWorkers = 0 WHERE Type = 'fruit_factory'" \
  "INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES (131, 'fruit_training', 5852, -1, 'CONSTRUCTED', 0, '0', 0)" \
  "UPDATE UniqueCounters SET Count = 31 WHERE World = 0" \
  "DELETE FROM Certificates" \
  "INSERT INTO Certificates VALUES ('apple_juice_cert', 1), ('fruit_jam_cert', 0)"

run_script "
press playButton
wait 2
tap-tile 48 52
wait 0.5
dump $E2E_OUT/screen.json
press researchCoinButton1
wait 0.5
tap-tile 48 46
wait 0.3
press ringTrain
wait 0.3
press trainPlus
press trainPlus
dump $E2E_OUT/train.json
press trainButton
wait 10
dump $E2E_OUT/running.json
quit"

rnd='[b for b in d["buildings"] if b["type"] == "fruit_rnd"][0]'
school='[b for b in d["buildings"] if b["type"] == "fruit_training"][0]'
factory='[b for b in d["buildings"] if b["type"] == "fruit_factory"][0]'
check "$E2E_OUT/screen.json" "d['popups'] == ['RESEARCH_POPUP'] and named('researchCoinButton1') and named('attrTab0_0')" \
  "the research screen: apple juice's attribute rows, fruit jam to research"
check "$E2E_OUT/train.json" "named('workerNoText')[0]['text'] == '10/30'" "two batches chosen of thirty untrained workers"
check "$E2E_OUT/running.json" "$rnd['state'] == 'RESEARCH_PROGRESS' and 580 <= $rnd['activity']['remaining'] <= 590" \
  "the research runs"
check "$E2E_OUT/running.json" "$school['state'] == 'TRAINING_PROGRESS' and $school['activity']['remaining'] <= 590" \
  "the training runs"
check "$E2E_OUT/running.json" "d['player']['coins'] == 4540 and d['popups'] == []" "460 coins paid, the popups closed"

run_script "
press playButton
wait 2
dump $E2E_OUT/restored.json
press researchSpeedUpButton
wait 0.5
press trainingSpeedUpButton
wait 1.5
dump $E2E_OUT/sped.json
quit"

check "$E2E_OUT/restored.json" "$rnd['state'] == 'RESEARCH_PROGRESS' and 0 < $rnd['activity']['remaining'] <= 600" \
  "the research goes on after the restart, never longer than it takes"
check "$E2E_OUT/restored.json" "$school['state'] == 'TRAINING_PROGRESS' and 0 < $school['activity']['remaining'] <= 600" \
  "the training goes on after the restart, never longer than it takes"
check "$E2E_OUT/sped.json" "$rnd['state'] == 'RESEARCH_COMPLETED' and $school['state'] == 'CONSTRUCTED'" "both sped up"
check "$E2E_OUT/sped.json" "$factory['trainedWorkers'] == 20 and d['player']['bmCash'] == 54" \
  "twenty trained workers for 2 + 4 BM cash"

run_script "
press playButton
wait 2
dump $E2E_OUT/again.json
quit"
check "$E2E_OUT/again.json" "$rnd['state'] == 'RESEARCH_COMPLETED' and $factory['trainedWorkers'] == 20 and $school['state'] == 'CONSTRUCTED'" \
  "kept across the next restart"
done=$(/usr/bin/python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute(\"SELECT ResearchDone FROM Certificates WHERE CertId = 'fruit_jam_cert'\").fetchone()[0])" "$E2E_DATA/GameData.db3")
test "$done" = "1" || { echo "FAILED: fruit jam's certificate row says $done"; exit 1; }
echo "ok: fruit jam is researched in the save"
