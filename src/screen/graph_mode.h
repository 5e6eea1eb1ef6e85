// SPDX-License-Identifier: GPL-2.0-or-later
// The program's two screen wrappers: into the 640x480 16-colour mode and back to text.
#pragma once

void InitGraph();
void CloseGraph();
