#!/usr/bin/env bash
# A working copy that is not a database is kept aside, never deleted, and a new game starts.
source "$(dirname "$0")/common.bash"
printf 'this is not a database\n' > "$E2E_DATA/GameData.db3"
run_script "
press playButton
wait 2
screenshot $E2E_OUT/after.png
dump $E2E_OUT/after.json
quit"
test -f "$E2E_DATA/GameData.db3.damaged" || { echo "FAILED: the damaged copy was not kept"; ls -la "$E2E_DATA"; exit 1; }
grep -q "this is not a database" "$E2E_DATA/GameData.db3.damaged" || { echo "FAILED: the kept copy changed"; exit 1; }
check "$E2E_OUT/after.json" 'd["player"] is not None and d["player"]["coins"] > 0' "a fresh game started"
check "$E2E_OUT/after.json" 'any(n["name"] == "feedbackLabel" for n in d["nodes"])' "the player is told"
/usr/bin/python3 - "$E2E_DATA/GameData.db3" <<'PY'
import sqlite3, sys
n = sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM PlayerHUD").fetchone()[0]
assert n == 1, n
print("ok: the new working copy is a sound database")
PY
