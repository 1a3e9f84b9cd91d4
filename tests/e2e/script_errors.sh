#!/usr/bin/env bash
# A failing step names its line and the program exits non-zero; a bad script is refused.
source "$(dirname "$0")/common.bash"
printf 'wait 0.1\npress noSuchButton\n' > "$E2E_OUT/bad.txt"
if "$SMOKESTACK_BINARY" --headless --script "$E2E_OUT/bad.txt" --data-dir "$E2E_DATA" > "$E2E_OUT/bad.log" 2>&1; then
  echo "FAILED: a missing node did not fail the run"; exit 1
fi
grep -q "line 2" "$E2E_OUT/bad.log" || { echo "FAILED: no line number"; cat "$E2E_OUT/bad.log"; exit 1; }
printf 'tap 10\n' > "$E2E_OUT/bad2.txt"
if "$SMOKESTACK_BINARY" --headless --script "$E2E_OUT/bad2.txt" --data-dir "$E2E_DATA" > "$E2E_OUT/bad2.log" 2>&1; then
  echo "FAILED: a malformed step was accepted"; exit 1
fi
grep -q "line 1" "$E2E_OUT/bad2.log" || { echo "FAILED: no line number"; cat "$E2E_OUT/bad2.log"; exit 1; }
echo ok
