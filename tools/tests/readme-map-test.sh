#!/usr/bin/env bash
# Runs the README map check on one fixture tree (fixtures/readme-map/CASE) and compares what it
# prints with CASE.expected beside the tree; the check must fail exactly when it reports a fault.
#   readme-map-test.sh CHECK_SCRIPT FIXTURE_TREE
set -uo pipefail

check=$1 tree=$2
expected="$tree.expected"
output=$(bash "$check" "$tree" 2>&1)
status=$?
if ! diff -u "$expected" <(printf '%s' "$output${output:+$'\n'}"); then
  echo "the check's report on $tree differs from $expected (above)"
  exit 1
fi
if [ -s "$expected" ] && [ "$status" -ne 1 ]; then
  echo "the check reported faults but exited with $status, not 1"
  exit 1
fi
if [ ! -s "$expected" ] && [ "$status" -ne 0 ]; then
  echo "the check exited with $status on a tree whose README is true"
  exit 1
fi
echo "the check's report on $tree is as expected"
