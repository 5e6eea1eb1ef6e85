// SPDX-License-Identifier: GPL-2.0-or-later
// The one sentence qdiskset build and verify give a set of other than 20 volume files.
#include "progress_note.h"

#include "messages/messages.h"

namespace qdiskset {

// Works out the percentage at which the installer's display stops, five for each volume file, and
// picks the sentence that tells it. A set of 20 reaches 100 and gets an empty string; 18 end at 90
// and 22 at 110. Zero or a negative continued, the default among them, gives the shorter sentence.
std::string progress_note(int volumes, int continued) {
  if (volumes == 20) return {};
  const std::string n = std::to_string(volumes), end = std::to_string(volumes * 5);
  // Whole sentences, one a plural case, so a translation never joins pieces.
  if (continued > 0) {
    // With 22 volumes of which 3 are continued pieces, the text speaks of 19 files and 3 more.
    const std::string files = std::to_string(volumes - continued), more = std::to_string(continued);
    // Only the volume count chooses between singular and plural. The numbered placeholders let a
    // translation reorder the values, so their numbers must match the positions in the list.
    return volumes == 1
               ? msg::trf(
                     "the set has %1$s volume file (%2$s files, and %3$s more for the parts "
                     "that go on to another disk); the installer counts each one copied as "
                     "5%% of a set of 20, so its progress display ends at %4$s%% with every "
                     "file installed",
                     {n, files, more, end})
               : msg::trf(
                     "the set has %1$s volume files (%2$s files, and %3$s more for the parts "
                     "that go on to another disk); the installer counts each one copied as "
                     "5%% of a set of 20, so its progress display ends at %4$s%% with every "
                     "file installed",
                     {n, files, more, end});
  }
  // Two values are passed here, so the percentage is %2$s, not %4$s as above.
  return volumes == 1
             ? msg::trf(
                   "the set has %1$s volume file; the installer counts each one copied as 5%% "
                   "of a set of 20, so its progress display ends at %2$s%% with every file "
                   "installed",
                   {n, end})
             : msg::trf(
                   "the set has %1$s volume files; the installer counts each one copied as "
                   "5%% of a set of 20, so its progress display ends at %2$s%% with every "
                   "file installed",
                   {n, end});
}

}  // namespace qdiskset
