#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The demo game's qel1.exe: a shell script that the installer hands over to (through the
# demo's launcher) and that shows it was started, and where.
echo "qel1.exe: the demo game was started in $(pwd)"
if [ -f config.ini ]; then
  echo "qel1.exe: its sound settings (config.ini):"
  tr -d '\r' < config.ini | sed 's/^/  /'
fi
echo "qel1.exe: installed files:"
ls -l | sed -n '2,$s/^/  /p'
