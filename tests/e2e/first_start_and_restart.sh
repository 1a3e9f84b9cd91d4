#!/usr/bin/env bash
# A first start copies the shipped database unchanged and transfers the defaults once; a
# second start transfers nothing, and what the dump shows is what the database holds.
source "$(dirname "$0")/common.bash"
SHIPPED="$SMOKESTACK_ASSET_DIR/XML/GameData.db3"
test -f "$SHIPPED" || { echo "no shipped database at $SHIPPED"; exit 1; }

run_script "
dump $E2E_OUT/menu.json
quit"
# Nothing is copied before Play.
test ! -e "$E2E_DATA/GameData.db3" || { echo "FAILED: the database was copied before Play"; exit 1; }

run_script "
press playButton
wait 2
dump $E2E_OUT/first.json
quit"
check "$E2E_OUT/first.json" 'd["player"]["level"] >= 1 and d["player"]["coins"] > 0' "a new game has counters"
/usr/bin/python3 - "$E2E_DATA/GameData.db3" "$E2E_OUT/first.json" <<'PY'
import json, sqlite3, sys
d = json.load(open(sys.argv[2]))["player"]
db = sqlite3.connect(sys.argv[1])
rows = db.execute("SELECT Level, Coins, BMCash, Conmat, TotalWorkers, AssignedWorkers FROM PlayerHUD").fetchall()
assert len(rows) == 1, f"PlayerHUD has {len(rows)} rows after the first start"
level, coins, bm, conmat, total, assigned = rows[0]
assert (coins, bm, conmat) == (d["coins"], d["bmCash"], d["conmat"]), (rows[0], d)
assert (total, assigned) == (d["totalWorkers"], d["assignedWorkers"]), (rows[0], d)
print("ok: the database holds the counters the game shows")
PY
cp "$E2E_DATA/GameData.db3" "$E2E_OUT/after-first.db3"

run_script "
press playButton
wait 2
dump $E2E_OUT/second.json
quit"
/usr/bin/python3 - "$E2E_OUT/first.json" "$E2E_OUT/second.json" <<'PY'
import json, sys
a = json.load(open(sys.argv[1]))["player"]
b = json.load(open(sys.argv[2]))["player"]
assert a == b, (a, b)
print("ok: counters survive a restart")
PY
/usr/bin/python3 - "$E2E_DATA/GameData.db3" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
n = db.execute("SELECT COUNT(*) FROM PlayerHUD").fetchone()[0]
assert n == 1, f"the second start transferred again: {n} PlayerHUD rows"
print("ok: the second start transferred nothing")
PY
