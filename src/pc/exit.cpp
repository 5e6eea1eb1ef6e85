// SPDX-License-Identifier: GPL-2.0-or-later
// exit() for the program: unwinds to the host's main, which finishes screenshots and sound.
#include "pc/exit.h"

#include "pc/machine.h"

namespace dos {

void exit(int status) {
  throw pc::ProgramExit{status, {}};
}

}  // namespace dos
