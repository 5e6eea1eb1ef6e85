// SPDX-License-Identifier: GPL-2.0-or-later
// The page's front end: the screen on the page's canvas, keys and disk changes from the page,
// sound through WebAudio. Waiting yields to the browser (Asyncify), so getch and delay block.
#pragma once

#include <memory>
#include <string>

#include "host/script_player.h"
#include "pc/machine.h"

namespace host {

// The host of a run in the page. virtual_time: machine time passes as in a headless run (a
// run script in the page gives the headless run's screens and files exactly); otherwise it
// follows real time as in the window. shots_dir: where screenshots from the page go.
std::unique_ptr<pc::Host> open_web_host(bool virtual_time, std::unique_ptr<ScriptPlayer> script,
                                        std::string shots_dir);

// The script a page's host plays in virtual time, or null (none, or one in real time).
const ScriptPlayer* web_virtual_time_script(const pc::Host& web_host);

}  // namespace host
