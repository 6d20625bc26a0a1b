#!/usr/bin/env bash
# Holds the README's map of the tree to the tree: each row of its module table names an entry
# file and folders that exist, each module entry file of the tree (a file that describes a
# module with VELMAR_DESCRIBE_MODULE, outside tests, test support and the platform) has a row,
# and the Layout's platform entry names every folder of platform/ (but include/ and testing/).
# Each fault is printed on a line; the exit status is 1 when there is one.
#   check-readme-map.sh ROOT
set -uo pipefail

root=$1
readme="$root/README.md"
faults=0
fault() {
  echo "README.md: $1"
  faults=$((faults + 1))
}

[ -f "$readme" ] || { echo "no README.md in $root"; exit 1; }

# The module table: | `FILE` | `FOLDER/`[, `FOLDER/`] | `ENTRY` | Role |
entries=()
while IFS='|' read -r _ file folders entry _; do
  file=$(sed 's/[` ]//g' <<<"$file")
  entry=$(sed 's/[` ]//g' <<<"$entry")
  entries+=("$entry")
  [ -f "$root/$entry" ] || fault "the row of $file names the entry file $entry, which the tree does not have"
  for folder in $(grep -o '`[^`]*`' <<<"$folders" | tr -d '`'); do
    [ -d "$root/$folder" ] || fault "the row of $file names the folder $folder, which the tree does not have"
  done
done < <(grep -E '^\| `Velmar[A-Za-z]*\.(DLL|EXE)`' "$readme")

while IFS= read -r described; do
  found=0
  for entry in "${entries[@]}"; do [ "$entry" = "$described" ] && found=1; done
  ((found)) || fault "the module table has no row for the module entry file $described"
done < <(cd "$root" && grep -rl --include='*.cpp' 'VELMAR_DESCRIBE_MODULE(' . 2>/dev/null |
  sed 's|^\./||' | grep -Ev '(^|/)(tests|testing|fixtures|fuzz)/|^platform/|^build/' | sort)

# The Layout's platform entry: from "- `platform/`:" to the next entry.
layout=$(awk '/^- `platform\/`:/ { on = 1 } on && /^- / && !/^- `platform\/`:/ { on = 0 } on' "$readme")
[ -n "$layout" ] || fault "the Layout has no entry for platform/"
for folder in "$root"/platform/*/; do
  [ -d "$folder" ] || continue
  name=$(basename "$folder")
  case $name in include | testing) continue ;; esac
  grep -q "\`$name/\`" <<<"$layout" ||
    fault "the Layout's platform entry does not name the folder platform/$name/"
done

((faults == 0))
