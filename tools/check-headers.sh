#!/usr/bin/env bash
# Checks the header rule on a source tree (the repository's when no ROOT is given):
#  (a) a folder's private headers (*-private.h) are included only from inside that folder; a
#      folder is a subsystem at the top of the tree (pcl/, settings/, tools/, ...). A subsystem
#      divided into folders by role (uiengine/: core/, sheet/, controls/, classes/; printerui/:
#      items/; platform/: its components base/, gdi/, ...) holds each role folder to the rule as a
#      folder of its own, its tests/ inside it: what a role folder offers the rest of its
#      subsystem is in its *-internal.h headers, which are private to the subsystem, and its
#      *-private.h headers are its own;
#  (b) outside platform/, the platform is reached only through its public headers
#      (platform/include/), never through a header of one of its components;
#  (c) a quoted include names its header by its path from the source root ("pcl/pcl-private.h";
#      inside platform/ from platform/: "base/base-private.h"), never bare ("x.h") or relative to
#      the including file ("../x.h"). Resource scripts (.rc) are exempt: windres finds the
#      scripts they include in their own folder and has no source root on its path;
#  (d) what a platform component offers the others is in its faces (*-internal.h, such as
#      "base/base-internal.h") or in platform/include/: another component includes no other
#      header of it;
#  (e) a header of a tests/ folder (a test's fixture) is included only from inside that tests/
#      folder; what the tests of several folders, or a folder's fuzz targets, share is a test
#      library of a testing/ folder.
# An include counts as what it names wherever the build would look: the including file's folder
# (quoted includes), the source root, platform/include/ and platform/. Each violation is printed
# as FILE:LINE: message, FILE from the root; the exit status is 1 when there is any.
#   check-headers.sh [ROOT]
set -euo pipefail

root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

# PATH with "." and "dir/.." steps taken out.
normalize() {
  local path=$1 previous=
  path=${path//\/.\//\/}
  path=${path#./}
  while [ "$path" != "$previous" ]; do
    previous=$path
    path=$(sed -E 's#(^|/)[^/.][^/]*/\.\./#\1#' <<<"$path")
  done
  printf '%s' "$path"
}

# Sets `header` to the file of the tree an include names (empty when it names none, a system
# header for instance): FILE includes NAME with DELIMITER (" or <).
resolve() {
  local file=$1 delimiter=$2 name=$3 candidates=() directory=.
  header=
  [[ $file != */* ]] || directory=${file%/*}
  [ "$delimiter" != '"' ] || candidates+=("$directory/$name")
  if [[ $file == platform/* ]]; then
    candidates+=("platform/$name" "$name" "platform/include/$name")
  else
    candidates+=("$name" "platform/include/$name" "platform/$name")
  fi
  local candidate
  for candidate in "${candidates[@]}"; do
    if [ -f "$candidate" ]; then
      header=${candidate#./}
      [[ $header != *..* ]] || header=$(normalize "$header")
      return
    fi
  done
}

# The sources, in a fixed order; build trees, the output folder, hidden folders and the check's
# own fixture trees (which hold violations on purpose) are left out.
mapfile -d '' sources < <(find . \( -path './build*' -o -path ./out -o -path './.*' \
  -o -path ./tools/tests/fixtures/header-check \) -prune -o -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.rc' \) -print0 | LC_ALL=C sort -z)

# The subsystems divided into folders by role; their other folders (tests/, testing/, ...) and
# the files at their top belong to no role folder.
divided=(uiengine printerui platform)
not_roles=(tests testing fuzz include)

# Sets `owner` to the folder HEADER is private to, empty when it is public.
private_owner() {
  local header=$1 top=${1%%/*} rest role
  owner=
  [[ $header == */* ]] || return 0
  [[ $header == *-private.h || $header == *-internal.h ]] || return 0
  owner=$top
  [[ $header == *-private.h && " ${divided[*]} " == *" $top "* ]] || return 0
  rest=${header#*/}
  [[ $rest == */* ]] || return 0
  role=${rest%%/*}
  [[ " ${not_roles[*]} " == *" $role "* ]] || owner=$top/$role
}

violations=0
report() {
  echo "$1"
  violations=$((violations + 1))
}

include='^\./([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^">]+)[">]'
while IFS= read -r line; do
  [[ $line =~ $include ]] || continue
  file=${BASH_REMATCH[1]} number=${BASH_REMATCH[2]}
  delimiter=${BASH_REMATCH[3]} name=${BASH_REMATCH[4]}
  where="$file:$number"

  if [ "$delimiter" = '"' ] && [[ $file != *.rc ]] &&
     [[ $name != */* || $name == ./* || $name == ../* ]]; then
    report "$where: \"$name\" is not named by its path from the source root (inside platform/: from platform/)"
  fi

  resolve "$file" "$delimiter" "$name"
  [ -n "$header" ] || continue
  private_owner "$header"
  # A platform component's header belongs to the component (platform/base/...).
  component=
  if [[ $header == platform/*/* && $header != platform/include/* ]]; then
    component=${header#platform/}
    component=platform/${component%%/*}
  fi
  # The tests/ folder a test's fixture belongs to.
  tests=
  if [[ $header == */tests/* ]]; then
    tests=${header%/tests/*}/tests/
  elif [[ $header == tests/* ]]; then
    tests=tests/
  fi
  if [[ -n $owner && $file != "$owner"/* ]]; then
    report "$where: includes $header, private to $owner/"
  elif [[ $header == platform/* && $header != platform/include/* && $file != platform/* ]]; then
    report "$where: includes $header; outside platform/ only platform/include/ is public"
  elif [ -n "$tests" ] && [[ $file != "$tests"* ]]; then
    report "$where: includes $header, a fixture of $tests; shared test support is a testing/ library"
  elif [ -n "$component" ] && [[ $file != "$component"/* && $header != *-internal.h ]]; then
    report "$where: includes $header; another component offers only its *-internal.h headers"
  fi
done < <(((${#sources[@]})) && grep -HnE '^[[:space:]]*#[[:space:]]*include' "${sources[@]}")

if ((violations)); then
  echo "check-headers: $violations includes break the header rule" >&2
  exit 1
fi
