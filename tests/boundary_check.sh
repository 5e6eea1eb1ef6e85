#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The layers of src/: includes run downward only, the emulated PC knows no host, and the
# program's own code reaches the host only through src/pc (no host headers, no host file or
# console calls). Prints each offending line and fails when there is one.
set -u
src=${1:?usage: boundary_check.sh SRC_DIR}
bad=0

# What each folder may include ("texts" are the generated Big5 headers). A quoted include
# outside these (a bare name, tools/, a floor above) is an include running the wrong way.
declare -A may=(
  [outfile]="outfile shown"
  [shown]="shown"
  [messages]="messages"
  [fat]="fat"
  [images]="images fat messages"
  [pc]="pc fat images messages"
  [text]="text pc texts"
  [screen]="screen pc"
  [install]="install screen text pc texts"
  [sound]="sound screen text pc texts"
  [flow]="flow install sound screen text pc texts"
  [host]="host flow install sound screen text pc fat images outfile shown messages texts"
)
for dir in "${!may[@]}"; do
  [ -d "$src/$dir" ] || continue
  while IFS= read -r hit; do
    inc=${hit#*#include \"}
    inc=${inc%%\"*}
    top=${inc%%/*}
    [ "$top" = "$inc" ] && top=""
    if ! [[ " ${may[$dir]} " == *" $top "* ]]; then
      echo "include running the wrong way in $dir/: $hit"; bad=1
    fi
  done < <(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src/$dir")
done

# The emulated PC and the formats below it know no window, page or command line.
while IFS= read -r hit; do
  echo "host library in the emulated PC: $hit"; bad=1
done < <(grep -rnE --include='*.cpp' --include='*.h' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(SDL|emscripten|png\.h|CLI/|alsa/)' \
  "$src/pc" "$src/fat" "$src/images" "$src/outfile" 2>/dev/null)

dirs=()
for d in flow screen text install sound; do [ -d "$src/$d" ] && dirs+=("$src/$d"); done
[ ${#dirs[@]} -eq 0 ] && { echo "no system code under $src yet"; exit $bad; }
allowed='^#include <(cstdint|cstddef|cstring|cstdarg|cmath|array|string_view)>'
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
