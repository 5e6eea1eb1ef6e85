// SPDX-License-Identifier: GPL-2.0-or-later
// The one sentence qdiskset build and verify give a set of other than 20 volume files.
#include "progress_note.h"

namespace qdiskset {

std::string progress_note(int volumes, int continued) {
  if (volumes == 20) return {};
  std::string line =
      "the set has " + std::to_string(volumes) + " volume file" + (volumes == 1 ? "" : "s");
  if (continued > 0)
    line += " (" + std::to_string(volumes - continued) + " files, and " +
            std::to_string(continued) + " more for the parts that go on to another disk)";
  return line + "; the installer counts each one copied as 5% of a set of 20, so its progress " +
         "display ends at " + std::to_string(volumes * 5) + "% with every file installed";
}

}  // namespace qdiskset
