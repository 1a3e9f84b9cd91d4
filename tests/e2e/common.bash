# Helpers for the end-to-end tests: run the game headless with a script, then check
# the JSON dumps with small Python expressions.
set -euo pipefail
: "${SMOKESTACK_BINARY:?}" "${SMOKESTACK_ASSET_DIR:?}"
E2E_OUT="$(mktemp -d /tmp/smokestack-e2e.XXXXXX)"
E2E_DATA="$E2E_OUT/data"
mkdir -p "$E2E_DATA"

# run_script SCRIPT_TEXT: runs it headless against $E2E_DATA; fails the test on a failing step.
run_script() {
  printf '%s\n' "$1" > "$E2E_OUT/script.txt"
  "$SMOKESTACK_BINARY" --headless --script "$E2E_OUT/script.txt" --data-dir "$E2E_DATA" \
    --assets "$SMOKESTACK_ASSET_DIR" > "$E2E_OUT/run.log" 2>&1 || {
      echo "run failed:"; tail -n 40 "$E2E_OUT/run.log"; return 1; }
}

# check FILE PYTHON_EXPRESSION [MESSAGE]: `d` is the parsed JSON.
check() {
  /usr/bin/python3 - "$1" "$2" "${3:-$2}" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
def named(name):
    return [n for n in d["nodes"] if n["name"] == name]
ok = eval(sys.argv[2], {"d": d, "named": named})
if not ok:
    print("FAILED:", sys.argv[3]); sys.exit(1)
print("ok:", sys.argv[3])
PY
}

# first_start: the first start of a new game (the shipped save copied and filled), then quit.
first_start() {
  run_script "
press playButton
wait 1
quit"
}

# edit_save SQL...: runs each statement on the save and commits, as a player editing it by hand.
edit_save() {
  /usr/bin/python3 - "$E2E_DATA/GameData.db3" "$@" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for statement in sys.argv[2:]:
    db.execute(statement)
db.commit()
PY
}

# past_tutorial: the save of a first start (made now when there is none) marked past the
# first-run tutorial, whose pages would otherwise hold the HUD and the map.
past_tutorial() {
  [ -f "$E2E_DATA/GameData.db3" ] || first_start
  edit_save "UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'"
}
