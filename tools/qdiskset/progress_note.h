// SPDX-License-Identifier: GPL-2.0-or-later
// Why the installer's progress display of a set ends short of 100% (or past it).
#pragma once

#include <string>

namespace qdiskset {

// Empty for a set of 20 volume files. Else one line: the count, and why it is what the
// display shows; with `continued` (pieces of files that go on to a further disk, or -1 when
// not known) it also says how the count comes from the game's files.
std::string progress_note(int volumes, int continued = -1);

}  // namespace qdiskset
