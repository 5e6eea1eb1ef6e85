// SPDX-License-Identifier: GPL-2.0-or-later
// An encoded floppy image (ImageDisk, TeleDisk, CopyQM ...) decoded by libdsk into its raw
// sectors, in the order a raw image keeps them: cylinder by cylinder, each head in turn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "images/format.h"

namespace images {

// The raw sectors of file, which holds format (is_encoded_floppy); false and *error (one
// phrase) when it cannot be decoded whole or decodes to no FAT floppy. Decoded in a child
// process, which libdsk's faults and messages do not leave: libdsk 1.5.9 reads past its
// buffers on some damaged CopyQM images and dies.
bool decode_floppy(const std::vector<std::uint8_t>& file, Format format,
                   std::vector<std::uint8_t>* raw, std::string* error);

// Several at once, each in a child process of its own, all running together: a set's disks
// decode in the time of its slowest.
struct FloppyJob {
  const std::vector<std::uint8_t>* file;
  Format format;
  std::vector<std::uint8_t> raw;  // filled when ok
  std::string error;              // filled when not
  bool ok = false;
};
void decode_floppies(std::vector<FloppyJob>* jobs);

}  // namespace images
