// SPDX-License-Identifier: GPL-2.0-or-later
// The one rule for the names of the disks in a set folder, which the program's drives and
// qdiskset both follow.
#pragma once

#include <string_view>

namespace fat {

// The disk number a set folder's entry names: "disk", then at most one space, '_' or '-',
// then the number, 1 to 99 with at most one leading zero, in any case: disk1, DISK_1,
// "Disk 01", disk-2. stem is a disk folder's name, or an image's name without its extension.
// 0 for any other name.
int set_disk_number(std::string_view stem);

}  // namespace fat
