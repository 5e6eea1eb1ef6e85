// SPDX-License-Identifier: GPL-2.0-or-later
// The path entry: a one-line overwrite editor of at most 17 characters.
#pragma once

// Edits s in place (room for 17 characters and the terminator) until Enter; returns 0.
int Edit(char* s);
int menu_3(char* s);
