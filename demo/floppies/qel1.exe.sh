#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The demo game's qel1.exe: a shell script that the installer hands over to (through the
# demo's launcher) and that shows it was started, and where.
echo "qel1.exe: the demo game was started in $(pwd)"
# The installer writes CONFIG.INI; DOS names ignore case, so any case of it is the one.
for f in *; do
  case "$f" in
    [Cc][Oo][Nn][Ff][Ii][Gg].[Ii][Nn][Ii])
      [ -f "$f" ] || continue
      echo "qel1.exe: its sound settings ($f):"
      tr -d '\r' < "$f" | sed 's/^/  /'
      ;;
  esac
done
echo "qel1.exe: installed files:"
ls -l | sed -n '2,$s/^/  /p'
