// SPDX-License-Identifier: GPL-2.0-or-later
// How a set differs from its record, file by file.
#pragma once

#include <string>
#include <vector>

#include "set_record.h"

namespace qdiskset {

// One line for each file that differs ("differs: disk1.img: crc32 X, recorded Y; ..."), is
// missing ("missing: disk1/QEL.000 (1000 bytes)") or was not recorded ("extra: ..."); the files
// installed are named "installed NAME". Names match regardless of the case of their ASCII
// letters, as DOS matches them. Files inside images are compared only where the record has
// them, and installed files only where it has those.
std::vector<std::string> differences(const SetRecord& recorded, const SetRecord& found);

}  // namespace qdiskset
