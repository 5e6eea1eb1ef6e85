// SPDX-License-Identifier: GPL-2.0-or-later
// libasound's own error lines, silenced: the window says in one line of its own when no
// audio device opens.
#pragma once

namespace host {

// Installs a handler that drops every message libasound would print on standard error.
void silence_alsa_errors();

}  // namespace host
