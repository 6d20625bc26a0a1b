#!/usr/bin/env bash
# The commands the entry-point script runs itself (test, build, fuzz, format) tell their help with
# --help and exit 0 without building, fuzzing or formatting anything. The script runs from a copy
# in an empty folder, where a build would fail at once and would leave a build folder behind.
#   script-help-test.sh VELMAR_SCRIPT HELP_TEST
set -euo pipefail

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cp "$1" "$tree/velmar"
status=0
bash "$2" "test=bash $tree/velmar test" "build=bash $tree/velmar build" \
  "fuzz=bash $tree/velmar fuzz" "format=bash $tree/velmar format" || status=1
# After other arguments too: test's and build's go to CTest and CMake, so only a first --help is
# the script's; fuzz and format take theirs anywhere.
for command in "fuzz one" "format --check"; do
  if ! bash "$tree/velmar" $command --help | grep -q "usage: \./velmar ${command%% *}"; then
    echo "FAILED: ./velmar $command --help does not tell the command's help"
    status=1
  fi
done
if [ -e "$tree/build" ]; then
  echo "FAILED: a command's --help made a build folder"
  status=1
fi
exit $status
