#!/usr/bin/env bash
# Text in the save that is not valid UTF-8, or holds control characters, still gives a dump
# that parses as JSON, each broken sequence shown as U+FFFD.
source "$(dirname "$0")/common.bash"
run_script "
press playButton
wait 1
quit"
/usr/bin/python3 - "$E2E_DATA/GameData.db3" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
first = db.execute("SELECT rowid FROM Inventory ORDER BY rowid LIMIT 1").fetchone()[0]
# "item", two broken bytes, a tab and an overlong "/", stored as text.
db.execute("UPDATE Inventory SET ItemId = CAST(X'6974656DFFFE09C0AF' AS TEXT) WHERE rowid = ?", (first,))
db.commit()
PY
run_script "
press playButton
wait 1
dump $E2E_OUT/broken.json
quit"
/usr/bin/python3 - "$E2E_OUT/broken.json" <<'PY'
import json, sys
raw = open(sys.argv[1], "rb").read()
d = json.loads(raw.decode("utf-8"))  # strict: any invalid byte fails here
keys = list(d["inventory"])
assert "item\ufffd\ufffd\t\ufffd\ufffd" in keys, keys[:5]
assert b"\\t" in raw, "the tab is not escaped"
print("ok: the dump parses and shows the broken text as U+FFFD")
PY
