#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The program's own code reaches the host only through src/pc: no host headers, no host file
# or console calls. Prints each offending line and fails when there is one.
set -u
src=${1:?usage: boundary_check.sh SRC_DIR}
dirs=()
for d in flow screen text install sound; do [ -d "$src/$d" ] && dirs+=("$src/$d"); done
[ ${#dirs[@]} -eq 0 ] && { echo "no system code under $src yet"; exit 0; }
allowed='^#include <(cstdint|cstddef|cstring|cstdarg|cmath|array|string_view)>'
bad=0
while IFS= read -r hit; do
  line=${hit#*:*:}
  if [[ $line =~ ^[[:space:]]*#include[[:space:]]*\< ]] && ! [[ $line =~ $allowed ]]; then
    echo "host header in system code: $hit"; bad=1
  fi
done < <(grep -rn --include='*.cpp' --include='*.h' '#include' "${dirs[@]}")
calls='(^|[^:_a-zA-Z0-9])(std::)?(fopen|fread|fwrite|fgets|fclose|printf|puts|malloc|free|exit|getenv|system|time|open|close|read|write)[[:space:]]*\('
while IFS= read -r hit; do
  code=${hit#*:*:}
  [[ $code =~ ^[[:space:]]*// ]] && continue
  echo "host call in system code: $hit"; bad=1
done < <(grep -rnE --include='*.cpp' --include='*.h' "$calls" "${dirs[@]}" | grep -vE 'dos::|bgi::|//.*')
exit $bad
