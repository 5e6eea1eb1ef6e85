// SPDX-License-Identifier: GPL-2.0-or-later
// The hint the window draws over its picture while the program waits for a floppy: which
// key changes the disk and what is in the drive; and while it asks whether to overwrite an
// existing path, what Y deletes. The emulated screen never holds it.
#pragma once

#include <SDL2/SDL.h>

#include <string>
#include <vector>

namespace host {

// The hint's lines, or none when the program waits for no disk and asks nothing.
std::vector<std::string> disk_hint_lines();

// Draws the lines in a dark box along the bottom of the 640 x 480 picture, drawn scale times
// its size.
void draw_hint(SDL_Renderer* renderer, const std::vector<std::string>& lines, int scale);

}  // namespace host
