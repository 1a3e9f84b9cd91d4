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

# expect_failure NAME REASON ARGS...: the run exits non-zero and the console names the reason.
expect_failure() {
  local name=$1 reason=$2
  shift 2
  if "$SMOKESTACK_BINARY" --headless --data-dir "$E2E_DATA" "$@" > "$E2E_OUT/$name.log" 2>&1; then
    echo "FAILED: $name exited 0"; cat "$E2E_OUT/$name.log"; exit 1
  fi
  grep -qF -- "$reason" "$E2E_OUT/$name.log" || { echo "FAILED: $name does not say '$reason'"; cat "$E2E_OUT/$name.log"; exit 1; }
  echo "ok: $name"
}
mkdir -p "$E2E_OUT/folder"
expect_failure folder-as-script "$E2E_OUT/folder is not a regular file" --script "$E2E_OUT/folder"
printf 'wait 1\nwait 35791395\n' > "$E2E_OUT/long.txt"
expect_failure long-wait "line 2: wait 35791395 s is too long" --script "$E2E_OUT/long.txt"
printf 'drag 10 10 20 20 40000000\n' > "$E2E_OUT/long-drag.txt"
expect_failure long-drag "line 1: drag 40000000 s is too long" --script "$E2E_OUT/long-drag.txt"
printf 'screenshot /dev/full\n' > "$E2E_OUT/full-shot.txt"
expect_failure screenshot-to-full-disk "line 1 (screenshot): cannot write /dev/full: No space left on device" \
  --script "$E2E_OUT/full-shot.txt"
printf 'dump /dev/full\n' > "$E2E_OUT/full-dump.txt"
expect_failure dump-to-full-disk "line 1 (dump): cannot write /dev/full: No space left on device" \
  --script "$E2E_OUT/full-dump.txt"
echo ok
