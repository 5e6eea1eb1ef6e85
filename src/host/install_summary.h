// SPDX-License-Identifier: GPL-2.0-or-later
// The line a headless installation ends with for a person at a terminal.
#pragma once

#include <string>

namespace host {

// "quorvex-setup: installed into FOLDER: N files, B bytes", counting the folder's files
// (and those of its folders) as they are now.
std::string install_summary(const std::string& folder);

}  // namespace host
