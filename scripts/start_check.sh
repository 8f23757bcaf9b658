#!/usr/bin/env bash
# The start command's headless check, run on a display (scripts/with_x.sh):
# starts the journal in FOLDER, waits until its main window is shown, saves
# a PNG of the screen as FOLDER/screen.png, ends it with SIGTERM and
# requires exit code 0, the five tables in FOLDER/data and no temporary
# table left behind.
#
#   bash scripts/start_check.sh FOLDER ZELVO GRAB
set -euo pipefail
if [ $# -ne 3 ]; then sed -n '2,8s/^# \{0,1\}//p' "$0" >&2; exit 2; fi

check() {
  local folder=$1 zelvo=$2 grab=$3
  local title="Zelvo Care & Maintenance Software"
  (cd "$folder" && exec "$zelvo") &
  local pid=$!
  local shown=0
  for _ in $(seq 1 480); do  # up to two minutes (sanitizer builds under load)
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    local tree
    tree=$(xwininfo -root -tree 2>/dev/null || true)
    for bad in "Zelvo Maintenance Software" "Application Error"; do
      if grep -qF "\"$bad\"" <<<"$tree"; then
        echo "run.sh: a window \"$bad\" appeared" >&2
        "$grab" "$folder/screen.png" || true
        kill -KILL "$pid" 2>/dev/null || true
        return 1
      fi
    done
    if grep -qF "\"$title\"" <<<"$tree" &&
       xwininfo -name "$title" 2>/dev/null | grep -q "Map State: IsViewable"; then
      shown=1
      break
    fi
    sleep 0.25
  done
  if [ "$shown" != 1 ]; then
    echo "run.sh: the main window \"$title\" did not appear" >&2
    kill -KILL "$pid" 2>/dev/null || true
    return 1
  fi
  sleep 1
  "$grab" "$folder/screen.png"
  kill -TERM "$pid"
  local code=0
  wait "$pid" || code=$?
  if [ "$code" != 0 ]; then
    echo "run.sh: the journal ended with exit code $code after SIGTERM" >&2
    return 1
  fi
  for table in type1 type2 type3 type4 defaults; do
    if ! ls "$folder/data" | grep -qi "^$table\.dat$"; then
      echo "run.sh: $folder/data lacks $table.dat" >&2
      return 1
    fi
  done
  if ls "$folder" | grep -qi '^TMP'; then
    echo "run.sh: a temporary table was left in $folder" >&2
    return 1
  fi
}

check "$@"
