#!/usr/bin/env bash
# Runs the header check on one fixture tree (fixtures/header-check/CASE) and compares what it
# prints with CASE.expected beside the tree: the violations, each with its file and line, in
# order; none for a tree that keeps the rule. The check must fail exactly when it reports any.
#   check-headers-test.sh CHECK_SCRIPT FIXTURE_TREE
set -uo pipefail

check=$1 tree=$2
expected="$tree.expected"
output=$(bash "$check" "$tree" 2>/dev/null)
status=$?
if ! diff -u "$expected" <(printf '%s' "$output${output:+$'\n'}"); then
  echo "the check's report on $tree differs from $expected (above)"
  exit 1
fi
if [ -s "$expected" ] && [ "$status" -ne 1 ]; then
  echo "the check reported violations but exited with $status, not 1"
  exit 1
fi
if [ ! -s "$expected" ] && [ "$status" -ne 0 ]; then
  echo "the check exited with $status on a tree that keeps the rule"
  exit 1
fi
echo "the check's report on $tree is as expected"
