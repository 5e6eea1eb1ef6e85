// SPDX-License-Identifier: GPL-2.0-or-later
// The host's name for the one escaping of outside bytes in messages.
#pragma once

#include "shown/shown_text.h"

namespace host {

using shown_text::shown;

}  // namespace host
