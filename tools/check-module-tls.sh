#!/usr/bin/env bash
# Every module a root loads at run time (the install manifest's shared objects; programs, which
# start as processes of their own, aside) keeps its thread-local variables in the static block,
# marked STATIC_TLS: a block glibc allocates at a thread's first use goes through the
# instrumented build's allocator, whose leak checker can misread its bounds at exit and abort the
# process at random.
#   check-module-tls.sh INSTALL_MANIFEST
set -euo pipefail

manifest=$1
failed=0
while IFS=$'\t' read -r file _; do
  [ -f "$file" ] || continue
  headers=$(readelf -lW "$file" 2>/dev/null) || continue
  grep -q ' INTERP ' <<<"$headers" && continue
  grep -q ' TLS ' <<<"$headers" || continue
  if ! readelf -dW "$file" | grep -q 'STATIC_TLS'; then
    echo "$file: thread-local variables outside the static block (give them the initial-exec model)"
    failed=1
  fi
done <"$manifest"
exit "$failed"
