// SPDX-License-Identifier: GPL-2.0-or-later
// Program execution: the program replaces itself with another.
#pragma once

namespace dos {

// execl(path, arg0, ..., nullptr): on success it does not return; on failure -1.
int execl(const char* path, const char* arg0, ...);

}  // namespace dos
