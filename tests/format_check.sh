#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every tracked C and C++ source is laid out as the checked-in .clang-format says. Prints the
# differences and fails when a file is not; exits 77 (skipped) without the tools to tell.
set -u
root=${1:?usage: format_check.sh SOURCE_DIR}
command -v clang-format >/dev/null || { echo "skipped: clang-format is not installed"; exit 77; }
command -v git >/dev/null || { echo "skipped: git is not installed"; exit 77; }
cd "$root" || exit 1
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "skipped: $root is not a git checkout, so there are no tracked files to check"
  exit 77
fi
files=()
while IFS= read -r -d '' f; do
  [ -f "$f" ] && files+=("$f")  # a file deleted but not yet committed is not there to check
done < <(git ls-files -z -- '*.cpp' '*.h' '*.c')
[ ${#files[@]} -eq 0 ] && { echo "no tracked C or C++ sources"; exit 0; }
printf '%s\0' "${files[@]}" | xargs -0 clang-format --style=file --dry-run -Werror
