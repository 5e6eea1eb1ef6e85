// SPDX-License-Identifier: GPL-2.0-or-later
// The copy engine: installs the game from the three disks of the set.
#pragma once

// source and target are full-width drive letters, path the destination directory, which
// exists. Returns after the completion message or a stop message has been answered.
void ReInstall(const char* source, const char* target, const char* path);
