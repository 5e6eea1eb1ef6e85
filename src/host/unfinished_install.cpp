// SPDX-License-Identifier: GPL-2.0-or-later
// An installation is under way from the program's call for a disk to its fanfare.
#include "host/unfinished_install.h"

#include <cstdio>

#include "messages/messages.h"
#include "pc/drives.h"
#include "pc/speaker.h"

namespace host {

std::string unfinished_installation_line() {
  if (pc::speaker().last_signal() != pc::Speaker::Signal::kAttention) return {};
  pc::CreatedOnFixedDisk c = pc::last_created_on_fixed_disk();
  // Only a file made since this installation first called for a disk is one of its own.
  if (c.host_folder.empty() || c.attention_signals <= pc::speaker().attention_signals_at_fanfare())
    return msg::tr("the installation did not finish; nothing was copied yet");
  return msg::trf("the installation did not finish: what was copied so far is in %s (%s)",
                  {c.host_folder, c.dos_folder});
}

void say_unfinished_installation() {
  std::string line = unfinished_installation_line();
  if (!line.empty()) std::fprintf(stderr, "quorvex-setup: %s\n", line.c_str());
}

}  // namespace host
