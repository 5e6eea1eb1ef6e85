// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/about.h"

namespace host {

// Builds the text in one chain of appends, with QUORVEX_VERSION pasted in as a string literal.
std::string about_text() {
  // The std::string must come first, since two char pointers cannot be added. kAboutComponents has
  // to end with its own newline, as the sentence on notices follows it directly.
  return std::string("quorvex-setup " QUORVEX_VERSION
                     "\nLicence: GPL-2.0-or-later. This is free software: you may pass it on and "
                     "change it under the GNU General Public License, version 2 or later. It "
                     "comes with NO WARRANTY.\nComplete source: ") +
         kAboutSource +
         ".\n\nThe components of this build, with their versions as built and their licences:\n" +
         kAboutComponents +
         "Their notices and the licence texts: licenses.txt among the installed files "
         "(share/quorvex-setup/licenses.txt, and in the package's documentation).\n";
}

}  // namespace host
