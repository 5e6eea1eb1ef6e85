// SPDX-License-Identifier: GPL-2.0-or-later
// Keys a front end hands to the machine: the BIOS buffer's limit, extended keys kept whole.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// Enters the codes of one key press (one code, or 0 and a scan code) into the keyboard
// buffer; a press that does not fit is dropped, as the BIOS beeps and drops it.
void enter_key_codes(const std::vector<std::uint8_t>& codes);

}  // namespace host
