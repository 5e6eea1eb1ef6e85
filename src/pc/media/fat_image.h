// SPDX-License-Identifier: GPL-2.0-or-later
// A FAT12 or FAT16 disk image, read directly and never changed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/media/medium.h"

namespace pc {

// The image's bytes as a medium. A damaged image still opens: its faults come back from the
// operations as DOS errors or as critical errors (general failure).
std::shared_ptr<Medium> make_fat_image(std::vector<std::uint8_t> bytes, std::string description);

// Reads the image file; nullptr and *error when it cannot be read.
std::shared_ptr<Medium> open_fat_image(const std::filesystem::path& path, std::string* error);

}  // namespace pc
