#!/usr/bin/env bash
# Every command's --help exits 0 on stdout and names the command as the user types it
# (./velmar COMMAND); the commands that take a script list its steps.
#   help-test.sh COMMAND=PROGRAM [PROGRAM-ARGUMENT]...
set -uo pipefail

failures=0
for pair in "$@"; do
  command=${pair%%=*}
  program=${pair#*=}
  read -r -a run <<<"$program"
  output=$("${run[@]}" --help 2>/dev/null)
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAILED: ./velmar $command --help exited with $status"
    failures=$((failures + 1))
  fi
  if ! grep -q "usage: \./velmar $command" <<<"$output"; then
    echo "FAILED: ./velmar $command --help does not name the command as the user types it:"
    head -3 <<<"$output"
    failures=$((failures + 1))
  fi
  case $command in
    print | dialog | sheet | properties)
      for step in "click ID" answer-file answer-color answer-font answer-cancel answer-error; do
        grep -q -- "$step" <<<"$output" || {
          echo "FAILED: ./velmar $command --help does not list the script step $step"
          failures=$((failures + 1))
        }
      done
      ;;
  esac
done
((failures == 0)) && echo "every command's help is there"
((failures == 0))
