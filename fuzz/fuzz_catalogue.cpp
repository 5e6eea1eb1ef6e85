// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzzes the catalogue reader and qdiskset's reading of a disk image (list and verify).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

#include "install/catalogue.h"
#include "set_reader.h"
#include "tool_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DiskCatalogue cat;
  CatalogueLoad(&cat, data, size);
  int rows = CatalogueRows(&cat);
  volatile std::uint32_t sink = CatalogueSplits(&cat);
  for (int i = 0; i < rows; ++i) {
    sink = sink + CatalogueSize(&cat, i);
    char name[16];
    VolumeTarget(name, "GAME.004", CatalogueExt(&cat, i));
    sink = sink + static_cast<std::uint32_t>(std::strlen(name));
  }
  // The same bytes as a disk image holding each disk of a set.
  try {
    qdiskset::DiskSet set;
    for (int k = 0; k < 3; ++k)
      set.push_back(
          qdiskset::Disk::from_image(std::vector<std::uint8_t>(data, data + size), "fuzz"));
    std::vector<std::string> notes;
    qdiskset::verify_set(set, &notes);
    std::ostringstream out;
    qdiskset::list_set(set, out);
  } catch (const qdiskset::ToolError&) {
  }
  return 0;
}
