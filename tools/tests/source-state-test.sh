#!/usr/bin/env bash
# The commands' build check compares the state of the files the build reads: files a user leaves
# at the top of the tree or in out/ keep it as it was, and a source edited, added or removed
# changes it.
#   source-state-test.sh VELMAR_SCRIPT
set -euo pipefail

script=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"
git init -q
cp "$script" velmar
mkdir -p tools
printf 'cmake_minimum_required(VERSION 3.25)\n' >CMakeLists.txt
printf 'int main() { return 0; }\n' >tools/print.cpp
printf 'int other() { return 1; }\n' >tools/other.cpp
printf '/build/\n/out/\n' >.gitignore
git add -A

state() { bash velmar source-state; }
failures=0
expect() {  # expect same|changed WHAT
  local now
  now=$(state)
  if [ "$1" = same ] && [ "$now" != "$before" ]; then
    echo "FAILED: $2 changed the source state"
    failures=$((failures + 1))
  elif [ "$1" = changed ] && [ "$now" = "$before" ]; then
    echo "FAILED: $2 left the source state as it was"
    failures=$((failures + 1))
  fi
  before=$now
}

before=$(state)
printf 'hello\n' >notes.txt
expect same "a text file added at the top"
printf 'bytes\n' >mynotes.prn
mkdir -p out build/release
printf 'bytes\n' >out/notes.prn
printf 'stamp\n' >build/release/velmar-commands.stamp
expect same "a print's output in out/ and the top folder, and the build folder"
sleep 1.1
printf 'int main() { return 2; }\n' >tools/print.cpp
expect changed "an edited tracked source"
printf 'int added() { return 3; }\n' >tools/added.cpp
expect changed "an untracked source added below the top folder"
rm tools/other.cpp
expect changed "a tracked source removed"
sleep 1.1
printf 'project(Changed)\n' >>CMakeLists.txt
expect changed "the top folder's build file edited"

if ((failures)); then
  exit 1
fi
echo "the source state follows the files the build reads"
